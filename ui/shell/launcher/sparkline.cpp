/*
 * Turns a list of values into a small line or bar chart drawn in a fixed box of
 * SparkGeometry::kWidth by kHeight. The two free geometry functions do all the scaling and
 * rounding. Sparkline stores the kind, colour and values, rebuilds the geometry on each paint and
 * draws it through the ChartWidget base, which stretches the box across the widget.
 */
#include "ui/shell/launcher/sparkline.h"

#include "ui/shell/charts/chartpainting.h"
#include "ui/shell/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvala::launcher {

namespace {

// Rounds to one decimal place, for example 12.345 becomes 12.3.
double oneDecimal(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

// Fewer than two values give an empty geometry, so nothing is drawn. Points are spread evenly
// across the width and scaled into 36 units that end 2 units above the bottom. Example: {0, 5, 10}
// gives x = 0, kWidth/2 and kWidth, and y = kHeight−2, kHeight−20 and kHeight−38. A flat series
// uses a range of 1, so every point sits at kHeight−2.
SparkGeometry sparkLineGeometry(const QList<double> &values)
{
    SparkGeometry g;
    const auto n = values.size();
    if (n < 2)
        return g;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double range = *hi - *lo == 0 ? 1 : *hi - *lo;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n - 1) * SparkGeometry::kWidth;
        const double y = SparkGeometry::kHeight - (values[i] - *lo) / range * 36 - 2;
        g.points.append(QPointF(oneDecimal(x), oneDecimal(y)));
    }
    // The fill area follows the line and then closes through the bottom-right and bottom-left
    // corners.
    g.area = g.points;
    g.area.append(QPointF(SparkGeometry::kWidth, SparkGeometry::kHeight));
    g.area.append(QPointF(0, SparkGeometry::kHeight));
    g.lastDot = g.points.last();
    return g;
}

SparkGeometry sparkBarGeometry(const QList<double> &values)
{
    SparkGeometry g;
    if (values.isEmpty())
        return g;
    // The scale is at least 1, and every bar is at least 2 units tall. Each bar is 70% of its
    // slot, with 15% of the slot on either side. Example: {5, 10} gives heights 19 and 38.
    const double scale = std::max(*std::max_element(values.begin(), values.end()), 1.0);
    const double slot = SparkGeometry::kWidth / static_cast<double>(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double height = std::max(2.0, values[i] / scale * 38);
        g.bars.append(
            QRectF(static_cast<double>(i) * slot + 0.15 * slot, SparkGeometry::kHeight - height, 0.7 * slot, height));
    }
    return g;
}

Sparkline::Sparkline(theme::ThemeManager &themes, QWidget *parent) : ChartWidget(themes, parent)
{
    setFit(Fit::Stretch);
    setFixedHeight(static_cast<int>(SparkGeometry::kHeight));
}

void Sparkline::setData(ChartKind kind, const QColor &colour, const QList<double> &values, const QString &colourName)
{
    m_kind = kind;
    m_colour = colour;
    m_colourName = colourName;
    m_values = values;
    changed();
}

QColor Sparkline::colourOn(const theme::Theme &theme) const
{
    return theme.isLight() && !m_colourName.isEmpty() ? theme.shade(m_colourName) : m_colour;
}

double Sparkline::restingBarOpacity(const theme::Theme &theme)
{
    return theme.isLight() ? 0.6 : 0.45;
}

SparkGeometry Sparkline::geometry() const
{
    return m_kind == ChartKind::Line ? sparkLineGeometry(m_values) : sparkBarGeometry(m_values);
}

QSizeF Sparkline::viewBox() const
{
    return QSizeF(SparkGeometry::kWidth, SparkGeometry::kHeight);
}

void Sparkline::paintBox(QPainter &painter, const theme::Theme &theme) const
{
    const SparkGeometry g = geometry();
    const QColor colour = colourOn(theme);
    if (!g.points.isEmpty()) {
        QPainterPath area;
        area.addPolygon(QPolygonF(g.area));
        area.closeSubpath();
        painter.fillPath(area, charts::verticalGradient(colour, 0.30, 0.02, 0, SparkGeometry::kHeight));
        // The box is stretched across: line and dot keep their size in pixels.
        QPen pen(colour, 1.5);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(g.points.constData(), static_cast<int>(g.points.size()));
        // The dot's centre is mapped to device coordinates and drawn with the transform reset, so
        // it stays a round 2.5-pixel dot when the box is stretched.
        const QPointF dot = painter.transform().map(*g.lastDot);
        painter.save();
        painter.resetTransform();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(dot, 2.5, 2.5);
        painter.restore();
    }
    for (qsizetype i = 0; i < g.bars.size(); ++i) {
        QColor fill = colour;
        // The last bar is drawn fully opaque. The others use the resting opacity: 0.6 on a light
        // theme, 0.45 otherwise.
        fill.setAlphaF(i == g.bars.size() - 1 ? 1.0 : restingBarOpacity(theme));
        QPainterPath bar;
        // The corner radius is capped at 2 and at half the bar's width and height, so the corners
        // of narrow or short bars do not overlap.
        const double radius = std::min({2.0, g.bars[i].width() / 2, g.bars[i].height() / 2});
        bar.addRoundedRect(g.bars[i], radius, radius);
        painter.fillPath(bar, fill);
    }
}

} // namespace orvala::launcher
