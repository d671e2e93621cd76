#include "ui/sales/customersview.h"

#include "ui/sales/customerdetailpanel.h"
#include "ui/sales/customertexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::sales {

CustomersView::CustomersView(CommandCatalogue &catalogue, ToastHost *, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("customersView"));

    PagedListOptions options;
    options.title = QStringLiteral("Clientes");
    options.noneText = QStringLiteral("Nenhum cliente");
    options.emptyText = QStringLiteral("Nenhum cliente encontrado");
    options.errorFallback = QStringLiteral("Erro ao carregar clientes");
    options.rowsField = QStringLiteral("items");
    options.pageSize = kPageSize;
    options.paging = PagedListOptions::Paging::LimitOffset;
    options.tabs = {{QStringLiteral("ativos"), QStringLiteral("Ativos")},
                    {QStringLiteral("inativos"), QStringLiteral("Inativos")},
                    {QStringLiteral("todos"), QStringLiteral("Todos")},
                    {QStringLiteral("pf"), QStringLiteral("Pessoa Física")},
                    {QStringLiteral("pj"), QStringLiteral("Pessoa Jurídica")}};
    options.search = PagedListOptions::Search::Trimmed;
    options.reloadOnKeystroke = true;
    options.searchPlaceholder = QStringLiteral("Nome, CPF, CNPJ, telefone, e-mail ou cidade… (Enter)");

    QList<JsonColumn> columns;
    columns.append(
        {QStringLiteral("Cód."), QStringLiteral("cod"), {}, true, {}, {}, Qt::AlignRight | Qt::AlignVCenter});
    columns.append(
        {QStringLiteral("Tipo"),
         QStringLiteral("stafisjrd"),
         [](const QJsonObject &r) { return customer::isLegalPerson(r) ? QStringLiteral("PJ") : QStringLiteral("PF"); },
         false,
         {},
         [](const QJsonObject &r) {
             return customer::isLegalPerson(r) ? QStringLiteral("indigo") : QStringLiteral("amber");
         }});
    columns.append({QStringLiteral("Nome"), QStringLiteral("nome"),
                    [](const QJsonObject &r) { return json::textOrDash(r, "nome"); }, true});
    columns.append({QStringLiteral("CPF / CNPJ"), QStringLiteral("cgc"), &customer::documentOf, true});
    columns.append({QStringLiteral("Telefone"), QStringLiteral("fone"),
                    [](const QJsonObject &r) { return json::textOrDash(r, "fone"); }, true});
    columns.append({QStringLiteral("Cidade / UF"), QStringLiteral("nomemun"), &customer::cityOf, true});
    columns.append({QStringLiteral("E-mail"), QStringLiteral("email"),
                    [](const QJsonObject &r) { return json::textOrDash(r, "email"); }});

    m_list = new PagedList(
        options, columns, [this](const QJsonObject &p) { return m_catalogue.clienteListar(p); }, this);
    m_list->setObjectName(QStringLiteral("customersList"));
    m_list->model()->setDimmed([](const QJsonObject &r) {
        const QJsonValue ativo = r.value(u"ativo");
        return ativo.isBool() && !ativo.toBool();
    });
    m_list->setFilterFields([this](QJsonObject &params) {
        const QString tab = m_list->currentTab();
        const QString ativo =
            tab == u"inativos" ? QStringLiteral("N") : (tab == u"todos" ? QString() : QStringLiteral("S"));
        params.insert(QStringLiteral("ativo"), ativo);
        if (tab == u"pf")
            params.insert(QStringLiteral("tipo"), QStringLiteral("F"));
        else if (tab == u"pj")
            params.insert(QStringLiteral("tipo"), QStringLiteral("J"));
    });
    m_list->setFooter([](const JsonTableModel &model, int total) {
        const int n = model.rowsHeld();
        QString text = QStringLiteral("%1 cliente%2 nesta página").arg(n).arg(n == 1 ? "" : "s");
        if (total > kPageSize)
            text += QStringLiteral(" — %1 no total").arg(fmt::count(total));
        return std::pair{text, QString()};
    });
    m_list->setDetail(
        [this](const QJsonObject &row) -> DetailPanel * { return new CustomerDetailPanel(m_catalogue, row); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    m_list->reload();
}

} // namespace orvala::sales
