#pragma once

// The pieces a chart's geometry is made of, in the coordinates of its view
// box. Colours are either fixed (the chart colour, a palette colour, white)
// or a theme token resolved when painting, so a theme change recolours the
// same geometry.

#include "ui/shell/theme/theme.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace orvala::charts {

struct Ink
{
    std::optional<theme::Token> token; // when set, the colour comes from the theme
    QColor colour;
    double opacity = 1.0;

    static Ink of(theme::Token t, double opacity = 1.0) { return Ink{t, {}, opacity}; }
    static Ink of(const QColor &c, double opacity = 1.0) { return Ink{std::nullopt, c, opacity}; }

    QColor resolve(const theme::Theme &theme) const
    {
        QColor c = token ? theme.color(*token) : colour;
        c.setAlphaF(c.alphaF() * opacity);
        return c;
    }
    bool operator==(const Ink &other) const = default;
};

// A text anchored at `anchor`: horizontally by `align` (left: starts there,
// centre, right: ends there); vertically the anchor is the baseline, or the
// middle of the text when `middle` is set.
struct ChartText
{
    enum class Align { Left, Centre, Right };

    QString text;
    QPointF anchor;
    Align align = Align::Left;
    double fontSize = 10;
    bool bold = false;
    Ink ink;
    bool middle = false;
    // Longer texts are cut with an ellipsis to this width (0: never).
    double maxWidth = 0;
};

// A straight line; dashed when `dash` is not empty (dash, gap in units).
struct ChartSegment
{
    QPointF from;
    QPointF to;
    double width = 1;
    Ink ink;
    QList<double> dash;
};

struct ChartDot
{
    QPointF centre;
    double radius = 4;
    double innerRadius = 2; // the white centre; 0 for none
};

} // namespace orvala::charts
