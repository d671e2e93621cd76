#pragma once

#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/chartprimitives.h"
#include "ui/shell/charts/chartwidget.h"
#include "ui/shell/charts/verticalbarchart.h"

#include <optional>

namespace orvala::charts {

struct RankedRow
{
    double top = 0; // y of the row's top edge
    ChartText rank;
    ChartText label;
    QRectF track;
    QRectF bar;
    QColor colour; // the row colour
    double barOpacity = 1;
    ChartText value;
    ChartText share;
};

// The ranked bar list in its box (540 wide).
struct RankedGeometry
{
    static constexpr double kWidth = 540;
    static constexpr double kRowHeight = 32;

    double height = 0;
    double top = 1;
    double sum = 1;
    QList<RankedRow> rows;
};

// Rows × 32 + 12: the height when none is given.
double rankedDefaultHeight(qsizetype rows);

// `colour` gives every row that colour; without it row k takes palette
// colour k. `height` 0 means the default height.
RankedGeometry rankedGeometry(const QList<ChartPoint> &points, const std::optional<QColor> &colour = std::nullopt,
                              const ValueFormatter &format = {}, double height = 0);

// A ranking: one row per point with its position, label, a bar on a track,
// the value and its share of the total. A label longer than its room ends in
// "…"; the whole label shows in the tool tip of its row.
class RankedBarList : public ChartWidget
{
    Q_OBJECT
public:
    explicit RankedBarList(theme::ThemeManager &themes, QWidget *parent = nullptr);

    void setPoints(const QList<ChartPoint> &points);
    // One colour for every row; unset, each row takes its palette colour.
    void setColour(const std::optional<QColor> &colour);
    void setValueFormatter(ValueFormatter format);
    // 0: rows × 32 + 12.
    void setChartHeight(double height);

    const QList<ChartPoint> &points() const { return m_points; }
    RankedGeometry geometry() const;
    QSizeF viewBox() const override;
    // The whole label of the row under a point of the widget (empty: none).
    QString labelAt(const QPointF &widgetPoint) const;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;
    bool event(QEvent *event) override;

private:
    QList<ChartPoint> m_points;
    std::optional<QColor> m_colour;
    ValueFormatter m_format;
    double m_height = 0;
};

} // namespace orvala::charts
