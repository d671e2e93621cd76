/*
 * Paints one palette row in layers: the style's item background first, then a boxed shortcut at
 * the right, then the title elided to the room left, then the context in a smaller muted font just
 * after the title. It reads the roles that CommandPalette::filter sets on each row.
 */
#include "ui/shell/palette/palettedelegate.h"

#include <QApplication>
#include <QPainter>

namespace orvala {

void PaletteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString title = opt.text;
    // The text is cleared so the style draws only the selection and hover background; the title is
    // drawn below with its own layout.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QPalette &pal = option.palette;
    // 12 px of padding on each side of the row.
    const QRect area = option.rect.adjusted(12, 0, -12, 0);
    const QString shortcut = index.data(kShortcutRole).toString();
    const QString context = index.data(kContextRole).toString();
    painter->save();
    QFont small = option.font;
    // The shortcut and the context use a font at 90% of the row's size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    const QFontMetrics smallMetrics(small);
    int right = area.right();
    if (!shortcut.isEmpty()) {
        const int w = smallMetrics.horizontalAdvance(shortcut) + 12;
        const QRect key(right - w + 1, area.center().y() - smallMetrics.height() / 2 - 2, w, smallMetrics.height() + 4);
        painter->setPen(pal.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(key, 4, 4);
        painter->setFont(small);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawText(key, Qt::AlignCenter, shortcut);
        // The title and the context end 10 px left of the shortcut box.
        right = key.left() - 10;
    }
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(pal.color(QPalette::Text));
    // The context reserves its width plus 16 px, at most 260 px, and the title gets what is left:
    // with right 500, left 12 and an 84 px context, 500 - 12 - 100 = 388 px.
    const int contextRoom = context.isEmpty() ? 0 : std::min(smallMetrics.horizontalAdvance(context) + 16, 260);
    const int titleWidth = std::max(0, right - area.left() - contextRoom);
    const QString shownTitle = metrics.elidedText(title, Qt::ElideRight, titleWidth);
    const QRect titleRect(area.left(), area.top(), titleWidth, area.height());
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, shownTitle);
    if (!context.isEmpty()) {
        // The context starts 16 px after the title as drawn, so a short title pulls it left
        // instead of leaving it at the reserved edge.
        const int x = area.left() + metrics.horizontalAdvance(shownTitle) + 16;
        painter->setFont(small);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawText(QRect(x, area.top(), std::max(0, right - x), area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          smallMetrics.elidedText(context, Qt::ElideRight, std::max(0, right - x)));
    }
    painter->restore();
}

QSize PaletteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A row is at least the font height plus 16 px, whatever the style's own hint.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 16));
    return size;
}

} // namespace orvala
