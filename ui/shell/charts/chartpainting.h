#pragma once

// Drawing of the chart pieces on a painter already set to view-box
// coordinates.

#include "ui/shell/charts/chartprimitives.h"

#include <QLinearGradient>

class QPainter;

namespace orvala::charts {

// The text's width in view-box units at its size and weight.
double textWidth(const QString &text, double fontSize, bool bold);

// The text as drawn: cut to its maximum width with "…" when it has one.
QString fittedText(const ChartText &text);
void drawText(QPainter &painter, const ChartText &text, const theme::Theme &theme);
void drawSegment(QPainter &painter, const ChartSegment &segment, const theme::Theme &theme);
// A dot in `colour` with a white centre.
void drawDot(QPainter &painter, const ChartDot &dot, const QColor &colour);
// A vertical gradient of `colour` from `topOpacity` at y1 to `bottomOpacity` at y2.
QLinearGradient verticalGradient(const QColor &colour, double topOpacity, double bottomOpacity, double y1, double y2);
// A polyline through the points, rounded caps and joins.
void drawPolyline(QPainter &painter, const QList<QPointF> &points, const QColor &colour, double width);

} // namespace orvala::charts
