#pragma once

// The print preview of the labels on a white panel: the sheet laid out
// across the panel's width, as tall as its rows, painting only the labels
// in view (a hundred copies of a hundred products stay quick).

#include "ui/inventory/labelsheet.h"

#include <QWidget>

namespace orvala::inventory {

class LabelPreview : public QWidget
{
    Q_OBJECT
public:
    explicit LabelPreview(QWidget *parent = nullptr);

    void setSheet(LabelSheet sheet);
    const LabelSheet &sheet() const { return m_sheet; }
    const LabelSheet::Layout &currentLayout() const { return m_layout; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    LabelSheet m_sheet;
    LabelSheet::Layout m_layout;
    int m_layoutWidth = -1;
};

} // namespace orvala::inventory
