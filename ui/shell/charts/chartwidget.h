#pragma once

#include <QSizeF>
#include <QWidget>

class QPainter;

namespace orvala::theme {
class Theme;
class ThemeManager;
} // namespace orvala::theme

namespace orvala::charts {

// The common part of the chart widgets: a drawing made in a fixed view box,
// shown in the widget at the largest scale that keeps its proportions
// (centred across, from the top), or stretched over the whole widget.
// Colours that come from the theme follow theme changes at once.
class ChartWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { KeepProportions, Stretch };

    explicit ChartWidget(theme::ThemeManager &themes, QWidget *parent = nullptr);

    // The view box's size.
    virtual QSizeF viewBox() const = 0;

    // Draws the chart into `target` of any paint device (a widget, an image,
    // a printer).
    void paintInto(QPainter &painter, const QRectF &target) const;
    // A point of the widget in view-box coordinates (as painted on the
    // whole widget).
    QPointF toViewBox(const QPointF &widgetPoint) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Draws in view-box coordinates.
    virtual void paintBox(QPainter &painter, const theme::Theme &theme) const = 0;
    // The input changed: new size and a repaint.
    void changed();
    void setFit(Fit fit) { m_fit = fit; }
    void paintEvent(QPaintEvent *event) override;

private:
    theme::ThemeManager &m_themes;
    Fit m_fit = Fit::KeepProportions;
};

} // namespace orvala::charts
