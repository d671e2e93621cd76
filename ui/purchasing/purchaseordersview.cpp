/*
 * Lists purchase orders through a PagedList built from a ListSpec. The spec names the
 * comprasListar command, the reply fields for the rows and the total, limit/offset paging of
 * kPageSize rows, four status tabs, a trimmed search run on each keystroke, a dataini/datafim date
 * range and the columns. The footer sums totvlrnota over the rows the model holds. Opening a row
 * passes its id to openPurchase, which closes any earlier dialog through its QPointer before
 * opening a new one. The list is loaded once, at the end of the constructor.
 */
#include "ui/purchasing/purchaseordersview.h"

#include "ui/purchasing/purchasedialog.h"
#include "ui/purchasing/purchasestatus.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::purchasing {

PurchaseOrdersView::PurchaseOrdersView(CommandCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("purchaseOrdersView"));

    ListSpec spec;
    spec.title = QStringLiteral("Pedidos de Compra");
    spec.noneText = QStringLiteral("Nenhum pedido");
    spec.emptyText = QStringLiteral("Nenhum pedido de compra encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    // The list calls this with the catalogue and the parameters it builds for the current page,
    // tab, search and dates.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.comprasListar(p); };
    spec.rowsField = QStringLiteral("compras");
    spec.totalField = QStringLiteral("total_registros");
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.limitField = QStringLiteral("limit"); // this command takes the English name
    spec.pageSize = kPageSize;
    auto status = [](const char *code) { return QJsonObject{{QStringLiteral("status"), QString::fromLatin1(code)}}; };
    spec.tabs = {{QString(), QStringLiteral("Todos"), {}},
                 {QStringLiteral("A"), QStringLiteral("Abertos"), status("A")},
                 {QStringLiteral("F"), QStringLiteral("Finalizados"), status("F")},
                 {QStringLiteral("C"), QStringLiteral("Cancelados"), status("C")}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("NF, fornecedor… (Enter)");
    spec.dateRange = true;
    spec.startField = QStringLiteral("dataini");
    spec.endField = QStringLiteral("datafim");
    spec.exportName = QStringLiteral("pedidos-de-compra");
    spec.placeholderRows = 6;
    spec.idField = QStringLiteral("id");

    JsonColumn id = col::code(QStringLiteral("ID"), QStringLiteral("id"));
    // The ID column puts "#" before the id, so an id of 57 is shown as "#57".
    id.format = [](const QJsonObject &r) -> QString { return QStringLiteral("#") + json::text(r, "id"); };
    id.alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.columns = {
        id,
        col::code(QStringLiteral("NF"), QStringLiteral("ndoc")),
        col::name(QStringLiteral("Fornecedor"), QStringLiteral("nome_fornecedor")),
        col::status(QStringLiteral("Status"), QStringLiteral("status"), purchaseStatuses()),
        col::date(QStringLiteral("Emissão"), QStringLiteral("dtaemissao")),
        col::date(QStringLiteral("Entrada"), QStringLiteral("dtaentrada")),
        col::count(QStringLiteral("Itens"), QStringLiteral("qtd_itens")),
        col::money(QStringLiteral("Total NF"), QStringLiteral("totvlrnota")),
    };
    // The footer covers only the rows held for the current page. For example, a page of 20 orders
    // reads "Total da página (20 pedidos)" next to the sum of their totvlrnota.
    spec.footer = [](const ListFooterContext &f) {
        return std::pair{QStringLiteral("Total da página (%1 pedidos)").arg(f.model.rowsHeld()),
                         fmt::money(f.model.sum(QStringLiteral("totvlrnota")))};
    };
    // The row's "id" value is passed on as it is and becomes the dialog's title and fetch key.
    spec.open = [this](const QJsonObject &row) { openPurchase(row.value(u"id")); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("purchasesList"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // The first fetch happens here, at construction.
    m_list->reload();
}

PurchaseDialog *PurchaseOrdersView::dialog() const
{
    return m_dialog.data();
}

void PurchaseOrdersView::openPurchase(const QJsonValue &id)
{
    // An earlier dialog that still exists is closed first. Because it was given WA_DeleteOnClose,
    // closing it also deletes it.
    if (m_dialog)
        m_dialog->close();
    m_dialog = new PurchaseDialog(m_catalogue, id, this);
    // With WA_DeleteOnClose the dialog is deleted once it is closed. The QPointer then reads null,
    // so dialog() returns nullptr.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

} // namespace orvala::purchasing
