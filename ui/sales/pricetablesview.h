#pragma once

#include <QWidget>

namespace orvala {
class CommandCatalogue;
class PagedList;
} // namespace orvala

namespace orvala::sales {

// "Tabela de Preços": the company's price tables with their maximum
// discount, default adjustment and product count; a clicked table shows its
// adjustment rules below it. The view changes nothing.
class PriceTablesView : public QWidget
{
    Q_OBJECT
public:
    explicit PriceTablesView(CommandCatalogue &catalogue, QWidget *parent = nullptr);

    PagedList *list() const { return m_list; }

private:
    PagedList *m_list = nullptr;
};

} // namespace orvala::sales
