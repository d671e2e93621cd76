#pragma once

#include "ui/inventory/producttaxeditor.h"

#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::inventory {

// "Tributações": the company's tax rules, 20 to a page, searched as typed;
// a row (or its edit icon) opens the rule's editor, "Nova Tributação" a new
// one; deleting asks first and spins the row's icon meanwhile.
class ProductTaxView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    ProductTaxView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }
    ProductTaxEditor *editor() const { return m_editor; }

    // Opens the editor of rule `id`, or of a new rule (null).
    void openEditor(const QJsonValue &id = QJsonValue());

private:
    void save();
    void remove(const QJsonObject &row);

    CommandCatalogue &m_catalogue;
    ToastHost *m_toasts = nullptr;
    PagedList *m_list = nullptr;
    QPointer<ProductTaxEditor> m_editor;
    QSet<QString> m_deleting;
};

} // namespace orvala::inventory
