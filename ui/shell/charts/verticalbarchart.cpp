/*
 * Lays out and paints a vertical bar chart in a 520-wide box and splits long category names onto
 * two lines. verticalBarGeometry sets the scale, dashed grid with axis labels, one bar per point
 * in equal slots, optional value labels above the bars and one or two category label lines under
 * each bar. VerticalBarChart keeps the points, height, value-label flag and formatter, calls
 * changed() from each setter, and rebuilds the geometry on each paint, drawing grid, axis labels,
 * bars, value labels and category labels in that order.
 */
#include "ui/shell/charts/verticalbarchart.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/charts/chartpalette.h"
#include "ui/shell/widgets/formatters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvala::charts {

// Up to 9 characters stay on one line. Otherwise the last space at or before index 10, if past
// index 3, splits the label, so "Office supplies" gives "Office" and "supplies", and the first
// line can reach 10 characters; without such a space it is cut after 9, so "Refrigerators" gives
// "Refrigera" and "tors". The second line keeps at most 9 characters and ends in "…" when more
// were cut.
QStringList splitBarLabel(const QString &label)
{
    if (label.size() <= 9)
        return {label};
    const qsizetype blank = label.lastIndexOf(u' ', 10);
    if (blank > 3) {
        const QString rest = label.mid(blank + 1);
        return {label.left(blank), rest.left(9) + (rest.size() > 9 ? QStringLiteral("…") : QString())};
    }
    return {label.left(9), label.mid(9, 9) + (label.size() > 18 ? QStringLiteral("…") : QString())};
}

VerticalBarGeometry verticalBarGeometry(const QList<ChartPoint> &points, double height, bool showValues,
                                        const ValueFormatter &format)
{
    using theme::Token;
    VerticalBarGeometry g;
    g.height = height;
    // Value labels above the bars need more room at the top; 52 units stay free below for the
    // category labels, so height 240 with values gives a plot from 28 to 188.
    g.plotTop = showValues ? 28 : 14;
    const double p = height - g.plotTop - 52;
    g.plotBottom = g.plotTop + p;
    // With no points only the plot edges are set; paintBox returns early in that case too.
    if (points.isEmpty())
        return g;
    const ValueFormatter formatted = format ? format : ValueFormatter(&fmt::chartMoney);

    double largest = points.first().value;
    for (const ChartPoint &point : points)
        largest = std::max(largest, point.value);
    g.top = std::max(largest, 1.0);
    const auto n = static_cast<double>(points.size());
    // Slots split 500 units evenly; a bar takes 65% of its slot but never more than 56, so 4
    // points give slots of 125 and bars of 56, and 10 points give 50 and 32.5.
    g.slotWidth = 500 / n;
    g.barWidth = std::min(0.65 * g.slotWidth, 56.0);

    for (int t = 0; t <= 4; ++t) {
        const double y = g.plotTop + t / 4.0 * p;
        const bool bottom = t == 4;
        g.grid.append(ChartSegment{{10, y},
                                   {510, y},
                                   1,
                                   Ink::of(Token::Border, bottom ? 0.8 : 0.3),
                                   bottom ? QList<double>{} : QList<double>{3, 4}});
        const double value = g.top * (1 - t / 4.0);
        // The values step down from top to 0 over five lines; the bottom line's 0 gets no label.
        if (value > 0)
            g.axisLabels.append(ChartText{
                formatted(value), {12, y - 3}, ChartText::Align::Left, 8.5, false, Ink::of(Token::TextMuted)});
    }

    for (int k = 0; k < points.size(); ++k) {
        const ChartPoint &point = points[k];
        // At least 3 high, so zero and negative values still show a sliver at the baseline.
        const double barHeight = std::max(3.0, point.value / g.top * p);
        // Centres the bar in its slot from x 10: with slots of 50 and bars of 32.5, bar 0 starts
        // at 18.75.
        const double x = 10 + k * g.slotWidth + (g.slotWidth - g.barWidth) / 2;
        const QColor colour = paletteColour(k);
        VerticalBar bar;
        bar.rect = QRectF(x, g.plotBottom - barHeight, g.barWidth, barHeight);
        // The bottom 4 units of the bar, or all of it when shorter, painted half-transparent over
        // the bar's gradient.
        bar.strip = QRectF(x, g.plotBottom - std::min(4.0, barHeight), g.barWidth, std::min(4.0, barHeight));
        bar.colour = colour;
        g.bars.append(bar);
        const double centre = x + g.barWidth / 2;
        // Value labels go 5 above the bar in its colour, only for values above 0 and only when
        // shown.
        if (showValues && point.value > 0)
            g.valueLabels.append(ChartText{formatted(point.value),
                                           {centre, bar.rect.top() - 5},
                                           ChartText::Align::Centre,
                                           9.5,
                                           true,
                                           Ink::of(colour)});
        const QStringList lines = splitBarLabel(point.label);
        g.categoryLabels.append(ChartText{lines.first(),
                                          {centre, g.plotBottom + 14},
                                          ChartText::Align::Centre,
                                          10,
                                          false,
                                          Ink::of(Token::TextSecondary)});
        if (lines.size() > 1)
            g.categoryLabels.append(ChartText{
                lines[1], {centre, g.plotBottom + 26}, ChartText::Align::Centre, 10, false, Ink::of(Token::TextMuted)});
    }
    return g;
}

VerticalBarChart::VerticalBarChart(theme::ThemeManager &themes, QWidget *parent) : ChartWidget(themes, parent)
{
    setObjectName(QStringLiteral("verticalBarChart"));
}

void VerticalBarChart::setPoints(const QList<ChartPoint> &points)
{
    m_points = points;
    changed();
}

void VerticalBarChart::setChartHeight(double height)
{
    m_height = height;
    changed();
}

void VerticalBarChart::setShowValues(bool show)
{
    m_showValues = show;
    changed();
}

void VerticalBarChart::setValueFormatter(ValueFormatter format)
{
    m_format = std::move(format);
    changed();
}

VerticalBarGeometry VerticalBarChart::geometry() const
{
    return verticalBarGeometry(m_points, m_height, m_showValues, m_format);
}

QSizeF VerticalBarChart::viewBox() const
{
    return QSizeF(VerticalBarGeometry::kWidth, m_height);
}

void VerticalBarChart::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    if (m_points.isEmpty())
        return;
    const VerticalBarGeometry g = geometry();
    for (const ChartSegment &line : g.grid)
        drawSegment(painter, line, theme);
    for (const ChartText &label : g.axisLabels)
        drawText(painter, label, theme);
    for (const VerticalBar &bar : g.bars) {
        QPainterPath path;
        // Same clamp as the corner radius: a bar 3 high gets corners of at most 1.5; the fill
        // fades from full colour at the top to 0.55 at the bottom.
        const double radius = std::min({bar.radius, bar.rect.width() / 2, bar.rect.height() / 2});
        path.addRoundedRect(bar.rect, radius, radius);
        painter.fillPath(path, verticalGradient(bar.colour, 1.0, 0.55, bar.rect.top(), bar.rect.bottom()));
        QColor strip = bar.colour;
        strip.setAlphaF(0.5);
        painter.fillRect(bar.strip, strip);
    }
    for (const ChartText &label : g.valueLabels)
        drawText(painter, label, theme);
    for (const ChartText &label : g.categoryLabels)
        drawText(painter, label, theme);
}

} // namespace orvala::charts
