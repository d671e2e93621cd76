#pragma once

#include "ui/shell/widgets/codetable.h"

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Pedidos de Venda": the company's sales orders page by page, by status,
// date range and search; a clicked order shows its items below it.
class SalesOrdersView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    SalesOrdersView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }

    // The order statuses (matched by their first letter, upper case).
    static const CodeTable &statuses();
    static QString statusLabel(const QString &stavnd) { return statuses().label(stavnd); }

private:
    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
};

} // namespace orvala::sales
