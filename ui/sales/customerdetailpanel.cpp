/*
 * Fills the customer detail panel's five tabs. The constructor hands LazyTabs one entry per tab,
 * each with a key, a title, an optional fetch, the answer field holding the rows, an error text
 * and a fill callback. The fill functions then build each page's content from those rows, or from
 * the customer row itself for the information tab. Each fill function finds its page and layout
 * through the Tab enum, so the entries must stay in that enum's order.
 */
#include "ui/sales/customerdetailpanel.h"

#include "ui/sales/customertexts.h"
#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/badge.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/infocard.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/serveranswer.h"
#include "ui/shell/widgets/tablefit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace orvala::sales {

namespace {

using json::text;

using json::orDash;

} // namespace

// The stored fetch lambdas capture the catalogue as a raw pointer, so it must outlive the panel.
// cod is copied out of the row once, so every tab asks about the same customer.
CustomerDetailPanel::CustomerDetailPanel(CommandCatalogue &catalogue, const QJsonObject &customer, QWidget *parent)
    : LazyTabs(parent), m_customer(customer)
{
    setObjectName(QStringLiteral("customerDetailPanel"));
    tabs()->setObjectName(QStringLiteral("customerTabs"));
    const QJsonValue cod = customer.value(u"cod");
    CommandCatalogue *c = &catalogue;
    // Adapts a member function that takes only the rows into the callback shape setTabs receives.
    // It drops the layout argument because each member looks up its own page layout.
    auto fill = [this](void (CustomerDetailPanel::*f)(const QJsonArray &)) {
        return [this, f](QVBoxLayout *, const QJsonArray &rows) { (this->*f)(rows); };
    };
    // The info entry has no fetch, rows field or error text, and builds from m_customer. The other
    // four entries each name the answer field their rows come from.
    setTabs({
        {QStringLiteral("info"),
         QStringLiteral("Informações"),
         {},
         {},
         {},
         [this](QVBoxLayout *, const QJsonArray &) { fillInfo(); }},
        {QStringLiteral("limite"), QStringLiteral("Crédito"), [c, cod] { return c->clienteLimite(cod); },
         QStringLiteral("limites"), QStringLiteral("Erro ao carregar limites"), fill(&CustomerDetailPanel::fillLimits)},
        {QStringLiteral("creditos"), QStringLiteral("Lançamentos"), [c, cod] { return c->clienteCreditos(cod, 100); },
         QStringLiteral("creditos"), QStringLiteral("Erro ao carregar lançamentos"),
         fill(&CustomerDetailPanel::fillCredits)},
        {QStringLiteral("enderecos"), QStringLiteral("Endereços"), [c, cod] { return c->clienteEnderecos(cod); },
         QStringLiteral("enderecos"), QStringLiteral("Erro ao carregar endereços"),
         fill(&CustomerDetailPanel::fillAddresses)},
        {QStringLiteral("contatos"), QStringLiteral("Contatos"), [c, cod] { return c->clienteContatos(cod); },
         QStringLiteral("contatos"), QStringLiteral("Erro ao carregar contatos"),
         fill(&CustomerDetailPanel::fillContacts)},
    });
}

void CustomerDetailPanel::fillInfo()
{
    // isLegalPerson picks both the caption and the field: CNPJ shows cgc, CPF shows cpf.
    const bool pj = customer::isLegalPerson(m_customer);
    // The payment-term value is parsed as a number only to decide whether to show it. The tile
    // shows its text after "Cód. ", so a value of 0 or less leaves the tile blank.
    const double prazo = fmt::number(m_customer.value(u"codprzpgto"));
    // Cidade / UF is blank only when both parts are. With one part missing it still shows the
    // separator: an empty city and uf SP give " / SP". A missing or non-boolean ativo counts as
    // Ativo, because toBool defaults to true here.
    const QList<std::pair<QString, QString>> boxes = {
        {pj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), fmt::document(text(m_customer, pj ? "cgc" : "cpf"))},
        {QStringLiteral("Telefone"), text(m_customer, "fone")},
        {QStringLiteral("Telefone 2"), text(m_customer, "fone2")},
        {QStringLiteral("E-mail"), text(m_customer, "email")},
        {QStringLiteral("Cidade / UF"),
         text(m_customer, "nomemun").isEmpty() && text(m_customer, "uf").isEmpty()
             ? QString()
             : text(m_customer, "nomemun") + QStringLiteral(" / ") + text(m_customer, "uf")},
        {QStringLiteral("Prazo Pagamento"),
         prazo > 0 ? QStringLiteral("Cód. ") + json::text(m_customer.value(u"codprzpgto")) : QString()},
        {QStringLiteral("Situação"),
         m_customer.value(u"ativo").toBool(true) ? QStringLiteral("Ativo") : QStringLiteral("Inativo")},
    };
    pageLayout(Info)->addLayout(infoTiles(boxes, page(Info)));
}

