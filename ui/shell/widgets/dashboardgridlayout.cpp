/*
 * A QLayout that keeps its items and their spans in two parallel lists, always indexed alike:
 * addWidget and addItem append to both, and takeAt removes from both. place is the one routine
 * that breaks visible items into rows. heightForWidth calls it without an output list to measure
 * the height, while setGeometry and arrange pass a list to receive the rectangles. columnsFor
 * picks the number of columns from the available width.
 */
#include "ui/shell/widgets/dashboardgridlayout.h"

#include <QWidget>

#include <algorithm>

namespace orvala {

DashboardGridLayout::DashboardGridLayout(QWidget *parent) : QLayout(parent)
{
    setSpacing(12);
    setContentsMargins(0, 0, 0, 0);
}

DashboardGridLayout::~DashboardGridLayout()
{
    // Deleting a QWidgetItem does not delete its widget, so the widgets stay owned by their
    // parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void DashboardGridLayout::addWidget(QWidget *widget, int span)
{
    addChildWidget(widget);
    m_items.append(new QWidgetItem(widget));
    // Spans are kept between 1 and 4: 0 becomes 1 and 6 becomes 4.
    m_spans.append(std::clamp(span, 1, 4));
    // Invalidating makes the owning widget lay the grid out again with the new item.
    invalidate();
}

int DashboardGridLayout::columnsFor(int width)
{
    // For example, a width of 1200 gives 4 columns, 800 gives 2 and 400 gives 1.
    if (width >= kFourColumnsFrom)
        return 4;
    if (width >= kTwoColumnsFrom)
        return 2;
    return 1;
}

void DashboardGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    // Items added through the generic QLayout path get a span of 1.
    m_spans.append(1);
}

QLayoutItem *DashboardGridLayout::itemAt(int index) const
{
    // An out-of-range index returns nullptr, which ends the item iteration QLayout relies on.
    return m_items.value(index, nullptr);
}

QLayoutItem *DashboardGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The span at the same index is removed, so the two lists stay aligned.
    m_spans.removeAt(index);
    return m_items.takeAt(index);
}

int DashboardGridLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QSize DashboardGridLayout::sizeHint() const
{
    // The preferred size is the narrowest width that still gives four columns.
    const int width = kFourColumnsFrom;
    return {width, heightForWidth(width)};
}

QSize DashboardGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    // The minimum height is 0; the real height comes from heightForWidth.
    return {width + m.left() + m.right(), 0};
}

bool DashboardGridLayout::hasHeightForWidth() const
{
    return true;
}

int DashboardGridLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), nullptr);
}

Qt::Orientations DashboardGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

QList<QRect> DashboardGridLayout::arrange(const QRect &rect) const
{
    QList<QRect> out;
    place(rect, &out);
    return out;
}

void DashboardGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QList<QRect> rects;
    place(rect, &rects);
    qsizetype next = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // place emits rectangles only for visible items, in item order. Skipping hidden items the
        // same way here pairs each rectangle with its item.
        item->setGeometry(rects.value(next++));
    }
}

// Lays the visible items out row by row; returns the height used.
int DashboardGridLayout::place(const QRect &rect, QList<QRect> *out) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnsFor(area.width());
    const int gap = spacing();
    // Example: width 1100, gap 12 and 4 columns give (1100 - 36) / 4 = 266 pixels per column.
    const double columnWidth = (area.width() - gap * (columns - 1)) / double(columns);

    struct Placed
    {
        QLayoutItem *item;
        int column;
        int span;
    };
    QList<QList<Placed>> rows;
    // used starts full, so the first visible item opens a row.
    int used = columns;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        // Spans are capped to the columns there are: a span of 4 takes 2 at two columns.
        const int span = std::min(m_spans.at(i), columns);
        // At 4 columns, spans 2, 1, 2 place the first two in one row (3 used); the third would
        // need 5 and so starts a new row.
        if (used + span > columns) {
            rows.append(QList<Placed>());
            used = 0;
        }
        rows.last().append({item, used, span});
        used += span;
    }

    int y = area.top();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<Placed> &row = rows.at(r);
        // The width includes the gaps inside the span: span 2 at 266 with a gap of 12 gives 544.
        auto widthOf = [&](const Placed &p) { return int(columnWidth * p.span + gap * (p.span - 1)); };
        int height = 0;
        for (const Placed &p : row) {
            const int w = widthOf(p);
            const int h = p.item->hasHeightForWidth() ? p.item->heightForWidth(w) : p.item->sizeHint().height();
            // The row takes its tallest item, counting each item's minimum height too.
            height = std::max({height, h, p.item->minimumSize().height()});
        }
        if (out) {
            for (const Placed &p : row) {
                // For example, column 2 starts at 2 * (266 + 12) = 556 from the left edge.
                const int x = area.left() + int(p.column * (columnWidth + gap));
                out->append(QRect(x, y, widthOf(p), height));
            }
        }
        // A gap is added only between rows, not after the last one.
        y += height + (r + 1 < rows.size() ? gap : 0);
    }
    const QMargins m = contentsMargins();
    // The returned height includes the top and bottom margins, as heightForWidth needs.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace orvala
