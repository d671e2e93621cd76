/*
 * Builds the price-table list as a PagedList driven by a ListSpec. The spec's fetch calls
 * tbprcListar with the search text, takes every row from "items" as a single unpaged page, and
 * defines seven columns ending in a chevron. A clicked row gets a new PriceRulesPanel for its cod
 * as its detail. The constructor reloads the list at once, so the rows are requested as soon as
 * the view is built, not when it is first shown.
 */
#include "ui/sales/pricetablesview.h"

#include "ui/sales/pricerulespanel.h"
#include "ui/sales/pricetabletexts.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listspec.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::sales {

PriceTablesView::PriceTablesView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("priceTablesView"));

    ListSpec spec;
    spec.title = QStringLiteral("Tabelas de Preço");
    spec.noneText = QStringLiteral("Nenhuma tabela");
    spec.emptyText = QStringLiteral("Nenhuma tabela de preço encontrada");
    spec.errorFallback = QStringLiteral("Erro ao carregar");
    // The search text reaches the fetch under "busca"; with Search::Trimmed and searchOnKeystroke
    // off, it is sent trimmed and only when Enter is pressed. A missing key passes an empty
    // string.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.tbprcListar(p.value(u"busca").toString()); };
    spec.rowsField = QStringLiteral("items");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = false;
    spec.searchPlaceholder = QStringLiteral("Buscar tabela de preço… (Enter)");
    // A total of 0 reads "Nenhuma tabela", the same as noneText; 12 reads "12 tabela(s)", with the
    // count formatted by fmt::count.
    spec.summary = [](int total) {
        return total > 0 ? QStringLiteral("%1 tabela(s)").arg(fmt::count(total)) : QStringLiteral("Nenhuma tabela");
    };
    spec.placeholderRows = 5;
    spec.exportName = QStringLiteral("tabelas-de-preco");

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    JsonColumn code = col::code(QStringLiteral("Cód."), QStringLiteral("cod"));
    code.sortable = true;
    JsonColumn name = col::name(QStringLiteral("Nome"), QStringLiteral("nome"));
    name.sortable = true;
    // prices::discount turns 0 or less into "—"; 10 becomes a two-decimal percentage.
    JsonColumn discount = col::computed(
        QStringLiteral("Dsc. Máx."), QStringLiteral("dscmax"),
        [](const QJsonObject &r) { return prices::discount(r.value(u"dscmax")); }, ColumnKind::Percentage);
    discount.alignment = right;
    discount.sortable = true;
    // The cell reads updvlr, tipvlr and tipfnc from the whole row, so it is declared on updvlr but
    // draws on three fields.
    JsonColumn adjustment = col::computed(QStringLiteral("Ajuste Padrão"), QStringLiteral("updvlr"),
                                          [](const QJsonObject &r) { return prices::defaultAdjustment(r); });
    adjustment.tone = [](const QJsonObject &r) { return prices::defaultAdjustmentTone(r); };
    adjustment.alignment = right;
    adjustment.sortable = false;
    JsonColumn products = col::computed(
        QStringLiteral("Produtos"), QStringLiteral("qtd_produtos"),
        [](const QJsonObject &r) -> QString { return fmt::count(fmt::number(r.value(u"qtd_produtos"))); },
        ColumnKind::Count);
    products.alignment = Qt::AlignLeft | Qt::AlignVCenter; // after its package mark
    products.icon = QStringLiteral("package");
    products.sortable = true;
    JsonColumn weight =
        col::computed(QStringLiteral("Calc. Peso"), QStringLiteral("calcpeso"), [](const QJsonObject &r) -> QString {
            // Only a JSON boolean true shows the check mark.
            return r.value(u"calcpeso").toBool() ? QStringLiteral("✓") : QStringLiteral("—");
        });
    weight.alignment = Qt::AlignCenter;
    weight.sortable = false;
    spec.columns = {code, name, discount, adjustment, products, weight, col::chevron()};

    // Captures the catalogue by reference, so it must outlive the list and every rules panel the
    // list creates; each expansion builds a fresh panel that loads its own rules.
    spec.detail = [&catalogue](const QJsonObject &row) { return new PriceRulesPanel(catalogue, row.value(u"cod")); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("priceTablesList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // Loads at construction rather than on first show.
    m_list->reload();
}

} // namespace orvala::sales
