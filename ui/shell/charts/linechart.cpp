/*
 * Turns a list of points into a line chart's geometry in a 480-wide box and paints it.
 * lineGeometry works out the scale, grid, axis labels, point positions, dots, bottom labels and
 * the optional filled area. LineChart keeps the points, colour, height and area flag; each setter
 * stores its value and calls changed(). Nothing is cached, so geometry() rebuilds everything from
 * the fields on each call, and paintBox draws grid, axis labels, area, line, dots and labels in
 * that order, each over the last.
 */
#include "ui/shell/charts/linechart.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/widgets/formatters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvala::charts {

LineGeometry lineGeometry(const QList<ChartPoint> &points, double height, bool showArea)
{
    using theme::Token;
    LineGeometry g;
    g.height = height;
    // Plot height: 48 units stay free for the top margin and the labels at height − 4; with height
    // 160 the plot runs from y 16 to 128.
    const double p = height - 48;
    g.plotBottom = LineGeometry::kPlotTop + p;
    // With no points only height and plotBottom are set; paintBox returns early in that case as
    // well.
    if (points.isEmpty())
        return g;

    double largest = points.first().value;
    double smallest = points.first().value;
    for (const ChartPoint &point : points) {
        largest = std::max(largest, point.value);
        smallest = std::min(smallest, point.value);
    }
    // The scale always takes in 0 and reaches at least 1: values 3 and −2 give top 3 and bottom
    // −2, and values 0.2 and 0.5 give top 1 and bottom 0.
    g.top = std::max(largest, 1.0);
    g.bottom = std::min(smallest, 0.0);
    const double range = g.top - g.bottom == 0 ? 1 : g.top - g.bottom;
    const auto n = points.size();
    // One point sits at x 260; otherwise the points are spread evenly from 52 to 468, so three
    // points land at 52, 260 and 468.
    const auto x = [n](qsizetype k) { return n == 1 ? 260.0 : 52 + static_cast<double>(k) / (n - 1) * 416; };
    // Maps bottom to the plot's bottom edge and top to kPlotTop: with height 160 (p 112), bottom
    // −2 and top 3, value 0 gives 128 − 2/5 × 112 = 83.2.
    const auto y = [&](double v) { return LineGeometry::kPlotTop + p - (v - g.bottom) / range * p; };
    g.zeroY = y(std::max(g.bottom, 0.0));

    // Five grid lines at quarters of the plot, top first; each label shows the value on its line,
    // stepping from top down to bottom.
    for (int t = 0; t <= 4; ++t) {
        const double gy = LineGeometry::kPlotTop + t / 4.0 * p;
        g.grid.append(ChartSegment{{52, gy}, {468, gy}, 1, Ink::of(Token::Border, 0.6), {}});
        g.axisLabels.append(ChartText{fmt::chartMoney(g.top - t / 4.0 * (g.top - g.bottom)),
                                      {46, gy + 4},
                                      ChartText::Align::Right,
                                      9,
                                      false,
                                      Ink::of(Token::TextMuted)});
    }
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF at(x(k), y(points[k].value));
        g.points.append(at);
        // A zero value gets no dot but still takes its place in the line.
        if (points[k].value != 0)
            g.dots.append(ChartDot{at, 4, 2});
        g.labels.append(ChartText{
            points[k].label, {at.x(), height - 4}, ChartText::Align::Centre, 9, false, Ink::of(Token::TextMuted)});
    }
    // The line's points, then straight down to zeroY at the last x and back at the first x, giving
    // a closed region between the line and 0.
    if (showArea) {
        g.area = g.points;
        g.area.append(QPointF(g.points.last().x(), g.zeroY));
        g.area.append(QPointF(g.points.first().x(), g.zeroY));
    }
    return g;
}

LineChart::LineChart(theme::ThemeManager &themes, QWidget *parent)
    : ChartWidget(themes, parent), m_colour(defaultLineColour())
{
    setObjectName(QStringLiteral("lineChart"));
}

void LineChart::setPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    changed();
}

void LineChart::setColour(const QColor &colour)
{
    m_colour = colour;
    changed();
}

void LineChart::setChartHeight(double height)
{
    m_height = height;
    changed();
}

void LineChart::setShowArea(bool show)
{
    m_showArea = show;
    changed();
}

LineGeometry LineChart::geometry() const
{
    return lineGeometry(m_points, m_height, m_showArea);
}

// The box lineGeometry lays out in: always 480 wide, with the chosen height.
QSizeF LineChart::viewBox() const
{
    return QSizeF(LineGeometry::kWidth, m_height);
}

void LineChart::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    if (m_points.isEmpty())
        return;
    const LineGeometry g = geometry();
    for (const ChartSegment &line : g.grid)
        drawSegment(painter, line, theme);
    for (const ChartText &label : g.axisLabels)
        drawText(painter, label, theme);
    // Needs at least four corners, so a single point, whose area has only three, gets no fill.
    if (g.area.size() > 3) {
        QPainterPath area;
        area.addPolygon(QPolygonF(g.area));
        area.closeSubpath();
        painter.fillPath(area, verticalGradient(m_colour, 0.25, 0.02, LineGeometry::kPlotTop, g.plotBottom));
    }
    drawPolyline(painter, g.points, m_colour, 2.5);
    for (const ChartDot &dot : g.dots)
        drawDot(painter, dot, m_colour);
    for (const ChartText &label : g.labels)
        drawText(painter, label, theme);
}

} // namespace orvala::charts
