/*
 * Shows the company's issued NF-e as a paged list, using a PagedList configured by one ListSpec.
 * The constructor declares the tabs, a date range hidden on "hoje", the columns, a grand total
 * from the server and a total for the current page. requestFields replaces the whole request with
 * nfe::request, recovering the page number from the offset the list computed. A clicked row builds
 * its details panel from that same row. The first page loads at construction.
 */
#include "ui/sales/issuednfeview.h"

#include "ui/sales/issuednfetexts.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listspec.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

// A value longer than 10 characters is taken to carry a time and goes through fmt::dateTime; a
// date of 10 characters or fewer goes through fmt::date.
QString dateOrDash(const QJsonObject &row, const char *field)
{
    const QString d = json::text(row, field);
    if (d.isEmpty())
        return QStringLiteral("—");
    return d.size() > 10 ? fmt::dateTime(d) : fmt::date(d);
}

} // namespace

DetailPanel *IssuedNfeView::details(const QJsonObject &row)
{
    auto *panel = new DetailPanel;
    panel->setObjectName(QStringLiteral("nfeDetail"));
    auto *layout = new QVBoxLayout(panel);
    // Values are passed as the row holds them, except the document, the two dates and the e-mail
    // count; missing fields reach the section as empty strings.
    auto *grid = new DetailSection(QString(), 4, panel);
    grid->setObjectName(QStringLiteral("nfeFields"));
    grid->setPairs({
        {QStringLiteral("Chave NF-e"), json::text(row, "idnfe")},
        {QStringLiteral("Protocolo"), json::text(row, "nprot")},
        {QStringLiteral("Nat. Operação"), json::text(row, "natop")},
        {QStringLiteral("CFOP"), json::text(row, "cfop")},
        {QStringLiteral("CNPJ/CPF Cliente"), fmt::document(json::text(row, "cli_cnpjcpf"))},
        {QStringLiteral("UF"), json::text(row, "cli_uf")},
        {QStringLiteral("Data Saída/Ent."), dateOrDash(row, "dsaient")},
        {QStringLiteral("Data Autorização"), dateOrDash(row, "dtaaut")},
        {QStringLiteral("Cód. Status"), json::text(row, "cstat")},
        {QStringLiteral("Msg. Status"), json::text(row, "msnstat")},
        {QStringLiteral("E-mail enviado"), nfe::emailed(row.value(u"emailsend"))},
        {QStringLiteral("Obs."), json::text(row, "obs")},
    });
    layout->addWidget(grid);
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> soon[] = {{"📄 DANFE", "nfeDanfe"},
                                                          {"✉️ Enviar e-mail", "nfeEmail"}};
    for (const auto &[text, name] : soon) {
        auto *button = new QPushButton(QString::fromUtf8(text), panel);
        button->setObjectName(QLatin1StringView(name));
        button->setEnabled(false);
        button->setToolTip(QStringLiteral("Em breve"));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return panel;
}

IssuedNfeView::IssuedNfeView(CommandCatalogue &catalogue, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("issuedNfeView"));

    ListSpec spec;
    spec.title = QStringLiteral("Notas Fiscais Eletrônicas");
    spec.noneText = QStringLiteral("Nenhuma NF-e");
    spec.emptyText = QStringLiteral("Nenhuma NF-e encontrada");
    spec.errorFallback = QStringLiteral("Erro ao carregar NF-e");
    // The answer carries its rows in nfes and the match count in total_registros, and pages are
    // requested by limit and offset.
    spec.fetch = [](CommandCatalogue &c, const QJsonObject &p) { return c.nfecnsListar(p); };
    spec.rowsField = QStringLiteral("nfes");
    spec.totalField = QStringLiteral("total_registros");
    spec.idField = QStringLiteral("id");
    spec.paging = ListSpec::Paging::LimitOffset;
    spec.pageSize = nfe::kPageSize;
    spec.tabs = {{QStringLiteral("hoje"), QStringLiteral("Hoje"), {}},
                 {QStringLiteral("periodo"), QStringLiteral("Período"), {}},
                 {QStringLiteral("autorizadas"), QStringLiteral("Autorizadas"), {}},
                 {QStringLiteral("canceladas"), QStringLiteral("Canceladas"), {}},
                 {QStringLiteral("lixeira"), QStringLiteral("Lixeira"), {}}};
    spec.search = ListSpec::Search::Trimmed;
    spec.searchOnKeystroke = true;
    spec.searchPlaceholder = QStringLiteral("Nº NF, cliente, CNPJ, chave… (Enter)");
    spec.dateRange = true;
    // Dates start at today and are shown on every tab but "hoje", where nfe::request does not send
    // them.
    spec.datesStartToday = true;
    spec.startField = QStringLiteral("data1");
    spec.endField = QStringLiteral("data2");
    spec.datesShownFor = [](const QString &tab) { return tab != u"hoje"; };
    // The request follows its own rules (one function), whatever the list
    // put in it.
    spec.requestFields = [](QJsonObject &params, const PagedList &list) {
        // pageSize above is nfe::kPageSize, so offset 150 becomes page 3 and nfe::request turns it
        // back into offset 150. Using a different page size on either side would make those two
        // values disagree.
        params = nfe::request(list.currentTab(), list.searchText(), list.startIso(), list.endIso(),
                              static_cast<int>(params.value(u"offset").toInt() / nfe::kPageSize), fmt::todayIso());
    };
    spec.exportName = QStringLiteral("nfe-emitidas");

    // The text and the tone of this column both derive from tpamb, so a note reading "Prod" is
    // always shown with the Info tone.
    JsonColumn environment = col::computed(
        QStringLiteral("Amb."), QStringLiteral("tpamb"),
        [](const QJsonObject &r) { return nfe::environment(r.value(u"tpamb")); }, ColumnKind::Badge);
    environment.tone = [](const QJsonObject &r) { return nfe::environmentTone(r.value(u"tpamb")); };
    JsonColumn situation = col::computed(
        QStringLiteral("Situação"), QStringLiteral("situacao"),
        [](const QJsonObject &r) { return json::textOrDash(r, "situacao"); }, ColumnKind::Badge);
    situation.tone = [](const QJsonObject &r) { return nfe::situationTone(json::text(r, "situacao")); };
    situation.sortable = true;
    JsonColumn issued = col::computed(
        QStringLiteral("Emissão"), QStringLiteral("demi"), [](const QJsonObject &r) { return dateOrDash(r, "demi"); },
        ColumnKind::DateTime);
    issued.sortable = true;
    JsonColumn serie = col::code(QStringLiteral("Sér."), QStringLiteral("serie"));
    serie.sortable = false;
    JsonColumn protocol = col::computed(
        QStringLiteral("Protocolo"), QStringLiteral("nprot"),
        [](const QJsonObject &r) { return nfe::protocol(json::text(r, "nprot")); }, ColumnKind::Code);
    JsonColumn customer = col::name(QStringLiteral("Cliente"), QStringLiteral("cli_nome"));
    customer.format = [](const QJsonObject &r) { return json::textOrDash(r, "cli_nome"); };
    // The indexed settings below depend on this order: 0 is Nº NF, 2 is Amb., 4 is Cliente, 6 is
    // Protocolo and 7 is Valor. Reordering this list moves those settings onto other columns.
    spec.columns = {
        col::code(QStringLiteral("Nº NF"), QStringLiteral("nnf")),
        serie,
        environment,
        situation,
        customer,
        issued,
        protocol,
        col::money(QStringLiteral("Valor"), QStringLiteral("vl_doc")),
    };
    spec.columns[0].alignment = Qt::AlignRight | Qt::AlignVCenter;
    spec.columns[0].sortable = true;
    spec.columns[2].sortable = false;
    spec.columns[4].sortable = true;
    spec.columns[6].sortable = false;
    spec.columns[7].sortable = true;
    spec.headerTotals = [](const QJsonObject &data) {
        QList<std::pair<QString, Tone>> totals;
        // vl_total is the server's total over every match, not only the page, and it is shown only
        // when positive.
        const double total = fmt::number(data.value(u"vl_total"));
        if (total > 0)
            totals.append({QStringLiteral("Total geral: %1").arg(fmt::money(total)), Tone::Info});
        return totals;
    };
    spec.footer = [](const ListFooterContext &f) {
        const int n = f.model.rowsHeld();
        // One row gives "1 nota", any other count the plural. The amount is vl_doc summed over the
        // rows the model holds, which is this page only.
        return std::pair{QStringLiteral("Total desta página (%1 nota%2)").arg(n).arg(n == 1 ? "" : "s"),
                         fmt::money(f.model.sum(QStringLiteral("vl_doc")))};
    };
    spec.detail = [](const QJsonObject &row) { return details(row); };

    m_list = new PagedList(catalogue, std::move(spec), this);
    m_list->setObjectName(QStringLiteral("nfeList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_list);
    // Loads the first page at once, with both dates at today.
    m_list->reload();
}

} // namespace orvala::sales
