/*
 * Lays out and paints a ranking as rows of rank, label, a bar on a track, the value and its share
 * of the total, in a 540-wide box. rankedGeometry builds every row from the points, an optional
 * single colour, a value formatter and a height; RankedBarList keeps those inputs, calls changed()
 * from each setter, and rebuilds the geometry on every paint and every tool-tip lookup. labelAt
 * maps a widget point into the box and finds the row under it, and event uses it to show the full
 * label as a tool tip.
 */
#include "ui/shell/charts/rankedbarlist.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/labels.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace orvala::charts {

namespace {

// Rows far down the list fade, but never out of sight.
constexpr double kMinimumBarOpacity = 0.1;

// Clamps the corner radius to half the width and height, so a bar 4 wide with radius 3 gets
// corners of 2.
void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    QPainterPath path;
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    painter.fillPath(path, colour);
}

} // namespace

// Rows start at y 4 and are 32 high, so five rows need 5 × 32 + 12 = 172, leaving 8 below the last
// row.
double rankedDefaultHeight(qsizetype rows)
{
    return static_cast<double>(rows) * RankedGeometry::kRowHeight + 12;
}

RankedGeometry rankedGeometry(const QList<ChartPoint> &points, const std::optional<QColor> &colour,
                              const ValueFormatter &format, double height)
{
    using theme::Token;
    RankedGeometry g;
    // Any height of 0 or less means the default for the number of points.
    g.height = height > 0 ? height : rankedDefaultHeight(points.size());
    if (points.isEmpty())
        return g;
    // An empty formatter falls back to chartMoney.
    const ValueFormatter formatted = format ? format : ValueFormatter(&fmt::chartMoney);

    double largest = points.first().value;
    double sum = 0;
    for (const ChartPoint &point : points) {
        largest = std::max(largest, point.value);
        sum += point.value;
    }
    // Bars scale to the largest value, but never to less than 1; a zero sum becomes 1 so the
    // shares can still be divided out.
    g.top = std::max(largest, 1.0);
    g.sum = sum == 0 ? 1 : sum;

    for (int k = 0; k < points.size(); ++k) {
        const ChartPoint &point = points[k];
        RankedRow row;
        row.top = 4 + k * RankedGeometry::kRowHeight;
        const double middle = row.top + RankedGeometry::kRowHeight / 2;
        row.colour = colour ? *colour : paletteColour(k);
        // The first three ranks take the row colour; the rest are muted.
        row.rank = ChartText{QString::number(k + 1),
                             {14, middle},
                             ChartText::Align::Centre,
                             9,
                             true,
                             k < 3 ? Ink::of(row.colour) : Ink::of(Token::TextMuted),
                             true};
        // Cut to its room by width when drawn.
        row.label = ChartText{
            point.label, {28, middle}, ChartText::Align::Left, 10.5, false, Ink::of(Token::TextSecondary), true, 176};
        row.track = QRectF(210, row.top + 8, 264, 16);
        // The track is always 264 wide; the bar is value / top of it, at least 4, so a zero or
        // negative value still shows a stub: 50 with top 200 gives 66.
        row.bar = QRectF(210, row.top + 8, std::max(4.0, point.value / g.top * 264), 16);
        // Fades 0.06 a row: row 0 is fully opaque, row 10 is 0.4, and from row 15 on it stays at
        // 0.1.
        row.barOpacity = std::max(kMinimumBarOpacity, 1 - 0.06 * k);
        // Value and share share a column at x 480, 4 above and 7 below the row's middle.
        row.value = ChartText{formatted(point.value),       {480, middle - 4}, ChartText::Align::Left, 10, true,
                              Ink::of(Token::TextSecondary)};
        // The share is rounded to a whole percent of the sum: 30 of 120 gives 25%.
        row.share = ChartText{QString::number(std::lround(point.value / g.sum * 100)) + u'%',
                              {480, middle + 7},
                              ChartText::Align::Left,
                              8.5,
                              false,
                              Ink::of(Token::TextMuted)};
        g.rows.append(row);
    }
    return g;
}

RankedBarList::RankedBarList(theme::ThemeManager &themes, QWidget *parent) : ChartWidget(themes, parent)
{
    setObjectName(QStringLiteral("rankedBarList"));
}

void RankedBarList::setPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    changed();
}

void RankedBarList::setColour(const std::optional<QColor> &colour)
{
    m_colour = colour;
    changed();
}

void RankedBarList::setValueFormatter(ValueFormatter format)
{
    m_format = std::move(format);
    changed();
}

void RankedBarList::setChartHeight(double height)
{
    m_height = height;
    changed();
}

QString RankedBarList::labelAt(const QPointF &widgetPoint) const
{
    // Points outside the box's width, above the first row, or past the last row's band match no
    // row and give an empty string.
    const QPointF at = toViewBox(widgetPoint);
    if (at.x() < 0 || at.x() > RankedGeometry::kWidth)
        return {};
    // Each row's band runs from its top up to, not including, top + 32, so a point on a boundary
    // belongs to the lower row.
    for (const RankedRow &row : geometry().rows) {
        if (at.y() >= row.top && at.y() < row.top + RankedGeometry::kRowHeight)
            return row.label.text;
    }
    return {};
}

bool RankedBarList::event(QEvent *event)
{
    // Only tool-tip events are handled here; every other event goes to ChartWidget.
    if (event->type() != QEvent::ToolTip)
        return ChartWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString label = labelAt(help->pos());
    // Off any row, a tip left open from an earlier row is hidden; the event counts as handled
    // either way.
    if (label.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), plainToolTip(label), this);
    return true;
}

RankedGeometry RankedBarList::geometry() const
{
    return rankedGeometry(m_points, m_colour, m_format, m_height);
}

QSizeF RankedBarList::viewBox() const
{
    // Uses the same height rule as rankedGeometry so the box fits the rows it lays out.
    return QSizeF(RankedGeometry::kWidth, m_height > 0 ? m_height : rankedDefaultHeight(m_points.size()));
}

void RankedBarList::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    const RankedGeometry g = geometry();
    // The track colour is resolved from the theme once per paint and used for every row.
    const QColor track = Ink::of(theme::Token::BgElevated, 0.7).resolve(theme);
    for (const RankedRow &row : g.rows) {
        drawText(painter, row.rank, theme);
        drawText(painter, row.label, theme);
        fillRounded(painter, row.track, 3, track);
        QColor bar = row.colour;
        // The row's opacity replaces whatever alpha its colour had; the bar is filled after its
        // track so it covers the track's left end.
        bar.setAlphaF(row.barOpacity);
        fillRounded(painter, row.bar, 3, bar);
        drawText(painter, row.value, theme);
        drawText(painter, row.share, theme);
    }
}

} // namespace orvala::charts
