#pragma once

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
class ToastHost;
} // namespace orvala

namespace orvala::sales {

// "Clientes": the company's customers page by page, by situation or person
// type and search; a clicked customer opens its detail panel below it.
class CustomersView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    CustomersView(CommandCatalogue &catalogue, ToastHost *toasts, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }

private:
    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
};

} // namespace orvala::sales
