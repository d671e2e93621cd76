#pragma once

#include <QPointer>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
} // namespace orvala

namespace orvala::purchasing {

class PurchaseDialog;

// "Pedidos de Compra": the company's purchases page by page, by status,
// issue dates and search, with the page's total; a clicked purchase opens
// its detail dialog.
class PurchaseOrdersView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit PurchaseOrdersView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    // The dialog open now (none: nullptr).
    PurchaseDialog *dialog() const;

private:
    void openPurchase(const QJsonValue &id);

    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
    QPointer<PurchaseDialog> m_dialog;
};

} // namespace orvala::purchasing
