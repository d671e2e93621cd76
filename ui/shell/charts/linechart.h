#pragma once

#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/chartprimitives.h"
#include "ui/shell/charts/chartwidget.h"

namespace orvala::charts {

// The general line chart in its box (480 wide, `height` high).
struct LineGeometry
{
    static constexpr double kWidth = 480;
    static constexpr double kPlotTop = 16;

    double height = 160;
    double plotBottom = 0;
    double top = 1;    // scale top (at least 1)
    double bottom = 0; // scale bottom (at most 0)
    double zeroY = 0;  // y of the level the area fills towards
    QList<QPointF> points;
    QList<QPointF> area; // closed region between the line and zeroY; empty when not shown
    QList<ChartSegment> grid;
    QList<ChartText> axisLabels;
    QList<ChartDot> dots;    // points whose value is not 0
    QList<ChartText> labels; // each point's label under it
};

// Empty when there are no points.
LineGeometry lineGeometry(const QList<ChartPoint> &points, double height = 160, bool showArea = true);

// A line through the points in their order, negative values included.
class LineChart : public ChartWidget
{
    Q_OBJECT
public:
    explicit LineChart(theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setPoints(const QList<ChartPoint> &points);
    void setColour(const QColor &colour);
    void setChartHeight(double height);
    void setShowArea(bool show);

    const QList<ChartPoint> &points() const { return m_points; }
    LineGeometry geometry() const;
    QSizeF viewBox() const override;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;

private:
    QList<ChartPoint> m_points;
    QColor m_colour;
    double m_height = 160;
    bool m_showArea = true;
};

} // namespace orvala::charts