void CustomerDetailPanel::fillLimits(const QJsonArray &rows)
{
    QWidget *host = page(Limite);
    // With no rows, the page shows a single message and no cards; the other fill functions follow
    // the same rule.
    if (rows.isEmpty()) {
        pageLayout(Limite)->addWidget(plainLabel(QStringLiteral("Nenhum limite de crédito cadastrado."), host));
        return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject l = v.toObject();
        auto *box = new InfoCard(host);
        auto *head = new QHBoxLayout;
        head->addWidget(plainLabel(customer::limitTypeName(text(l, "limite_tipo")), box));
        head->addWidget(new Badge(customer::limitStatusLabel(text(l, "limite_status")),
                                  customer::limitStatusColour(text(l, "limite_status")), box));
        head->addStretch();
        box->lines()->addLayout(head);
        // Validade appears only when the server sent a date.
        if (!text(l, "limite_validade").isEmpty())
            box->addLine(QStringLiteral("Validade: ") + fmt::date(text(l, "limite_validade")), "secondary");
        const double limit = fmt::number(l.value(u"limite_credito"));
        const double used = fmt::number(l.value(u"limite_utilizado"));
        box->addLine(QStringLiteral("Utilizado: %1    Limite: %2").arg(fmt::money(used), fmt::money(limit)));
        // creditUsage yields a percentage. The bar runs from 0 to 1000 so that one decimal place
        // shows: 37.5 % sets 375, and since the cast truncates, 37.56 also sets 375.
        const double usage = customer::creditUsage(limit, used);
        auto *bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("limitUsageBar"));
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(usage * 10));
        bar->setTextVisible(false);
        // The unshaded usage colour is kept as a property, while a shade of it paints the chunk
        // through the style sheet.
        bar->setProperty("usageColour", customer::usageColour(usage));
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }")
                               .arg(shadeColour(customer::usageColour(usage)).name()));
        box->lines()->addWidget(bar);
        // The percentage is printed in Brazilian Portuguese number format with one decimal, so
        // 37.5 shows as 37,5.
        box->addLine(QStringLiteral("%1% utilizado    Disponível: %2")
                         .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(usage, 'f', 1),
                              fmt::money(fmt::number(l.value(u"limite_disponivel")))));
        const QList<std::pair<const char *, QString>> extras = {
            {"Aprovador", text(l, "aprovador_nome")},
            {"Última análise", fmt::dateTime(text(l, "limite_ultima_analise"))},
            {"Alterado em", fmt::dateTime(text(l, "limite_data_alteracao"))}};
        for (const auto &[caption, value] : extras) {
            // An extra line is skipped when its text is empty or only the dash "—".
            if (!value.isEmpty() && value != QStringLiteral("—"))
                box->addLine(QString::fromUtf8(caption) + QStringLiteral(": ") + value, "secondary");
        }
        // The observation comes last, muted and in italics, and only when present.
        if (!text(l, "limite_observacao").isEmpty())
            box->addLine(text(l, "limite_observacao"), "muted")->setStyleSheet(QStringLiteral("font-style: italic;"));
        pageLayout(Limite)->addWidget(box);
    }
}

