/*
 * Lists suppliers in a PagedList. fornecedorListar fetches pages of kPageSize rows by limit and
 * offset, the rows are read under "items", and the tabs filter by "tipo" J or F. Several columns
 * take their text from the suppliertexts helpers, so the type badge, shown name, document and city
 * are derived from the row rather than read from a single field. Expanding a row builds a
 * SupplierDetailPanel from that row and the catalogue.
 */
#include "ui/purchasing/suppliersview.h"

#include "ui/purchasing/supplierdetailpanel.h"
#include "ui/purchasing/suppliertexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::purchasing {

SuppliersView::SuppliersView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("suppliersView"));

    ListSpec spec;
    spec.title = QStringLiteral("Fornecedores");
    spec.noneText = QStringLiteral("Nenhum fornecedor");
    spec.emptyText = QStringLiteral("Nenhum fornecedor encontrado");
    spec.errorFallback = QStringLiteral("Erro");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.fornecedorListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.pageSize = kPageSize;
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.tabs = {
        {QString(), QStringLiteral("Todos"), {}},
        {QStringLiteral("J"), QStringLiteral("Pessoa Jurídica"), {{QStringLiteral("tipo"), QStringLiteral("J")}}},
        {QStringLiteral("F"), QStringLiteral("Pessoa Física"), {{QStringLiteral("tipo"), QStringLiteral("F")}}}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Nome, CNPJ/CPF, e-mail… (Enter)");
    spec.exportName = QStringLiteral("fornecedores");
    spec.placeholderRows = 6;

    // Being static, the two-entry table is built once, and the tone lambda can use it without
    // capturing anything. PJ gets the Info tone and PF gets Warning.
    static const CodeTable kinds({{QStringLiteral("PJ"), QStringLiteral("PJ"), Tone::Info},
                                  {QStringLiteral("PF"), QStringLiteral("PF"), Tone::Warning}});
    JsonColumn kind = col::computed(QStringLiteral("Tipo"), QStringLiteral("stafisjrd"), &supplier::kindBadge);
    kind.kind = ColumnKind::Badge;
    kind.alignment = Qt::AlignCenter;
    kind.tone = [](const QJsonObject &r) { return kinds.tone(supplier::kindBadge(r)); };
    JsonColumn name = col::name(QStringLiteral("Nome / Fantasia"), QStringLiteral("nome"));
    name.format = &supplier::shownName;
    // Sorting uses the same shownName text that is displayed, so the order matches what the user
    // reads rather than the raw "nome" field.
    name.sortKey = [](const QJsonObject &r) { return QJsonValue(supplier::shownName(r)); };
    name.bold = [](const QJsonObject &) { return true; };
    name.subtitle = &supplier::nameUnder;
    // A blank phone shows as a dash through orDash.
    JsonColumn phone = col::computed(QStringLiteral("Telefone"), QStringLiteral("fone"), [](const QJsonObject &r) {
        return json::orDash(json::text(r, "fone").trimmed());
    });
    spec.columns = {
        col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
        kind,
        name,
        col::document(QStringLiteral("CNPJ / CPF"), QStringLiteral("cgc"), &supplier::document),
        phone,
        col::computed(QStringLiteral("Cidade / UF"), QStringLiteral("nomemun"), &supplier::cityOf),
        col::name(QStringLiteral("E-mail"), QStringLiteral("email")),
    };
    // Right-aligns the first column in the list above, Cód.
    spec.columns[0].alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A new panel is built for each row that is asked for. The lambda captures this to reach
    // m_catalogue, so the panel uses this view's catalogue.
    spec.detail = [this](const QJsonObject &row) -> DetailPanel * { return new SupplierDetailPanel(m_catalogue, row); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("suppliersList"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // The first page is requested as soon as the view is built.
    m_list->reload();
}

} // namespace orvala::purchasing
