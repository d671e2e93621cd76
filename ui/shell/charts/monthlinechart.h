#pragma once

#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/chartprimitives.h"
#include "ui/shell/charts/chartwidget.h"

#include <array>
#include <optional>

namespace orvala::charts {

// The twelve-month line chart in its box (520 wide, `height` high).
struct MonthLineGeometry
{
    static constexpr double kWidth = 520;
    static constexpr double kPlotTop = 24;

    double height = 240;
    double plotBottom = 0;           // y of the plot's bottom edge
    std::array<double, 12> values{}; // January first
    double top = 1;                  // the value at the top of the scale
    int peak = 0;                    // 0–11
    QList<QPointF> points;           // the twelve points, one decimal
    QList<QPointF> area;             // the region under the line (closed)
    QList<ChartSegment> grid;        // six lines, top first
    QList<ChartText> axisLabels;     // beside each grid line
    QList<ChartSegment> guides;      // dashed, one a month
    std::optional<ChartSegment> peakLine;
    QList<ChartDot> dots;         // months above 0
    QList<ChartText> valueLabels; // months above 0
    QList<ChartText> monthLabels; // twelve
};

// Later points for the same month win; months outside 1–12 are ignored.
MonthLineGeometry monthLineGeometry(const QList<MonthPoint> &points, double height = 240,
                                    const QColor &colour = QColor(0x40, 0x80, 0xFF));

// Sales by month of one year.
class MonthLineChart : public ChartWidget
{
    Q_OBJECT
public:
    explicit MonthLineChart(theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setPoints(const QList<MonthPoint> &points);
    void setColour(const QColor &colour);
    void setChartHeight(double height);

    const QList<MonthPoint> &points() const { return m_points; }
    MonthLineGeometry geometry() const;
    QSizeF viewBox() const override;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;

private:
    QList<MonthPoint> m_points;
    QColor m_colour;
    double m_height = 240;
};

} // namespace orvala::charts
