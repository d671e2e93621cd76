/*
 * Paints list cells by the column kind the model reports under KindRole: row actions as icons or
 * small text buttons, status pills, share bars, and two-line cells with a muted subtitle.
 * Everything else, and any cell whose index carries no row object, gets the default painting. Tool
 * tips and clicks recompute the action rectangles through actionRects(), so painting and
 * hit-testing agree as long as they get the same cell rect, row and font metrics. A click on an
 * action is reported through actionClicked() with that action's position in the list given to the
 * constructor.
 */
#include "ui/shell/widgets/listdelegate.h"

#include "ui/shell/theme/icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvala {

namespace {

ColumnKind kindOf(const QModelIndex &index)
{
    // An index that carries no KindRole reads as 0 and is cast like any other value.
    return static_cast<ColumnKind>(index.data(JsonTableModel::KindRole).toInt());
}

} // namespace

ListDelegate::ListDelegate(const QList<RowAction> &actions, QObject *parent)
    : QStyledItemDelegate(parent), m_actions(actions)
{
}

QList<int> ListDelegate::visibleActions(const QJsonObject &row) const
{
    // Returns positions in m_actions, not in the shown list; the callers map the n-th rectangle
    // back through this list.
    QList<int> shown;
    // An index with no row object shows no actions at all, so paint() and the hit tests see an
    // empty list.
    if (row.isEmpty())
        return shown;
    for (int i = 0; i < m_actions.size(); ++i) {
        // An action without a visibility predicate is shown on every row.
        if (!m_actions.at(i).visible || m_actions.at(i).visible(row))
            shown.append(i);
    }
    return shown;
}

