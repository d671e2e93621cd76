/*
 * Paints chart pieces, given in view-box units, on a painter already mapped to the view box. Text
 * is drawn with a font kFontScale times larger under a matching scale-down. `textWidth` and
 * `fittedText` measure with that same enlarged font, so widths computed for layout match what
 * `drawText` produces. Text and segment colours come from each piece's Ink, resolved against the
 * theme passed in, while `drawDot` and `drawPolyline` take a ready colour. Every drawing function
 * saves and restores the painter, so pen, brush and transform changes do not reach the caller.
 */
#include "ui/shell/charts/chartpainting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace orvala::charts {

namespace {

// Texts are drawn with a font this many times larger under a matching
// scale-down, so that fractional view-box font sizes (8.5, 9.5) keep their
// proportions whatever the panel's scale.
constexpr double kFontScale = 8.0;

QFont chartFont(double fontSize, bool bold)
{
    QFont font;
    // Rounds the enlarged size to whole pixels, at least 1: a size of 8.5 gives 68 pixels, so the
    // fractional view-box size is kept exactly.
    font.setPixelSize(qMax(1, qRound(fontSize * kFontScale)));
    font.setBold(bold);
    return font;
}

} // namespace

double textWidth(const QString &text, double fontSize, bool bold)
{
    // Measured at the enlarged size and divided back; a text 400 pixels wide in the enlarged font
    // is 50 view-box units wide.
    return QFontMetricsF(chartFont(fontSize, bold)).horizontalAdvance(text) / kFontScale;
}

QString fittedText(const ChartText &text)
{
    // A maxWidth of 0 or less means the text is never cut.
    if (text.maxWidth <= 0)
        return text.text;
    // The limit is scaled up to the enlarged font's pixels before eliding, so it is compared in
    // the same units as the text.
    return QFontMetricsF(chartFont(text.fontSize, text.bold))
        .elidedText(text.text, Qt::ElideRight, text.maxWidth * kFontScale);
}

void drawText(QPainter &painter, const ChartText &text, const theme::Theme &theme)
{
    if (text.text.isEmpty())
        return;
    const QFont font = chartFont(text.fontSize, text.bold);
    const QFontMetricsF metrics(font);
    const QString shown = fittedText(text);
    const double width = metrics.horizontalAdvance(shown);
    double x = 0;
    if (text.align == ChartText::Align::Centre)
        x = -width / 2;
    else if (text.align == ChartText::Align::Right)
        x = -width;
    // With `middle` set, the baseline moves down by half of ascent minus descent, which brings the
    // anchor near the text's vertical middle; otherwise the anchor is the baseline.
    const double y = text.middle ? (metrics.ascent() - metrics.descent()) / 2 : 0;

    // Translating to the anchor before scaling keeps the anchor in view-box units, while x, y and
    // the width stay in enlarged pixels.
    painter.save();
    painter.translate(text.anchor);
    painter.scale(1 / kFontScale, 1 / kFontScale);
    painter.setFont(font);
    painter.setPen(text.ink.resolve(theme));
    painter.drawText(QPointF(x, y), shown);
    painter.restore();
}

void drawSegment(QPainter &painter, const ChartSegment &segment, const theme::Theme &theme)
{
    QPen pen(segment.ink.resolve(theme), segment.width);
    pen.setCapStyle(Qt::FlatCap);
    // No dash pattern is set at width 0, since the division below would divide by zero; a dash of
    // 4 units at width 2 becomes 2 pen widths.
    if (!segment.dash.isEmpty() && segment.width > 0) {
        QList<qreal> pattern;
        for (double d : segment.dash)
            pattern.append(d / segment.width); // Qt counts dashes in pen widths
        pen.setDashPattern(pattern);
    }
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(segment.from, segment.to);
    painter.restore();
}

void drawDot(QPainter &painter, const ChartDot &dot, const QColor &colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    // An innerRadius of 0 or less leaves a solid dot; the centre is always plain white, not a
    // theme colour.
    if (dot.innerRadius > 0) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(dot.centre, dot.innerRadius, dot.innerRadius);
    }
    painter.restore();
}

QLinearGradient verticalGradient(const QColor &colour, double topOpacity, double bottomOpacity, double y1, double y2)
{
    QLinearGradient gradient(QPointF(0, y1), QPointF(0, y2));
    QColor top = colour;
    // setAlphaF replaces the colour's alpha, so any alpha already in `colour` is ignored.
    top.setAlphaF(topOpacity);
    QColor bottom = colour;
    bottom.setAlphaF(bottomOpacity);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void drawPolyline(QPainter &painter, const QList<QPointF> &points, const QColor &colour, double width)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
    painter.restore();
}

} // namespace orvala::charts
