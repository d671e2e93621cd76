#pragma once

#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/chartprimitives.h"
#include "ui/shell/charts/chartwidget.h"

namespace orvala::charts {

struct DonutSlice
{
    double startAngle = 0; // degrees clockwise from 12 o'clock
    double sweep = 0;      // degrees, clockwise
    bool largeArc = false; // more than half the circle
    QPointF arcStart;      // where the wedge's arc starts and ends
    QPointF arcEnd;
    QColor colour; // palette colour k (drawn at 90 %)
    std::optional<ChartText> percent;
};

struct DonutLegendEntry
{
    int index = 0; // the point's position
    QRectF swatch;
    QColor colour;
    ChartText label; // cut with an ellipsis when it does not fit
    ChartText value;
};

// The donut in a square of side `size`, with its legend at its right.
struct DonutGeometry
{
    static constexpr double kLegendGap = 16;
    static constexpr double kLegendWidth = 220;
    static constexpr double kLegendRowHeight = 24;

    double size = 180;
    QPointF centre;
    double radius = 0; // outer
    double holeRadius = 0;
    double sum = 1;
    QList<DonutSlice> slices;
    QList<DonutLegendEntry> legend;

    double boxWidth() const { return size + kLegendGap + kLegendWidth; }
};

// Every slice is drawn; the legend shows the entries of `legendPage`.
DonutGeometry donutGeometry(const QList<ChartPoint> &points, double size = 180, int legendPage = 0,
                            int entriesPerPage = 6);

// Shares of a whole as a ring, with a paged legend beside it. The paging
// controls, when wanted, belong to the dashboard that holds the chart.
class DonutChart : public ChartWidget
{
    Q_OBJECT
public:
    explicit DonutChart(theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setPoints(const QList<ChartPoint> &points);
    void setChartSize(double size);
    void setLegendPage(int page);
    void setEntriesPerPage(int entries);

    const QList<ChartPoint> &points() const { return m_points; }
    int legendPage() const { return m_page; }
    // How many legend pages the points fill (at least 1).
    int legendPageCount() const;
    DonutGeometry geometry() const;
    QSizeF viewBox() const override;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;

private:
    QList<ChartPoint> m_points;
    double m_size = 180;
    int m_page = 0;
    int m_perPage = 6;
};

} // namespace orvala::charts
