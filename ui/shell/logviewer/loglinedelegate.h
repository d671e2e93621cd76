#pragma once

#include <QStyledItemDelegate>

namespace orvala {

// Paints one log row on one line: the time in a dim colour (client
// entries), "[LEVEL]" in the level's colour, then the message, cut with an
// ellipsis at the right edge (the whole line is the row's tooltip). Every
// row has the same height, so the list lays out thousands of rows at once.
class LogLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvala
