/*
 * Computes a donut chart's geometry as plain data in donutGeometry and paints it in paintBox. The
 * view box is a square of side size, followed by the legend column. Slices start at 12 o'clock and
 * run clockwise, coloured by their index in the palette, so a point keeps its colour on every
 * legend page. The setters store their input, clamp page and page size, and call changed; the
 * geometry is recomputed from the stored points on each paint.
 */
#include "ui/shell/charts/donutchart.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/widgets/formatters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvala::charts {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The point at `radius` from `centre`, `angle` degrees clockwise from 12 o'clock.
QPointF onCircle(const QPointF &centre, double radius, double angle)
{
    const double a = angle * kPi / 180.0;
    return QPointF(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a));
}

} // namespace

DonutGeometry donutGeometry(const QList<ChartPoint> &points, double size, int legendPage, int entriesPerPage)
{
    using theme::Token;
    DonutGeometry g;
    g.size = size;
    g.centre = QPointF(size / 2, size / 2);
    // The radius leaves a 10-unit margin: size 200 gives centre (100, 100), radius 90 and hole
    // radius 34.2.
    g.radius = size / 2 - 10;
    g.holeRadius = 0.38 * g.radius;
    double sum = 0;
    for (const ChartPoint &point : points)
        sum += point.value;
    // A zero sum is replaced by 1 so shares stay finite; when all values are 0, every slice sweeps
    // 0 and paintBox skips it.
    g.sum = sum == 0 ? 1 : sum;

    double angle = 0;
    for (int k = 0; k < points.size(); ++k) {
        const double share = points[k].value / g.sum;
        DonutSlice slice;
        slice.startAngle = angle;
        slice.sweep = share * 360;
        // largeArc, arcStart and arcEnd describe the arc for callers of geometry; paintBox draws
        // from startAngle and sweep alone.
        slice.largeArc = slice.sweep > 180;
        slice.arcStart = onCircle(g.centre, g.radius, angle);
        slice.arcEnd = onCircle(g.centre, g.radius, angle + slice.sweep);
        slice.colour = paletteColour(k);
        // Only slices over 6% get a label, placed at 0.68 of the radius between the hole and the
        // rim and rounded to a whole percent: a share of 0.254 shows "25%".
        if (share > 0.06)
            slice.percent = ChartText{QString::number(std::lround(share * 100)) + u'%',
                                      onCircle(g.centre, 0.68 * g.radius, angle + slice.sweep / 2),
                                      ChartText::Align::Centre,
                                      10,
                                      true,
                                      Ink::of(QColor(Qt::white)),
                                      true};
        g.slices.append(slice);
        angle += slice.sweep;
    }

    // Page and page size are clamped here too, so a direct call with 0 or negative values still
    // works: 5 per page on page 2 gives entries 10 to 14, cut at the point count.
    const int perPage = std::max(1, entriesPerPage);
    const int first = std::max(0, legendPage) * perPage;
    const int last = std::min(static_cast<int>(points.size()), first + perPage);
    const double left = size + DonutGeometry::kLegendGap;
    const double right = left + DonutGeometry::kLegendWidth;
    const int shown = std::max(0, last - first);
    // Centres the rows on the donut vertically: the first row's middle is at size/2 − (shown − 1)
    // × rowHeight/2, so with three rows the middle row sits at size/2.
    double y = size / 2 - shown * DonutGeometry::kLegendRowHeight / 2 + DonutGeometry::kLegendRowHeight / 2;
    for (int k = first; k < last; ++k) {
        DonutLegendEntry entry;
        entry.index = k;
        entry.colour = paletteColour(k);
        // The 10×10 swatch is centred on the row's middle y.
        entry.swatch = QRectF(left, y - 5, 10, 10);
        const QString value = fmt::chartMoney(points[k].value);
        entry.value =
            ChartText{value, {right, y}, ChartText::Align::Right, 10, true, Ink::of(Token::TextSecondary), true};
        // The label starts 16 units right of the swatch's left edge and is cut so that 70 units
        // are left for the right-aligned value.
        entry.label = ChartText{points[k].label,
                                {left + 16, y},
                                ChartText::Align::Left,
                                10,
                                false,
                                Ink::of(Token::TextSecondary),
                                true,
                                right - (left + 16) - 70};
        g.legend.append(entry);
        y += DonutGeometry::kLegendRowHeight;
    }
    return g;
}

DonutChart::DonutChart(theme::ThemeManager &themes, QWidget *parent) : ChartWidget(themes, parent)
{
    setObjectName(QStringLiteral("donutChart"));
}

void DonutChart::setPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    changed();
}

void DonutChart::setChartSize(double size)
{
    m_size = size;
    changed();
}

void DonutChart::setLegendPage(int page)
{
    // Pages below 0 become 0; a page past the last one shows no legend rows, because its first
    // index is beyond the point count.
    m_page = std::max(0, page);
    changed();
}

void DonutChart::setEntriesPerPage(int entries)
{
    m_perPage = std::max(1, entries);
    changed();
}

int DonutChart::legendPageCount() const
{
    // Ceiling division with a minimum of 1: 11 points at 5 per page give 3 pages, and no points
    // give 1.
    return std::max(1, static_cast<int>((m_points.size() + m_perPage - 1) / m_perPage));
}

DonutGeometry DonutChart::geometry() const
{
    return donutGeometry(m_points, m_size, m_page, m_perPage);
}

QSizeF DonutChart::viewBox() const
{
    return QSizeF(m_size + DonutGeometry::kLegendGap + DonutGeometry::kLegendWidth, m_size);
}

void DonutChart::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    if (m_points.isEmpty())
        return;
    const DonutGeometry g = geometry();
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    // Slices are outlined in the base background colour, which shows as a thin gap between
    // neighbouring slices.
    QPen outline(theme.color(theme::Token::BgBase), 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    for (const DonutSlice &slice : g.slices) {
        if (slice.sweep <= 0)
            continue;
        // Each wedge runs from the centre along the arc and back, so slices are full pie pieces;
        // the hole is painted over them later.
        QPainterPath wedge(g.centre);
        // Qt counts angles anticlockwise from 3 o'clock.
        wedge.arcTo(circle, 90 - slice.startAngle, -slice.sweep);
        wedge.closeSubpath();
        QColor fill = slice.colour;
        fill.setAlphaF(0.9);
        painter.setPen(outline);
        painter.setBrush(fill);
        painter.drawPath(wedge);
    }
    // Percent labels are drawn after all the wedges, so no later wedge covers them.
    for (const DonutSlice &slice : g.slices) {
        if (slice.percent)
            drawText(painter, *slice.percent, theme);
    }
    // The hole is filled with the surface colour rather than cut out, which turns the pie into a
    // donut.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.color(theme::Token::BgSurface));
    painter.drawEllipse(g.centre, g.holeRadius, g.holeRadius);

    // Legend rows are drawn as they were laid out for the current page: swatch, then label, then
    // value.
    for (const DonutLegendEntry &entry : g.legend) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        painter.drawRoundedRect(entry.swatch, 2, 2);
        drawText(painter, entry.label, theme);
        drawText(painter, entry.value, theme);
    }
}

} // namespace orvala::charts