QRect ListDelegate::actionRect(const QRect &cell, int shown, int count)
{
    // Lays out `count` equal icons centred in the cell. For example, three icons in a cell 100
    // wide at x 0: the width is 3·16 + 2·8 = 64, the first icon starts at (100 − 64)/2 = 18, and
    // each further one starts 24 to its right.
    const int width = count * kIconSize + std::max(0, count - 1) * kIconGap;
    const int left = cell.left() + (cell.width() - width) / 2 + shown * (kIconSize + kIconGap);
    return QRect(left, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
}

namespace {

constexpr int kButtonPadding = 8; // each side of a text button's icon and text

// An icon-only action is one icon wide. A text button adds padding on both sides and 4 pixels
// between icon and text, so text measuring 40 gives 8 + 16 + 4 + 40 + 8 = 76.
int actionWidth(const RowAction &a, const QFontMetrics &metrics)
{
    if (a.text.isEmpty())
        return ListDelegate::kIconSize;
    return kButtonPadding + ListDelegate::kIconSize + 4 + metrics.horizontalAdvance(a.text) + kButtonPadding;
}

} // namespace

QList<QRect> ListDelegate::actionRects(const QRect &cell, const QJsonObject &row, const QFontMetrics &metrics) const
{
    const QList<int> shown = visibleActions(row);
    QList<int> widths;
    int total = 0;
    for (int i : shown) {
        widths.append(actionWidth(m_actions.at(i), metrics));
        total += widths.last();
    }
    // The gaps come between actions only. For example, an icon (16) and a 76-wide button give 16 +
    // 76 + 8 = 100.
    total += std::max(0, static_cast<int>(shown.size()) - 1) * kIconGap;
    QList<QRect> rects;
    // The group is centred. Continuing the example in a cell 140 wide at x 0, drawing starts at
    // 20: the icon spans 20–36 and the button 44–120.
    int left = cell.left() + (cell.width() - total) / 2;
    for (int i = 0; i < shown.size(); ++i) {
        const bool button = !m_actions.at(shown.at(i)).text.isEmpty();
        // A button is as tall as the text plus 8, but stays 2 pixels clear of the cell's top and
        // bottom. An icon keeps its fixed size, and both are centred vertically.
        const int height = button ? std::min(cell.height() - 4, metrics.height() + 8) : kIconSize;
        rects.append(QRect(left, cell.top() + (cell.height() - height) / 2, widths.at(i), height));
        left += widths.at(i) + kIconGap;
    }
    return rects;
}

int ListDelegate::actionsWidth() const
{
    // Measured with the application font, because there is no cell or view here; it assumes every
    // declared action is shown.
    const QFontMetrics metrics(QApplication::font());
    int width = 0;
    for (const RowAction &a : m_actions)
        width += actionWidth(a, metrics) + kIconGap;
    // Adds 24 pixels of margin and keeps at least 64. For example, two icon actions give 16 + 8 +
    // 16 + 8 − 8 + 24 = 64.
    return std::max(64, width - kIconGap + 24);
}

double ListDelegate::shareFraction(const QVariant &share)
{
    bool ok = false;
    // For example, 45 gives 0.45, 150 is clamped to 1.0, and −3 gives 0. Text that does not
    // convert, NaN and infinity all give 0.
    const double v = share.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return std::clamp(v, 0.0, 100.0) / 100.0;
}

void ListDelegate::paintShareBar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style draws the cell's selection and hover background with the text removed; the text is
    // drawn afterwards at the bar's right.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QString text = background.text;
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const QVariant toneValue = index.data(JsonTableModel::ToneRole);
    // A missing tone, or the neutral tone, draws in the info colour.
    const Tone tone = toneValue.isValid() ? static_cast<Tone>(toneValue.toInt()) : Tone::Info;
    const QColor colour = toneColour(tone == Tone::Neutral ? Tone::Info : tone);
    const QFontMetrics metrics(option.font);
    // The label takes its own width plus an 8-pixel gap, and the track gets the rest of the cell
    // after a 6-pixel inset on each side. For example, in a cell 200 wide with a 40-pixel label,
    // the track is 188 − 48 = 140 wide, so a share of 25 fills 35.
    const int textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + 8;
    const QRect area = option.rect.adjusted(6, 0, -6, 0);
    const int trackWidth = std::max(0, area.width() - textWidth);
    const int height = 8;
    const QRect track(area.left(), area.center().y() - height / 2, trackWidth, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor trackColour = colour;
    trackColour.setAlpha(40);
    painter->setBrush(trackColour);
    painter->drawRoundedRect(track, height / 2.0, height / 2.0);
    // The fill comes from the sort value, the raw number, not from the displayed text.
    const double fraction = shareFraction(index.data(JsonTableModel::SortValueRole));
    if (fraction > 0) {
        painter->setBrush(colour);
        // The fill is at least 2 pixels wide, so a tiny but non-zero share stays visible.
        painter->drawRoundedRect(QRectF(track.left(), track.top(), std::max(2.0, trackWidth * fraction), height),
                                 height / 2.0, height / 2.0);
    }
    if (!text.isEmpty()) {
        painter->setPen(colour);
        painter->drawText(QRect(track.right() + 8, option.rect.top(), textWidth - 8, option.rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
}

void ListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColumnKind kind = kindOf(index);
    const QJsonObject row = index.data(JsonTableModel::RowObjectRole).toJsonObject();
    // The background is drawn through the style first, so selection and hover look like any other
    // cell, with no text over the icons.
    if (kind == ColumnKind::Actions && !row.isEmpty()) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        const QList<int> shown = visibleActions(row);
        const QList<QRect> rects = actionRects(option.rect, row, option.fontMetrics);
        for (int i = 0; i < shown.size(); ++i) {
            const RowAction &a = m_actions.at(shown.at(i));
            // A busy action is drawn muted with the refresh icon. A neutral tone follows the
            // palette's text colour, so it also reads on a selected row.
            const bool busy = a.busy && a.busy(row);
            const QColor colour = busy                      ? toneColour(Tone::Muted)
                                  : a.tone == Tone::Neutral ? option.palette.color(QPalette::Text)
                                                            : toneColour(a.tone);
            const QPixmap icon = icons::pixmap(busy ? QStringLiteral("refresh") : a.icon, colour, kIconSize);
            const QRect r = rects.at(i);
            // An icon-only action is just its pixmap, sized to the rectangle from actionRects().
            if (a.text.isEmpty()) {
                painter->drawPixmap(r, icon);
                continue;
            }
            // A small outlined button in the action's tone: icon, then text.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor fill = colour;
            fill.setAlpha(28);
            painter->setBrush(fill);
            painter->setPen(colour);
            // The half-pixel inset puts the 1-pixel outline on whole pixels inside the rectangle,
            // so it is neither blurred nor clipped.
            painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            const int iconTop = r.top() + (r.height() - kIconSize) / 2;
            painter->drawPixmap(QRect(r.left() + kButtonPadding, iconTop, kIconSize, kIconSize), icon);
            // The text area skips the same padding, icon and 4-pixel gap that actionWidth()
            // reserved, so the measured text fits.
            painter->drawText(r.adjusted(kButtonPadding + kIconSize + 4, 0, -kButtonPadding, 0),
                              Qt::AlignLeft | Qt::AlignVCenter, a.text);
            painter->restore();
        }
        return;
    }
    if (kind == ColumnKind::Badge && !row.isEmpty()) {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QString text = background.text;
        background.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        if (text.isEmpty())
            return; // no value, no badge
        const QVariant toneValue = index.data(JsonTableModel::ToneRole);
        // A missing or neutral tone draws the pill in the muted colour, so an unknown code still
        // shows as a grey pill.
        const Tone tone = toneValue.isValid() ? static_cast<Tone>(toneValue.toInt()) : Tone::Neutral;
        const QColor colour = toneColour(tone == Tone::Neutral ? Tone::Muted : tone);
        const QFontMetrics metrics(option.font);
        // The pill is the text plus 16 pixels, capped at the cell width minus 8. A capped pill
        // elides its text to its width minus 12, which leaves 6 pixels on each side.
        const int width = std::min(option.rect.width() - 8, metrics.horizontalAdvance(text) + 16);
        const int height = metrics.height() + 4;
        const QRect pill(option.rect.center().x() - width / 2, option.rect.center().y() - height / 2, width, height);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = colour;
        fill.setAlpha(40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(pill, height / 2.0, height / 2.0);
        painter->setPen(colour);
        painter->drawText(pill.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                          metrics.elidedText(text, Qt::ElideRight, pill.width() - 12));
        painter->restore();
        return;
    }
    if (kind == ColumnKind::ShareBar && !row.isEmpty()) {
        paintShareBar(painter, option, index);
        return;
    }
    const QString subtitle = index.data(JsonTableModel::SubtitleRole).toString();
    if (!subtitle.isEmpty() && !row.isEmpty()) {
        // The text on the upper line, the subtitle small and muted under it.
        QStyleOptionViewItem top = option;
        initStyleOption(&top, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QString text = top.text;
        top.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &top, painter, widget);
        QFont small = option.font;
        // The subtitle is 85% of the cell font, never below 6 points; a font sized in pixels
        // reports −1 here and so gets 6.
        small.setPointSizeF(std::max(6.0, option.font.pointSizeF() * 0.85));
        const QFontMetrics mainMetrics(top.font);
        const QFontMetrics smallMetrics(small);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &top, widget).adjusted(3, 0, -3, 0);
        // The two lines are centred as a block inside the style's text rectangle, inset 3 pixels
        // on each side.
        const int height = mainMetrics.height() + smallMetrics.height();
        const int y = area.top() + (area.height() - height) / 2;
        painter->save();
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // The upper line keeps a colour set by the model through ForegroundRole; without one it
        // uses the palette's text colour.
        painter->setPen(foreground.isValid() ? foreground.value<QColor>() : option.palette.color(QPalette::Text));
        painter->setFont(top.font);
        painter->drawText(QRect(area.left(), y, area.width(), mainMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          mainMetrics.elidedText(text, Qt::ElideRight, area.width()));
        painter->setFont(small);
        painter->setPen(toneColour(Tone::Muted));
        painter->drawText(QRect(area.left(), y + mainMetrics.height(), area.width(), smallMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(subtitle, Qt::ElideRight, area.width()));
        painter->restore();
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool ListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    // Only tool-tip events are handled here; What's This and other help events go to the base
    // class.
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ColumnKind kind = kindOf(index);
    QString tip;
    if (kind == ColumnKind::Actions) {
        const QJsonObject row = index.data(JsonTableModel::RowObjectRole).toJsonObject();
        const QList<int> shown = visibleActions(row);
        const QList<QRect> rects = actionRects(option.rect, row, option.fontMetrics);
        // Shows the tool tip of the action under the pointer; between actions, or over an action
        // without a tooltip, the tip stays empty.
        for (int i = 0; i < shown.size(); ++i) {
            if (rects.at(i).contains(event->pos()))
                tip = m_actions.at(shown.at(i)).tooltip;
        }
    } else {
        // The whole text, only where the cell cuts it.
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The 12 pixels allow for the style's margins, so the tip also appears when the text is
        // elided by only a few pixels.
        const int available = option.rect.width() - 12;
        if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > available)
            tip = text;
    }
    // With nothing to show, any open tip is hidden and the event still counts as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Escaped inside <qt>: a name like "<b>x</b>" shows as typed.
    QToolTip::showText(event->globalPos(), u"<qt>" + tip.toHtmlEscaped() + u"</qt>", view->viewport(), option.rect);
    return true;
}

bool ListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (kindOf(index) == ColumnKind::Actions && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons return false, so the view still handles them, for example for selection or
        // a context menu.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QJsonObject row = index.data(JsonTableModel::RowObjectRole).toJsonObject();
        const QList<int> shown = visibleActions(row);
        const QList<QRect> rects = actionRects(option.rect, row, option.fontMetrics);
        for (int i = 0; i < shown.size(); ++i) {
            // A release inside an action's rectangle is consumed and reports the action's position
            // in the declared list. A release outside every action returns false, so the row can
            // still be selected.
            if (rects.at(i).contains(mouse->position().toPoint())) {
                Q_EMIT actionClicked(shown.at(i), index);
                return true;
            }
        }
        return false;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace orvala
