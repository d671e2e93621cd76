/*
 * Lists sales orders page by page. The constructor describes the list in a ListSpec: the fetch
 * command, paging, status tabs, search, date range, columns, page footer and per-row detail panel.
 * It then hands the spec to a PagedList and asks for the first load. The status CodeTable decodes
 * the "stavnd" column.
 */
#include "ui/sales/salesordersview.h"

#include "ui/sales/orderitemspanel.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::sales {

// The table is static and built on the first call. Codes match by first letter, and both C and D
// show in Danger.
const CodeTable &SalesOrdersView::statuses()
{
    static const CodeTable table(
        {
            {QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Info},
            {QStringLiteral("O"), QStringLiteral("Orçamento"), Tone::Warning},
            {QStringLiteral("F"), QStringLiteral("Finalizado"), Tone::Success},
            {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Danger},
            {QStringLiteral("D"), QStringLiteral("Devolvido"), Tone::Danger},
            {QStringLiteral("L"), QStringLiteral("Lixeira"), Tone::Muted},
        },
        CodeTable::Match::FirstLetter);
    return table;
}

SalesOrdersView::SalesOrdersView(CommandCatalogue &catalogue, ToastHost *, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("salesOrdersView"));

    ListSpec spec;
    spec.title = QStringLiteral("Pedidos de Venda");
    spec.noneText = QStringLiteral("Nenhum pedido");
    spec.emptyText = QStringLiteral("Nenhum pedido encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar pedidos");
    // PagedList calls this with the tab's, search's and dates' parameters merged. The rows are
    // read from the reply's "vendas" field.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.pdvListarVendas(p); };
    spec.rowsField = QStringLiteral("vendas");
    spec.pageSize = kPageSize;
    spec.paging = ListSpec::Paging::LimitOffset;
    // status("F") gives {"status":"F"}, which is merged into the request when that tab is active.
    auto status = [](const char *code) { return QJsonObject{{QStringLiteral("status"), QString::fromLatin1(code)}}; };
    spec.tabs = {{QString(), QStringLiteral("Todos"), {}},
                 {QStringLiteral("A"), QStringLiteral("Abertos"), status("A")},
                 {QStringLiteral("O"), QStringLiteral("Orçamentos"), status("O")},
                 {QStringLiteral("F"), QStringLiteral("Finalizados"), status("F")},
                 {QStringLiteral("C"), QStringLiteral("Cancelados"), status("C")},
                 {QStringLiteral("L"), QStringLiteral("Lixeira"), status("L")}};
    spec.search = ListSpec::Search::AsTyped;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholderFor = [](const QString &tab) {
        return tab.isEmpty() ? QStringLiteral("Busca em todos os status (Enter)…")
                             : QStringLiteral("Cliente, nº pedido ou obs…");
    };
    // "Todos" searches every status over every date.
    spec.dateRange = true;
    spec.datesStartToday = true;
    spec.datesShownFor = [](const QString &tab) { return !tab.isEmpty(); };
    spec.exportName = QStringLiteral("pedidos-de-venda");

    spec.columns = {
        col::code(QStringLiteral("Nº"), QStringLiteral("cod")),
        col::status(QStringLiteral("Status"), QStringLiteral("stavnd"), statuses()),
        col::date(QStringLiteral("Data"), QStringLiteral("data_pedido")),
        col::name(QStringLiteral("Cliente"), QStringLiteral("nomecli")),
        col::name(QStringLiteral("Vendedor"), QStringLiteral("nomevend")),
        col::count(QStringLiteral("Itens"), QStringLiteral("qtditns")),
        col::money(QStringLiteral("Valor Líq."), QStringLiteral("vlrtotliq")),
        col::date(QStringLiteral("Fechamento"), QStringLiteral("dtafch")),
    };
    // These settings address columns by position (0 Nº, 1 Status, 7 Fechamento), so reordering the
    // column list above means updating these indexes.
    spec.columns[0].alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.columns[1].sortable = false;
    spec.columns[7].sortable = false;
    spec.footer = [](const ListFooterContext &f) {
        // The footer covers only the rows held on the current page. Three rows give "Total desta
        // página (3 pedidos)" next to the sum of their vlrtotliq.
        const int n = f.model.rowsHeld();
        return std::pair{QStringLiteral("Total desta página (%1 pedido%2)").arg(n).arg(n == 1 ? "" : "s"),
                         fmt::money(f.model.sum(QStringLiteral("vlrtotliq")))};
    };
    // The detail lambda captures this to reach m_catalogue. The panel receives the row's "cod" as
    // a raw JSON value.
    spec.detail = [this](const QJsonObject &row) -> DetailPanel * {
        return new OrderItemsPanel(m_catalogue, row.value(u"cod"));
    };

    // The spec is moved into the list, which becomes a child of this view.
    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("ordersList"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // The first page is fetched right away, so the view is never shown without a request already
    // under way.
    m_list->reload();
}

} // namespace orvala::sales
