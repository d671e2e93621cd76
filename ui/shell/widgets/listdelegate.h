#pragma once

// Draws what a list's cells need beyond text: status pills, the row's
// action icons (one delegate for the column, no widget per row), and the
// whole text of a cut cell as a tool tip (escaped: never rich text).

#include "ui/shell/widgets/listspec.h"

#include <QStyledItemDelegate>

namespace orvala {

class ListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ListDelegate(const QList<RowAction> &actions, QObject *parent = nullptr);

    static constexpr int kIconSize = 16;
    static constexpr int kIconGap = 8;

    // The actions shown on a row, in order.
    QList<int> visibleActions(const QJsonObject &row) const;
    // The rectangle of the n-th shown action icon of a cell.
    static QRect actionRect(const QRect &cell, int shown, int count);
    // Where each action shown on `row` is drawn in `cell` (text buttons are
    // wider than icons), in the order of visibleActions().
    QList<QRect> actionRects(const QRect &cell, const QJsonObject &row, const QFontMetrics &metrics) const;
    // Width the actions column needs.
    int actionsWidth() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The part of a share bar that is filled: the share (0–100) as 0–1;
    // anything unreadable or not finite is 0.
    static double shareFraction(const QVariant &share);
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // The operator clicked action `action` (index into the declared actions).
    void actionClicked(int action, const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintShareBar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QList<RowAction> m_actions;
};

} // namespace orvala
