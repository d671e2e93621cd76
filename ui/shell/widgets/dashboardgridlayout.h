#pragma once

// The grid of a dashboard: cards and panels in reading order, each spanning
// a number of columns out of four, that reflows to two columns and then to
// one as the window narrows (a span never exceeds the columns there are).
// An item that does not fit in what is left of a row starts the next row;
// the items of a row share its height.

#include <QLayout>
#include <QList>

namespace orvala {

class DashboardGridLayout : public QLayout
{
    Q_OBJECT
public:
    // Widths (in pixels of the laid-out area) from which four and two
    // columns are used.
    static constexpr int kFourColumnsFrom = 1040;
    static constexpr int kTwoColumnsFrom = 560;

    explicit DashboardGridLayout(QWidget *parent = nullptr);
    ~DashboardGridLayout() override;

    // Adds `widget` spanning `span` of four columns (1 to 4).
    void addWidget(QWidget *widget, int span);
    int spanOf(int index) const { return m_spans.value(index, 1); }

    // The columns used at `width`.
    static int columnsFor(int width);
    // Each item's rectangle when laid out in `rect` (hidden items are left out).
    QList<QRect> arrange(const QRect &rect) const;
    int columns() const { return columnsFor(geometry().width()); }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;

private:
    int place(const QRect &rect, QList<QRect> *out) const;

    QList<QLayoutItem *> m_items;
    QList<int> m_spans;
};

} // namespace orvala
