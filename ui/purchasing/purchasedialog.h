#pragma once

#include "ui/shell/widgets/detaildialog.h"

#include <QJsonObject>

class QFrame;
class QLabel;

namespace orvala {
class DetailSection;
class JsonTableModel;
} // namespace orvala

namespace orvala::purchasing {

// One purchase: its invoice, supplier, the six invoice totals, the
// observation and the items with their own total. Loaded each time it
// opens.
class PurchaseDialog : public DetailDialog
{
    Q_OBJECT
public:
    PurchaseDialog(CommandCatalogue &catalogue, const QJsonValue &id, QWidget *parent = nullptr);

private:
    void fill(const QJsonObject &purchase);

    DetailSection *m_invoice = nullptr;
    DetailSection *m_supplier = nullptr;
    DetailSection *m_totals = nullptr;
    QFrame *m_note = nullptr;
    QLabel *m_noteText = nullptr;
    JsonTableModel *m_items = nullptr;
    QLabel *m_itemsTotal = nullptr;
};

} // namespace orvala::purchasing
