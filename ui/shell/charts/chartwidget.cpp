/*
 * Maps a subclass's fixed view box onto a target rectangle, either keeping proportions or
 * stretching, and runs the subclass's paintBox there with the current theme. paintEvent uses the
 * whole widget as the target, and toViewBox undoes the same mapping for widget points. Subclasses
 * call changed after their input changes, so the size hint and the picture are both refreshed; a
 * theme change only repaints.
 */
#include "ui/shell/charts/chartwidget.h"

#include "ui/shell/theme/thememanager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvala::charts {

ChartWidget::ChartWidget(theme::ThemeManager &themes, QWidget *parent) : QWidget(parent), m_themes(themes)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // qOverload selects update() without arguments, so a theme change repaints with the new
    // theme's colours.
    connect(&m_themes, &theme::ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void ChartWidget::paintInto(QPainter &painter, const QRectF &target) const
{
    const QSizeF box = viewBox();
    // An empty view box or target draws nothing, which also keeps the scale divisions below from
    // dividing by zero.
    if (box.width() <= 0 || box.height() <= 0 || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Clipping keeps the drawing inside target when it is painted into a larger device.
    painter.setClipRect(target);
    if (m_fit == Fit::Stretch) {
        painter.translate(target.topLeft());
        painter.scale(target.width() / box.width(), target.height() / box.height());
    } else {
        // The smaller ratio fits the whole box: a 300×100 box in a 900×150 target scales by 1.5,
        // takes 450×150 and starts 225 units from the left, at the top.
        const double scale = std::min(target.width() / box.width(), target.height() / box.height());
        painter.translate(target.left() + (target.width() - box.width() * scale) / 2, target.top());
        painter.scale(scale, scale);
    }
    paintBox(painter, m_themes.current());
    painter.restore();
}

QPointF ChartWidget::toViewBox(const QPointF &widgetPoint) const
{
    const QSizeF box = viewBox();
    const QRectF target(rect());
    if (box.width() <= 0 || box.height() <= 0 || target.isEmpty())
        return {};
    // The same mapping as paintInto, with the widget's rectangle as the target, applied in
    // reverse.
    if (m_fit == Fit::Stretch)
        return QPointF(widgetPoint.x() * box.width() / target.width(),
                       widgetPoint.y() * box.height() / target.height());
    const double scale = std::min(target.width() / box.width(), target.height() / box.height());
    const double left = (target.width() - box.width() * scale) / 2;
    return QPointF((widgetPoint.x() - left) / scale, widgetPoint.y() / scale);
}

QSize ChartWidget::sizeHint() const
{
    const QSizeF box = viewBox();
    return QSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
}

QSize ChartWidget::minimumSizeHint() const
{
    const QSizeF box = viewBox();
    // A width of 0 lets layouts shrink the chart across, while the box's height stays the minimum
    // height.
    return QSize(0, static_cast<int>(std::ceil(box.height())));
}

void ChartWidget::changed()
{
    updateGeometry();
    update();
}

void ChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInto(painter, QRectF(rect()));
}

} // namespace orvala::charts
