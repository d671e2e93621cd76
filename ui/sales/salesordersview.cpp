#include "ui/sales/salesordersview.h"

#include "ui/sales/orderitemspanel.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::sales {

QString SalesOrdersView::statusLabel(const QString &stavnd)
{
    const QString letter = stavnd.left(1).toUpper();
    if (letter == u"A")
        return QStringLiteral("Aberto");
    if (letter == u"O")
        return QStringLiteral("Orçamento");
    if (letter == u"F")
        return QStringLiteral("Finalizado");
    if (letter == u"C")
        return QStringLiteral("Cancelado");
    if (letter == u"L")
        return QStringLiteral("Lixeira");
    return stavnd;
}

QString SalesOrdersView::statusColour(const QString &stavnd)
{
    const QString letter = stavnd.left(1).toUpper();
    if (letter == u"A")
        return QStringLiteral("sky");
    if (letter == u"O")
        return QStringLiteral("amber");
    if (letter == u"F")
        return QStringLiteral("green");
    if (letter == u"L")
        return QStringLiteral("rose");
    return QStringLiteral("gray");
}

SalesOrdersView::SalesOrdersView(CommandCatalogue &catalogue, ToastHost *, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("salesOrdersView"));

    PagedListOptions options;
    options.title = QStringLiteral("Pedidos de Venda");
    options.noneText = QStringLiteral("Nenhum pedido");
    options.emptyText = QStringLiteral("Nenhum pedido encontrado");
    options.errorFallback = QStringLiteral("Erro ao carregar pedidos");
    options.rowsField = QStringLiteral("vendas");
    options.pageSize = kPageSize;
    options.paging = PagedListOptions::Paging::LimitOffset;
    options.tabs = {{QString(), QStringLiteral("Todos")},
                    {QStringLiteral("A"), QStringLiteral("Abertos")},
                    {QStringLiteral("O"), QStringLiteral("Orçamentos")},
                    {QStringLiteral("F"), QStringLiteral("Finalizados")},
                    {QStringLiteral("C"), QStringLiteral("Cancelados")},
                    {QStringLiteral("L"), QStringLiteral("Lixeira")}};
    options.search = PagedListOptions::Search::AsTyped;
    options.reloadOnKeystroke = true;
    options.dateRange = true;
    options.datesStartToday = true;

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<JsonColumn> columns;
    columns.append({QStringLiteral("Nº"), QStringLiteral("cod"), {}, true, {}, {}, right});
    columns.append({QStringLiteral("Status"),
                    QStringLiteral("stavnd"),
                    [](const QJsonObject &r) { return statusLabel(json::text(r, "stavnd")); },
                    false,
                    {},
                    [](const QJsonObject &r) { return statusColour(json::text(r, "stavnd")); }});
    columns.append({QStringLiteral("Data"), QStringLiteral("data_pedido"),
                    [](const QJsonObject &r) { return fmt::date(json::text(r, "data_pedido")); }, true});
    columns.append({QStringLiteral("Cliente"), QStringLiteral("nomecli"),
                    [](const QJsonObject &r) { return json::orDash(json::text(r, "nomecli")); }, true});
    columns.append({QStringLiteral("Vendedor"), QStringLiteral("nomevend"),
                    [](const QJsonObject &r) { return json::orDash(json::text(r, "nomevend")); }, true});
    columns.append({QStringLiteral("Itens"),
                    QStringLiteral("qtditns"),
                    [](const QJsonObject &r) { return fmt::count(fmt::number(r.value(u"qtditns"))); },
                    true,
                    {},
                    {},
                    right});
    columns.append({QStringLiteral("Valor Líq."),
                    QStringLiteral("vlrtotliq"),
                    [](const QJsonObject &r) { return fmt::money(fmt::number(r.value(u"vlrtotliq"))); },
                    true,
                    {},
                    {},
                    right});
    columns.append({QStringLiteral("Fechamento"), QStringLiteral("dtafch"),
                    [](const QJsonObject &r) { return fmt::date(json::text(r, "dtafch")); }});

    m_list = new PagedList(
        options, columns, [this](const QJsonObject &p) { return m_catalogue.pdvListarVendas(p); }, this);
    m_list->setObjectName(QStringLiteral("ordersList"));
    m_list->setSearchPlaceholder([](const QString &tab) {
        return tab.isEmpty() ? QStringLiteral("Busca em todos os status (Enter)…")
                             : QStringLiteral("Cliente, nº pedido ou obs…");
    });
    m_list->setDatesShown([](const QString &tab) { return !tab.isEmpty(); });
    m_list->setFilterFields([this](QJsonObject &params) {
        const QString status = m_list->currentTab();
        if (status.isEmpty())
            return; // "Todos": no status and no dates, whatever the fields hold
        params.insert(QStringLiteral("status"), status);
        params.insert(QStringLiteral("dtainicio"), m_list->startIso());
        params.insert(QStringLiteral("dtafim"), m_list->endIso());
    });
    m_list->setFooter([](const JsonTableModel &model, int) {
        const int n = model.rowsHeld();
        return std::pair{QStringLiteral("Total desta página (%1 pedido%2)").arg(n).arg(n == 1 ? "" : "s"),
                         fmt::money(model.sum(QStringLiteral("vlrtotliq")))};
    });
    m_list->setDetail([this](const QJsonObject &row) -> DetailPanel * {
        return new OrderItemsPanel(m_catalogue, row.value(u"cod"));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    m_list->reload();
}

} // namespace orvala::sales
