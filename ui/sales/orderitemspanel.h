#pragma once

#include "ui/shell/widgets/detailpanel.h"

#include <QJsonValue>

class QLabel;
class QPushButton;
class QTableView;

namespace orvala {
class JsonTableModel;
}

namespace orvala::sales {

// The items of one sales order, under its row.
class OrderItemsPanel : public DetailPanel
{
    Q_OBJECT
public:
    OrderItemsPanel(CommandCatalogue &catalogue, const QJsonValue &codvnd, QWidget *parent = nullptr);

    JsonTableModel *items() const { return m_model; }
    QString statusText() const;

private:
    void show(const Result<QJsonValue> &result);

    JsonTableModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_edit = nullptr;
};

} // namespace orvala::sales