void CustomerDetailPanel::fillCredits(const QJsonArray &rows)
{
    QWidget *host = page(Creditos);
    if (rows.isEmpty()) {
        pageLayout(Creditos)->addWidget(plainLabel(QStringLiteral("Nenhum lançamento encontrado."), host));
        return;
    }
    // A row's direction comes from tipcd alone. The same test drives the type text, the sign, and
    // the tone of both coloured columns.
    auto credit = [](const QJsonObject &r) { return customer::isCredit(text(r, "tipcd")); };
    auto colour = [credit](const QJsonObject &r) { return credit(r) ? Tone::Success : Tone::Danger; };
    auto *model = new JsonTableModel(
        {
            {QStringLiteral("Data"), QStringLiteral("dtacd"),
             [](const QJsonObject &r) { return fmt::date(text(r, "dtacd")); }},
            {QStringLiteral("Histórico"), QStringLiteral("hist"),
             [](const QJsonObject &r) { return orDash(text(r, "hist")); }},
            {QStringLiteral("Tipo"),
             QStringLiteral("tipcd"),
             [credit](const QJsonObject &r) {
                 return credit(r) ? QStringLiteral("↑ Crédito") : QStringLiteral("↓ Débito");
             },
             false,
             {},
             colour},
            {QStringLiteral("Valor"),
             QStringLiteral("vlr"),
             [credit](const QJsonObject &r) {
                 // The sign follows tipcd, not the stored number, which is shown as its absolute
                 // value. A debit stored as -50 and one stored as 50 both read as minus 50 in
                 // money format.
                 return (credit(r) ? QStringLiteral("+") : QStringLiteral("-"))
                        + fmt::money(std::abs(fmt::number(r.value(u"vlr"))));
             },
             false,
             {},
             colour,
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Usuário"), QStringLiteral("usuario_nome"),
             [](const QJsonObject &r) { return orDash(text(r, "usuario_nome")); }},
        },
        host);
    // Rows are set before the view is attached, so resizeColumnsToContents below measures the real
    // content.
    model->setRows(rows);
    auto *table = new QTableView(host);
    table->setObjectName(QStringLiteral("customerCreditsTable"));
    table->setModel(model);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Read-only and without selection: the table only lists the entries.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->resizeColumnsToContents();
    table->setFixedHeight(heightForRows(table, 420));
    pageLayout(Creditos)->addWidget(table);
}

void CustomerDetailPanel::fillAddresses(const QJsonArray &rows)
{
    QWidget *host = page(Enderecos);
    if (rows.isEmpty()) {
        pageLayout(Enderecos)->addWidget(plainLabel(QStringLiteral("Nenhum endereço adicional cadastrado."), host));
        return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject a = v.toObject();
        auto *box = new InfoCard(host);
        box->setObjectName(QStringLiteral("addressCard"));
        box->addTitle(customer::addressTypeName(a.value(u"tpoend")));
        box->addLine(customer::streetLine(a));
        // Bairro is the only optional line. The street and city lines are always added, whatever
        // the helpers return.
        if (!text(a, "bairro").isEmpty())
            box->addLine(text(a, "bairro"), "secondary");
        box->addLine(customer::cityLine(a), "secondary");
        pageLayout(Enderecos)->addWidget(box);
    }
}

void CustomerDetailPanel::fillContacts(const QJsonArray &rows)
{
    QWidget *host = page(Contatos);
    if (rows.isEmpty()) {
        pageLayout(Contatos)->addWidget(plainLabel(QStringLiteral("Nenhum contato adicional cadastrado."), host));
        return;
    }
    for (const QJsonValue &v : rows) {
        const QJsonObject c = v.toObject();
        auto *box = new InfoCard(host);
        box->setObjectName(QStringLiteral("contactCard"));
        box->addTitle(customer::contactTypeName(c.value(u"tpotel")));
        // Every contact line is optional, so a contact with no data shows only its type title.
        if (!customer::phoneLine(c).isEmpty())
            box->addLine(customer::phoneLine(c));
        if (!text(c, "cnt").isEmpty())
            box->addLine(QStringLiteral("Contato: ") + text(c, "cnt"), "secondary");
        if (!text(c, "email").isEmpty())
            box->addLine(text(c, "email"), "secondary");
        if (!text(c, "fnlemail").isEmpty())
            box->addLine(QStringLiteral("Função: ") + text(c, "fnlemail"), "secondary");
        pageLayout(Contatos)->addWidget(box);
    }
}

} // namespace orvala::sales
