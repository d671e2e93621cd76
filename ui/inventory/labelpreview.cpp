/*
 * Shows a LabelSheet as a widget whose height follows its width. The layout is computed once per
 * width and cached together with that width; resizing and painting both call relayout() first, so
 * painting always uses a layout made for the current width. setSheet() invalidates the cache, and
 * relayout() raises the minimum height to the rows' height.
 */
#include "ui/inventory/labelpreview.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace orvala::inventory {

LabelPreview::LabelPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labelPreview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LabelPreview::setSheet(LabelSheet sheet)
{
    m_sheet = std::move(sheet);
    // -1 matches no real widget width, so the relayout() below cannot skip and always recomputes
    // for the new sheet.
    m_layoutWidth = -1;
    relayout();
    updateGeometry();
    update();
}

int LabelPreview::heightForWidth(int width) const
{
    // The cached layout answers the current width; any other width is laid out afresh without
    // touching the cache.
    if (width == m_layoutWidth)
        return static_cast<int>(std::ceil(m_layout.height));
    return static_cast<int>(std::ceil(m_sheet.layout(width).height));
}

QSize LabelPreview::sizeHint() const
{
    return {600, heightForWidth(std::max(width(), 200))};
}

void LabelPreview::relayout()
{
    if (m_layoutWidth == width())
        return;
    m_layoutWidth = width();
    m_layout = m_sheet.layout(width());
    const int height = static_cast<int>(std::ceil(m_layout.height));
    setMinimumHeight(height);
}

void LabelPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void LabelPreview::paintEvent(QPaintEvent *event)
{
    relayout();
    QPainter painter(this);
    // Paper is white whatever the theme.
    painter.fillRect(event->rect(), Qt::white);
    m_sheet.paint(painter, m_layout, QRectF(event->rect()));
}

} // namespace orvala::inventory
