#pragma once

#include <QStyledItemDelegate>

namespace orvala {

// Draws a palette entry on one line: its title, where it is (muted) and, at
// the right, its shortcut. Texts are drawn as plain text.
class PaletteDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kContextRole = Qt::UserRole + 1;
    static constexpr int kShortcutRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvala
