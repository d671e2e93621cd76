/*
 * Builds the four sales reports shown by ReportScreen. run() turns a chosen report id into a
 * catalogue request for the picked period, and the answer's rows go to showReport(). showReport()
 * derives the figures, note, chips, columns, table rows and footer, then hands them to
 * showResult(). The order report pages through requestOrders(), adding each page to m_fetched
 * until the server's total is reached or a page comes back short. The ranked reports add position,
 * share, running share and ABC class to each row from report::rankShares before display.
 */
#include "ui/sales/salesreportsview.h"

#include "ui/sales/reportfigures.h"
#include "ui/sales/salesordersview.h"
#include "ui/services/commandcatalogue.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/loadslot.h"
#include "ui/shell/widgets/periodpicker.h"

namespace orvala::sales {

namespace {

using json::text;

// Every figure and sum below reads its field through this helper, so all of them share the
// conversion done by fmt::number.
double num(const QJsonObject &o, const char *field)
{
    return fmt::number(o.value(QLatin1StringView(field)));
}

using Kind = SalesReportsView::Kind;

// The id is the Kind's integer value, which run() and showReport() cast back to Kind. Every choice
// built here sets the last field to true.
ReportChoice choice(Kind kind, const char *name, const char *title, const char *description, Tone tone)
{
    return {static_cast<int>(kind),
            QLatin1StringView(name),
            QString::fromUtf8(title),
            QString::fromUtf8(description),
            tone,
            true};
}

// One choice for each Kind except None, in the order the list is returned.
QList<ReportChoice> choices()
{
    return {
        choice(Kind::Orders, "reportOrders", "Pedidos de Venda",
               "Lista detalhada de pedidos com totais por status e período", Tone::Info),
        choice(Kind::Customers, "reportCustomers", "Top Clientes",
               "Ranking de clientes por volume de compras, ticket médio e frequência", Tone::Info),
        choice(Kind::Products, "reportProducts", "Curva ABC — Produtos",
               "Classificação A/B/C dos produtos por valor faturado no período", Tone::Success),
        choice(Kind::Sellers, "reportSellers", "Performance de Vendedores",
               "Total faturado, quantidade de pedidos e ticket médio por vendedor", Tone::Warning),
    };
}

// Alignment shared by the money, percent and count columns, so their figures line up on the right.
const auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// Returns the first character of the row's "classe" field. A row with no class is treated as class
// C, so it takes the C tone rather than failing on an empty string.
QChar classOf(const QJsonObject &row)
{
    const QString abc = text(row, "classe");
    return abc.isEmpty() ? QChar(u'C') : abc.at(0);
}

// The lambda captures the field pointer, not a copy of the text, so callers pass string literals
// that outlive the column.
JsonColumn moneyColumn(const QString &header, const char *field)
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return fmt::money(num(r, field)); }, false,
        {}, {}, kRight);
}

// Shows the field through report::percent. The optional tone function lets a column colour each
// cell, as the customers' running share does by ABC class.
JsonColumn percentColumn(const QString &header, const char *field, JsonColumn::ToneOf tone = {})
{
    return JsonColumn(
        header, QLatin1StringView(field), [field](const QJsonObject &r) { return report::percent(num(r, field)); },
        false, {}, std::move(tone), kRight);
}

// Shows the "posicao" value that showReport inserts for each ranked row with a trailing ordinal
// sign, so position 3 prints as "3º".
JsonColumn rankColumn()
{
    return JsonColumn(QStringLiteral("#"), QStringLiteral("posicao"),
                      [](const QJsonObject &r) -> QString { return text(r, "posicao") + QStringLiteral("º"); });
}

// The cell text is always empty; the ShareBar kind draws the row's "barra" value, which showReport
// fills from report::barLength. Its tone is the row's ABC tone when byClass is set, otherwise the
// fixed tone for every row.
JsonColumn barColumn(Tone fixed, bool byClass)
{
    JsonColumn c(
        QStringLiteral("Participação"), QStringLiteral("barra"), [](const QJsonObject &) { return QString(); }, false,
        {}, [fixed, byClass](const QJsonObject &r) { return byClass ? report::abcTone(classOf(r)) : fixed; });
    c.kind = ColumnKind::ShareBar;
    c.stretch = true;
    return c;
}

// Missing names print as a dash through json::textOrDash. Stretching lets name columns take the
// spare width.
JsonColumn nameColumn(const QString &header, const char *field)
{
    JsonColumn c(header, QLatin1StringView(field),
                 [field](const QJsonObject &r) { return json::textOrDash(r, field); });
    c.stretch = true;
    return c;
}

} // namespace

// The report choices are built once here and passed to ReportScreen, which calls run() with the
// chosen id.
SalesReportsView::SalesReportsView(CommandCatalogue &catalogue, QWidget *parent)
    : ReportScreen(QStringLiteral("salesReportsView"), choices(), parent), m_catalogue(catalogue)
{
}

void SalesReportsView::run(int id)
{
    // The period is read once, when the report starts. The request lambda captures its own copy,
    // so later changes to the picker do not affect a load already under way.
    const QJsonObject fields = period()->fields();
    CommandCatalogue *c = &m_catalogue;
    switch (static_cast<Kind>(id)) {
    // Orders go through requestOrders because they come in pages. The ranked reports below each
    // ask once for up to their limit.
    case Kind::Orders:
        requestOrders(0);
        break;
    case Kind::Customers:
        slot()->load(
            [c, fields] { return c->dashboardTopClientes(fields, kCustomerLimit); },
            [this](const ServerAnswer &a) { showReport(Kind::Customers, a.list(QStringLiteral("clientes")), -1); });
        break;
    case Kind::Products:
        slot()->load(
            [c, fields] { return c->dashboardVendasProduto(fields, kProductLimit); },
            [this](const ServerAnswer &a) { showReport(Kind::Products, a.list(QStringLiteral("produtos")), -1); });
        break;
    case Kind::Sellers:
        slot()->load(
            [c, fields] { return c->dashboardPerformanceVendedores(fields, kSellerLimit); },
            [this](const ServerAnswer &a) { showReport(Kind::Sellers, a.list(QStringLiteral("vendedores")), -1); });
        break;
    // None means no report is selected, so nothing is loaded.
    case Kind::None:
        break;
    }
}

void SalesReportsView::requestOrders(int offset)
{
    // Status is sent empty, and each request asks for one page of kOrderPage rows starting at
    // offset.
    const auto [start, end] = period()->range();
    const QJsonObject params{{QStringLiteral("dtainicio"), start},
                             {QStringLiteral("dtafim"), end},
                             {QStringLiteral("status"), QString()},
                             {QStringLiteral("limite"), kOrderPage},
                             {QStringLiteral("offset"), offset}};
    CommandCatalogue *c = &m_catalogue;
    // The request lambda holds the catalogue pointer and the parameters by value. The answer
    // lambda captures this and offset so that it can ask for the next page.
    slot()->load([c, params] { return c->pdvListarVendas(params); },
                 [this, offset](const ServerAnswer &a) {
                     const QJsonArray page = a.list(QStringLiteral("vendas"));
                     // Pages accumulate in m_fetched, which is emptied only in showReport and
                     // abandon().
                     for (const QJsonValue &v : page)
                         m_fetched.append(v);
                     // The server's total is read from the answer's "total" field on every page.
                     // For example, with a total of 1200 the requests use offsets 0, 500 and 1000;
                     // the third returns 200 rows, fewer than kOrderPage, so the report is shown.
                     // If the total is missing it reads as 0, and std::max makes the shown total
                     // the number fetched.
                     const int total = static_cast<int>(fmt::number(a.data().value(u"total")));
                     // Every page of the period before totalling; a page that
                     // comes back short ends the fetch.
                     if (m_fetched.size() < total && page.size() == kOrderPage)
                         requestOrders(offset + kOrderPage);
                     else
                         showReport(Kind::Orders, m_fetched, std::max(total, static_cast<int>(m_fetched.size())));
                 });
}

void SalesReportsView::showReport(Kind kind, const QJsonArray &rows, int total)
{
    // The id tells ReportScreen which report the result belongs to.
    ReportResult result;
    result.id = static_cast<int>(kind);
    QStringList footer;
    // Each index in under pairs with footer entry index + 1; entry 0 is the label.
    QList<int> under; // the model column each footer figure prints under
    const int n = static_cast<int>(rows.size());
    switch (kind) {
    case Kind::Orders: {
        const report::OrderTotals t = report::orderTotals(rows);
        // The report is complete when the rows fetched reach the total. Otherwise value and ticket
        // show a dash instead of a partial sum, and the note says how many orders are shown out of
        // how many.
        const bool complete = n >= total;
        result.figures = {
            {QStringLiteral("Total de Pedidos"), fmt::count(total)},
            {QStringLiteral("Valor Total"), complete ? fmt::money(t.value) : QStringLiteral("—")},
            {QStringLiteral("Ticket Médio"), complete && t.ticket ? fmt::money(*t.ticket) : QStringLiteral("—")}};
        if (!complete)
            result.note = QStringLiteral("Exibindo %1 de %2 pedidos").arg(fmt::count(n), fmt::count(total));
        QStringList chips;
        // One chip per status code counted by report::orderTotals, each labelled through the sales
        // orders' status table.
        for (const auto &[code, count] : t.statuses)
            chips << QStringLiteral("%1: %2").arg(SalesOrdersView::statusLabel(code), fmt::count(count));
        result.chips = chips.join(QStringLiteral("   ·   "));
        const CodeTable &statuses = SalesOrdersView::statuses();
        // A status code the table does not know takes the muted tone. Its label is still whatever
        // statuses.label returns for it.
        JsonColumn status(
            QStringLiteral("Status"), QStringLiteral("stavnd"),
            [&statuses](const QJsonObject &r) { return statuses.label(text(r, "stavnd")); }, false, {},
            [&statuses](const QJsonObject &r) {
                const QString s = text(r, "stavnd");
                return statuses.contains(s) ? statuses.tone(s) : Tone::Muted;
            });
        status.kind = ColumnKind::Badge;
        result.columns = {
            JsonColumn(QStringLiteral("Nº"), QStringLiteral("cod")),
            JsonColumn(QStringLiteral("Data"), QStringLiteral("data_pedido"),
                       [](const QJsonObject &r) {
                           const QString d = text(r, "data_pedido");
                           return d.isEmpty() ? QStringLiteral("—") : fmt::date(d);
                       }),
            nameColumn(QStringLiteral("Cliente"), "nomecli"),
            nameColumn(QStringLiteral("Vendedor"), "nomevend"),
            status,
            JsonColumn(
                QStringLiteral("Itens"), QStringLiteral("qtditns"),
                [](const QJsonObject &r) { return fmt::count(num(r, "qtditns")); }, false, {}, {}, kRight),
            moneyColumn(QStringLiteral("Total"), "vlrtotliq"),
        };
        result.rows = rows;
        // Column indexes count from 0 in the list above: 5 is Itens and 6 is Total, so the item
        // count and the value print under them.
        footer = {complete ? QStringLiteral("TOTAL (%1 pedidos)").arg(fmt::count(n))
                           : QStringLiteral("TOTAL dos exibidos (%1 pedidos)").arg(fmt::count(n)),
                  fmt::count(t.items), fmt::money(t.value)};
        under = {5, 6};
        break;
    }
    case Kind::Customers: {
        // Shares, running shares and ABC classes come from report::rankShares on the "total"
        // field, one entry per row in row order.
        const QList<report::RankShare> shares = report::rankShares(rows, "total");
        double sum = 0;
        // Each row is copied and given its position (1-based), share, running share and class, so
        // the rank, percent and bar columns can read them as plain fields.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "total");
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            r.insert(QStringLiteral("percentual"), shares.at(i).share);
            r.insert(QStringLiteral("acumulado"), shares.at(i).running);
            r.insert(QStringLiteral("classe"), QString(shares.at(i).abc));
            result.rows.append(r);
        }
        // With no rows the average shows a dash rather than dividing by zero.
        result.figures = {{QStringLiteral("Clientes"), fmt::count(n)},
                          {QStringLiteral("Volume Total"), fmt::money(sum)},
                          {QStringLiteral("Média por Cliente"), n ? fmt::money(sum / n) : QStringLiteral("—")}};
        // Reaching the request limit means the list may be cut, so the note says the shares are
        // relative to the listed customers only.
        if (n >= kCustomerLimit)
            result.note = QStringLiteral("Percentuais relativos aos %1 clientes listados").arg(fmt::count(n));
        result.columns = {
            rankColumn(),
            nameColumn(QStringLiteral("Cliente"), "cliente"),
            moneyColumn(QStringLiteral("Total Comprado"), "total"),
            percentColumn(QStringLiteral("% do Total"), "percentual"),
            percentColumn(QStringLiteral("% Acumulado"), "acumulado",
                          [](const QJsonObject &r) { return report::abcTone(classOf(r)); }),
        };
        footer = {QStringLiteral("TOTAL"), fmt::money(sum), QStringLiteral("100%")};
        // Column 2 is Total Comprado and column 3 is % do Total.
        under = {2, 3};
        break;
    }
    case Kind::Products: {
        const QList<report::RankShare> shares = report::rankShares(rows, "total_vendido");
        double sum = 0;
        int classA = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "total_vendido");
            const report::RankShare &s = shares.at(i);
            // Counts class A products for the figures. B and C together are the rest, n - classA.
            classA += s.abc == u'A' ? 1 : 0;
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            r.insert(QStringLiteral("percentual"), s.share);
            // The running share is capped at 100 so that rounding in the sums cannot print a value
            // above 100%.
            r.insert(QStringLiteral("acumulado"), std::min(s.running, 100.0));
            r.insert(QStringLiteral("classe"), QString(s.abc));
            r.insert(QStringLiteral("barra"), report::barLength(s.share, 5));
            result.rows.append(r);
        }
        result.figures = {
            {QStringLiteral("Produtos"), fmt::count(n)},
            {QStringLiteral("Volume Total"), fmt::money(sum)},
            {QStringLiteral("Classe A"), QStringLiteral("%1 prod.").arg(fmt::count(classA)), Tone::Success},
            {QStringLiteral("Classe B + C"), QStringLiteral("%1 prod.").arg(fmt::count(n - classA))}};
        if (n >= kProductLimit)
            result.note = QStringLiteral("Percentuais e classes relativos aos %1 produtos listados").arg(fmt::count(n));
        // The badge column has no text function, and its tone follows the row's class.
        JsonColumn abc(QStringLiteral("ABC"), QStringLiteral("classe"), {}, false, {},
                       [](const QJsonObject &r) { return report::abcTone(classOf(r)); });
        abc.kind = ColumnKind::Badge;
        JsonColumn position(QStringLiteral("#"), QStringLiteral("posicao"));
        result.columns = {
            abc,
            position,
            nameColumn(QStringLiteral("Produto"), "produto"),
            moneyColumn(QStringLiteral("Valor Vendido"), "total_vendido"),
            percentColumn(QStringLiteral("%"), "percentual"),
            percentColumn(QStringLiteral("% Acum."), "acumulado"),
            barColumn(Tone::Neutral, true),
        };
        footer = {QStringLiteral("TOTAL"), fmt::money(sum), QStringLiteral("100%")};
        // Column 3 is Valor Vendido and column 4 is the share; the ABC and position columns come
        // first.
        under = {3, 4};
        break;
    }
    case Kind::Sellers: {
        const QList<report::RankShare> shares = report::rankShares(rows, "valor_total");
        double sum = 0;
        // Order counts are summed as doubles because they come through num().
        double orders = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows.at(i).toObject();
            sum += num(r, "valor_total");
            orders += num(r, "total_pedidos");
            r.insert(QStringLiteral("posicao"), static_cast<int>(i + 1));
            // The seller name is replaced in the row by report::sellerName before display.
            r.insert(QStringLiteral("vendedor"), report::sellerName(text(r, "vendedor")));
            r.insert(QStringLiteral("percentual"), shares.at(i).share);
            r.insert(QStringLiteral("barra"), report::barLength(shares.at(i).share, 2));
            result.rows.append(r);
        }
        result.figures = {{QStringLiteral("Vendedores"), fmt::count(n)},
                          {QStringLiteral("Volume Total"), fmt::money(sum)},
                          {QStringLiteral("Total de Pedidos"), fmt::count(orders)}};
        if (n >= kSellerLimit)
            result.note = QStringLiteral("Percentuais relativos aos %1 vendedores listados").arg(fmt::count(n));
        result.columns = {
            rankColumn(),
            nameColumn(QStringLiteral("Vendedor"), "vendedor"),
            JsonColumn(
                QStringLiteral("Pedidos"), QStringLiteral("total_pedidos"),
                [](const QJsonObject &r) { return fmt::count(num(r, "total_pedidos")); }, false, {}, {}, kRight),
            moneyColumn(QStringLiteral("Valor Total"), "valor_total"),
            moneyColumn(QStringLiteral("Ticket Médio"), "ticket_medio"),
            percentColumn(QStringLiteral("% do Total"), "percentual"),
            barColumn(Tone::Info, false),
        };
        // The footer ticket is the total value over all orders, not the mean of the sellers'
        // tickets. For example, 10000 over 40 orders gives 250. With no orders it shows a dash.
        footer = {QStringLiteral("TOTAL"), fmt::count(orders), fmt::money(sum),
                  orders > 0 ? fmt::money(sum / orders) : QStringLiteral("—"), QStringLiteral("100%")};
        // Columns 2 to 5 are Pedidos, Valor Total, Ticket Médio and % do Total, matching footer
        // entries 1 to 4.
        under = {2, 3, 4, 5};
        break;
    }
    // Returns before m_fetched is cleared and before anything is shown.
    case Kind::None:
        return;
    }
    // The fetched pages are dropped once used, so the next order report starts from an empty list.
    m_fetched = {};
    result.footer = footer.join(QStringLiteral("   ·   "));
    // Printed: the label under the first column, each figure under its own.
    result.printedFooter = {{0, footer.first()}};
    for (qsizetype i = 0; i < under.size(); ++i)
        result.printedFooter.append({under.at(i), footer.at(i + 1)});
    showResult(result);
}

} // namespace orvala::sales
