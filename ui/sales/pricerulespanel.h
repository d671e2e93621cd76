#pragma once

#include "ui/shell/widgets/detailpanel.h"

#include <QJsonValue>

class QLabel;
class QTableView;

namespace orvala {
class JsonTableModel;
}

namespace orvala::sales {

// The adjustment rules of one price table, under its row: per payment form
// and term, the operation, its value, the maximum discount and the special
// calculation mark.
class PriceRulesPanel : public DetailPanel
{
    Q_OBJECT
public:
    PriceRulesPanel(CommandCatalogue &catalogue, const QJsonValue &cod, QWidget *parent = nullptr);

    JsonTableModel *rules() const { return m_model; }
    QTableView *table() const { return m_table; }
    // The loading, error or no-rules text (empty while the rules show).
    QString statusText() const;

private:
    void show(const Result<QJsonValue> &result);

    JsonTableModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_table = nullptr;
};

} // namespace orvala::sales
