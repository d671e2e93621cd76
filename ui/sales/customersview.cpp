/*
 * Builds the customer list: one PagedList set up for limit/offset paging of clienteListar, with
 * status and person-type tabs, search as the user types, dimmed inactive rows, a footer count, and
 * a CustomerDetailPanel for a chosen row. The constructor loads the first page itself.
 */
#include "ui/sales/customersview.h"

#include "ui/sales/customerdetailpanel.h"
#include "ui/sales/customertexts.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QVBoxLayout>

namespace orvala::sales {

// catalogue is kept by reference for the detail panels created later, so it must outlive the view.
CustomersView::CustomersView(CommandCatalogue &catalogue, ToastHost *, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("customersView"));

    ListSpec spec;
    spec.title = QStringLiteral("Clientes");
    spec.noneText = QStringLiteral("Nenhum cliente");
    spec.emptyText = QStringLiteral("Nenhum cliente encontrado");
    spec.errorFallback = QStringLiteral("Erro ao carregar clientes");
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.clienteListar(p); };
    spec.rowsField = QStringLiteral("items");
    spec.pageSize = kPageSize;
    spec.paging = ListSpec::Paging::LimitOffset;
    auto fields = [](const char *ativo, const char *tipo = nullptr) {
        QJsonObject o{{QStringLiteral("ativo"), QString::fromLatin1(ativo)}};
        if (tipo)
            o.insert(QStringLiteral("tipo"), QString::fromLatin1(tipo));
        return o;
    };
    spec.tabs = {{QStringLiteral("ativos"), QStringLiteral("Ativos"), fields("S")},
                 {QStringLiteral("inativos"), QStringLiteral("Inativos"), fields("N")},
                 {QStringLiteral("todos"), QStringLiteral("Todos"), fields("")},
                 {QStringLiteral("pf"), QStringLiteral("Pessoa Física"), fields("S", "F")},
                 {QStringLiteral("pj"), QStringLiteral("Pessoa Jurídica"), fields("S", "J")}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Nome, CPF, CNPJ, telefone, e-mail ou cidade… (Enter)");
    spec.exportName = QStringLiteral("clientes");

    static const CodeTable personTypes({{QStringLiteral("PJ"), QStringLiteral("PJ"), Tone::Info},
                                        {QStringLiteral("PF"), QStringLiteral("PF"), Tone::Warning}});
    // Any row that isLegalPerson rejects shows PF, so a customer with no type reads as a natural
    // person.
    JsonColumn type = col::computed(QStringLiteral("Tipo"), QStringLiteral("stafisjrd"), [](const QJsonObject &r) {
        return customer::isLegalPerson(r) ? QStringLiteral("PJ") : QStringLiteral("PF");
    });
    type.kind = ColumnKind::Badge;
    type.alignment = Qt::AlignCenter;
    type.sortable = false;
    type.tone = [](const QJsonObject &r) {
        return personTypes.tone(customer::isLegalPerson(r) ? QStringLiteral("PJ") : QStringLiteral("PF"));
    };
    JsonColumn city = col::computed(QStringLiteral("Cidade / UF"), QStringLiteral("nomemun"), &customer::cityOf);
    spec.columns = {
        col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
        type,
        col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
        col::document(QStringLiteral("CPF / CNPJ"), QStringLiteral("cgc"),
                      [](const QJsonObject &r) {
                          return customer::isLegalPerson(r) ? json::text(r, "cgc") : json::text(r, "cpf");
                      }),
        col::text(QStringLiteral("Telefone"), QStringLiteral("fone")),
        city,
        col::text(QStringLiteral("E-mail"), QStringLiteral("email")),
    };
    // These two lines pick columns by position, 0 being Cód. and 6 E-mail, so reordering the
    // columns above means updating them.
    spec.columns[0].alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.columns[6].sortable = false;
    // Only an explicit JSON false dims a row. A missing ativo, or any non-boolean value such as a
    // string, leaves the row normal.
    spec.dimmed = [](const QJsonObject &r) {
        const QJsonValue ativo = r.value(u"ativo");
        return ativo.isBool() && !ativo.toBool();
    };
    // n counts the rows on the current page: one gives "1 cliente nesta página", three give "3
    // clientes nesta página". The grand total is appended only when it exceeds kPageSize.
    spec.footer = [](const ListFooterContext &f) {
        const int n = f.model.rowsHeld();
        QString text = QStringLiteral("%1 cliente%2 nesta página").arg(n).arg(n == 1 ? "" : "s");
        if (f.total > kPageSize)
            text += QStringLiteral(" — %1 no total").arg(fmt::count(f.total));
        return std::pair{text, QString()};
    };
    // Each detail panel gets the clicked row, and its tabs fetch by that row's cod.
    spec.detail = [this](const QJsonObject &row) -> DetailPanel * { return new CustomerDetailPanel(m_catalogue, row); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("customersList"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // Loads the first page of the default tab as soon as the view exists.
    m_list->reload();
}

} // namespace orvala::sales
