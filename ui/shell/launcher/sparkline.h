#pragma once

#include "ui/shell/charts/chartwidget.h"
#include "ui/shell/launcher/launcherfigures.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace orvala::launcher {

// A card's small chart in its 260 × 40 box.
struct SparkGeometry
{
    static constexpr double kWidth = 260;
    static constexpr double kHeight = 40;

    QList<QPointF> points;          // line: one decimal
    QList<QPointF> area;            // line: closed down to the bottom edge
    std::optional<QPointF> lastDot; // line: the last point
    QList<QRectF> bars;             // bar: the last one is drawn fully opaque
};

// Nothing for fewer than two values.
SparkGeometry sparkLineGeometry(const QList<double> &values);
// Nothing for no values.
SparkGeometry sparkBarGeometry(const QList<double> &values);

// The card chart, stretched over the card's width.
class Sparkline : public charts::ChartWidget
{
    Q_OBJECT
public:
    explicit Sparkline(theme::ThemeManager &themes, QWidget *parent = nullptr);

    // `colour` draws the chart on the dark themes; on the light theme the
    // dark shade of `colourName` (when given) keeps pale colours readable.
    void setData(ChartKind kind, const QColor &colour, const QList<double> &values, const QString &colourName = {});
    // The colour the chart is drawn in on `theme`, and the opacity of every
    // bar but the last.
    QColor colourOn(const theme::Theme &theme) const;
    static double restingBarOpacity(const theme::Theme &theme);
    const QList<double> &values() const { return m_values; }
    ChartKind kind() const { return m_kind; }
    SparkGeometry geometry() const;
    QSizeF viewBox() const override;

protected:
    void paintBox(QPainter &painter, const theme::Theme &theme) const override;

private:
    ChartKind m_kind = ChartKind::Line;
    QColor m_colour;
    QString m_colourName;
    QList<double> m_values;
};

} // namespace orvala::launcher
