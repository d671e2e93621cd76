#pragma once

#include "ui/inventory/producteditor.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

// "Produtos": the catalogue page by page, searched by name, barcode or
// internal code, active products or all; the editor over it; deactivation.
class ProductsView : public QWidget
{
    Q_OBJECT
public:
    ProductsView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    ProductEditor *editor() const { return m_editor; }
    // Opens the editor for product `cod` (0: a new product).
    void openEditor(qint64 cod);
    // Deactivates `row`'s product (after its question, as the row's icon does).
    void deactivate(const QJsonObject &row);
    bool isDeactivating(qint64 cod) const { return m_deactivating.contains(cod); }

private:
    CommandCatalogue &m_catalogue;
    QPointer<ToastHost> m_toasts;
    PagedList *m_list = nullptr;
    QPointer<ProductEditor> m_editor;
    QSet<qint64> m_deactivating;
};

} // namespace orvala::inventory
