#pragma once

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
} // namespace orvala

namespace orvala::purchasing {

// "Fornecedores": the company's suppliers page by page, by legal kind and
// search; a clicked supplier unfolds its detail panel below it.
class SuppliersView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit SuppliersView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }

private:
    CommandCatalogue &m_catalogue;
    PagedList *m_list = nullptr;
};

} // namespace orvala::purchasing
