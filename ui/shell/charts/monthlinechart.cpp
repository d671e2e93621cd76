#include "ui/shell/charts/monthlinechart.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/widgets/formatters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvala::charts {

namespace {

// Rounds to one decimal: 40.545 becomes 40.5.
double oneDecimal(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

MonthLineGeometry monthLineGeometry(const QList<MonthPoint> &points, double height, const QColor &colour)
{
    using theme::Token;
    MonthLineGeometry g;
    g.height = height;
    // Plot height: 60 units stay free; with height 240 the plot runs from y 24 to 204 and the
    // month labels sit at 234.
    const double p = height - 60;
    g.plotBottom = MonthLineGeometry::kPlotTop + p;

    // Each month's value goes in slot mes − 1; a later point for the same month overwrites an
    // earlier one, and months with no point stay 0.
    for (const MonthPoint &point : points) {
        if (point.mes >= 1 && point.mes <= 12)
            g.values[static_cast<std::size_t>(point.mes - 1)] = point.total;
    }
    // max_element returns the first of equal largest values, so ties mark the earliest month as
    // peak; with all months at 0 the peak is January and top is 1.
    const auto largest = std::max_element(g.values.begin(), g.values.end());
    g.top = std::max(*largest, 1.0);
    g.peak = static_cast<int>(largest - g.values.begin());
    const double peakValue = *largest;

    // Twelve positions from 58 to 504, about 40.5 apart.
    const auto x = [](int k) { return 58 + k / 11.0 * 446; };
    // Maps 0 to the plot's bottom edge and top to kPlotTop: with top 1000 and p 180, value 500
    // gives 24 + 180 − 90 = 114.
    const auto y = [&](double v) { return MonthLineGeometry::kPlotTop + p - v / g.top * p; };

    for (int t = 0; t <= 5; ++t) {
        const double gy = MonthLineGeometry::kPlotTop + t / 5.0 * p;
        // Six lines, top first; the last one (t 5) is the baseline and drawn stronger, 0.9 against
        // 0.4, and its label reads 0.
        g.grid.append(ChartSegment{{58, gy}, {504, gy}, 1, Ink::of(Token::Border, t == 5 ? 0.9 : 0.4), {}});
        g.axisLabels.append(ChartText{fmt::chartMoney(g.top * (1 - t / 5.0)),
                                      {52, gy + 4},
                                      ChartText::Align::Right,
                                      10,
                                      false,
                                      Ink::of(Token::TextMuted)});
    }
    for (int k = 0; k < 12; ++k) {
        g.guides.append(ChartSegment{
            {x(k), MonthLineGeometry::kPlotTop}, {x(k), g.plotBottom}, 1, Ink::of(Token::Border, 0.2), {3, 4}});
        // Every month gets a point, zero months included, so the line always has twelve points.
        g.points.append(QPointF(oneDecimal(x(k)), oneDecimal(y(g.values[static_cast<std::size_t>(k)]))));
    }
    // Unlike the general line chart, this area always closes down to the plot's bottom edge.
    g.area = g.points;
    g.area.append(QPointF(g.points.last().x(), g.plotBottom));
    g.area.append(QPointF(g.points.first().x(), g.plotBottom));

    // The dashed drop from the peak to the baseline appears only when some month is above 0.
    if (peakValue > 0) {
        const QPointF at = g.points[g.peak];
        g.peakLine = ChartSegment{at, {at.x(), g.plotBottom}, 1.5, Ink::of(colour, 0.4), {4, 3}};
    }
    for (int k = 0; k < 12; ++k) {
        const double v = g.values[static_cast<std::size_t>(k)];
        const bool isPeak = k == g.peak;
        // Only months above 0 get a dot and a value label; the peak's dot is larger and its label
        // bold in the chart colour.
        if (v > 0) {
            const QPointF at = g.points[k];
            g.dots.append(ChartDot{at, isPeak ? 5.5 : 4.0, isPeak ? 2.5 : 2.0});
            // Labels of the first two months start at their point and those of the last two end at
            // it, so text near the box's left and right edges runs inward.
            const auto align = k < 2   ? ChartText::Align::Left
                               : k > 9 ? ChartText::Align::Right
                                       : ChartText::Align::Centre;
            g.valueLabels.append(ChartText{fmt::chartMoney(v),
                                           {at.x(), at.y() - 9},
                                           align,
                                           isPeak ? 9.5 : 8.5,
                                           isPeak,
                                           isPeak ? Ink::of(colour) : Ink::of(Token::TextMuted)});
        }
        // All twelve months get a label; the peak month's is bold and in the chart colour.
        g.monthLabels.append(ChartText{fmt::monthAbbreviation(k + 1),
                                       {x(k), height - 6},
                                       ChartText::Align::Centre,
                                       10,
                                       isPeak,
                                       isPeak ? Ink::of(colour) : Ink::of(Token::TextMuted)});
    }
    return g;
}

MonthLineChart::MonthLineChart(theme::ThemeManager &themes, QWidget *parent)
    : ChartWidget(themes, parent), m_colour(defaultLineColour())
{
    setObjectName(QStringLiteral("monthLineChart"));
}

void MonthLineChart::setPoints(const QList<MonthPoint> &points)
{
    m_points = points;
    changed();
}

void MonthLineChart::setColour(const QColor &colour)
{
    m_colour = colour;
    changed();
}

void MonthLineChart::setChartHeight(double height)
{
    m_height = height;
    changed();
}

MonthLineGeometry MonthLineChart::geometry() const
{
    return monthLineGeometry(m_points, m_height, m_colour);
}

QSizeF MonthLineChart::viewBox() const
{
    return QSizeF(MonthLineGeometry::kWidth, m_height);
}

// No empty check: with no points all twelve values are 0, so a flat line along the baseline is
// still drawn; grid and guides go first so the area and line cover them.
void MonthLineChart::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    const MonthLineGeometry g = geometry();
    for (const ChartSegment &line : g.grid)
        drawSegment(painter, line, theme);
    for (const ChartText &label : g.axisLabels)
        drawText(painter, label, theme);
    for (const ChartSegment &guide : g.guides)
        drawSegment(painter, guide, theme);

    QPainterPath area;
    area.addPolygon(QPolygonF(g.area));
    area.closeSubpath();
    painter.fillPath(area, verticalGradient(m_colour, 0.30, 0.02, MonthLineGeometry::kPlotTop, g.plotBottom));
    drawPolyline(painter, g.points, m_colour, 2.5);

    if (g.peakLine)
        drawSegment(painter, *g.peakLine, theme);
    for (const ChartDot &dot : g.dots)
        drawDot(painter, dot, m_colour);
    for (const ChartText &label : g.valueLabels)
        drawText(painter, label, theme);
    for (const ChartText &label : g.monthLabels)
        drawText(painter, label, theme);
}

} // namespace orvala::charts
