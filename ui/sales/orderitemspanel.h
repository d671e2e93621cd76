#pragma once

#include "ui/shell/widgets/rowtablepanel.h"

#include <QJsonValue>

class QLabel;
class QPushButton;

namespace orvala::sales {

// The items of one sales order, under its row, with their total.
class OrderItemsPanel : public RowTablePanel
{
    Q_OBJECT
public:
    OrderItemsPanel(CommandCatalogue &catalogue, const QJsonValue &codvnd, QWidget *parent = nullptr);

    JsonTableModel *items() const { return model(); }

protected:
    void rowsShown(const QJsonArray &rows) override;

private:
    QLabel *m_total = nullptr;
    QPushButton *m_edit = nullptr;
};

} // namespace orvala::sales
