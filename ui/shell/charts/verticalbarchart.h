#pragma once

#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/chartprimitives.h"
#include "ui/shell/charts/chartwidget.h"

#include <functional>

namespace orvala::charts {

using ValueFormatter = std::function<QString(double)>;

struct VerticalBar
{
    QRectF rect;   // the whole bar
    QRectF strip;  // the solid strip at its foot
    QColor colour; // palette colour k
    double radius = 5;
};

// The vertical bar chart in its box (520 wide, `height` high).
struct VerticalBarGeometry
{
    static constexpr double kWidth = 520;

    double height = 220;
    double plotTop = 28;
    double plotBottom = 0;
    double top = 1;
    double slotWidth = 0;
    double barWidth = 0;
    QList<ChartSegment> grid;    // five lines, top first
    QList<ChartText> axisLabels; // only for scale values above 0
    QList<VerticalBar> bars;
    QList<ChartText> valueLabels;    // values above 0, when shown
    QList<ChartText> categoryLabels; // one or two lines a bar
};

// A category label in at most two lines under its bar.
QStringList splitBarLabel(const QString &label);

// Empty (no bars, no grid) when there are no points.
VerticalBarGeometry verticalBarGeometry(const QList<ChartPoint> &points, double height = 220, bool showValues = true,
                                        const ValueFormatter &format = {});

// Bars side by side, one a category, each in its palette colour.
class VerticalBarChart : public ChartWidget
{
    Q_OBJECT
public:
    explicit VerticalBarChart(theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setPoints(const QList<ChartPoint> &points);
    void setChartHeight(double height);
    void setShowValues(bool show);
    // The chart money format when not set.
    void setValueFormatter(ValueFormatter format);

    const QList<ChartPoint> &points() const { return m_points; }
    VerticalBarGeometry geometry() const;
    QSizeF viewBox() const override;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;

private:
    QList<ChartPoint> m_points;
    double m_height = 220;
    bool m_showValues = true;
    ValueFormatter m_format;
};

} // namespace orvala::charts
