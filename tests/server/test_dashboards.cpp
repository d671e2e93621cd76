// The launcher's figures: every command answers the fields its views read,
// and the figures agree with the listed data and with the tables.

#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

using Dashboards = ModuleTest;

// Builds the year and month parameters for a date's month.
QJsonObject monthOf(const QDate &d)
{
    return {{QStringLiteral("ano"), d.year()}, {QStringLiteral("mes"), d.month()}};
}

// A single-day period: dataini and datafim are both the date as yyyy-MM-dd.
QJsonObject dayRange(const QDate &d)
{
    return {{QStringLiteral("dataini"), d.toString(Qt::ISODate)}, {QStringLiteral("datafim"), d.toString(Qt::ISODate)}};
}

// The value at a dotted path ("kpis.total_vendas", "dados.0.mes").
QJsonValue at(const QJsonObject &data, const QString &path)
{
    // Walks a dotted path. A part that parses as an integer indexes an array; any other part is an
    // object key. "dados.0.mes" goes from the dados array to element 0 to its mes key. A missing
    // step gives Undefined, which then fails isDouble.
    QJsonValue v = data;
    for (const QString &part : path.split(u'.')) {
        bool index = false;
        const int i = part.toInt(&index);
        // Because of the integer test, an object key made only of digits cannot be reached.
        v = index ? v.toArray().at(i) : v.toObject().value(part);
    }
    return v;
}

// Each command, with each period form, must answer JSON numbers at the listed paths. A null,
// string or missing value fails the check.
TEST_F(Dashboards, EveryCommandAnswersTheFieldsTheViewsRead)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *command;
        QJsonObject params;
        QStringList numbers; // paths that must hold numbers
    } cases[] = {
        {"dashboard.kpis", monthOf(today), {"kpis.total_vendas", "kpis.total_pedidos", "kpis.ticket_medio"}},
        {"dashboard.kpis", dayRange(today), {"kpis.total_vendas"}},
        {"dashboard.vendas_mensais", {{QStringLiteral("ano"), today.year()}}, {"dados.0.mes", "dados.0.total"}},
        {"dashboard.pedidos_abertos",
         {{QStringLiteral("limit"), 1}, {QStringLiteral("ano"), today.year()}, {QStringLiteral("mes"), today.month()}},
         {"totais.total_pedidos", "totais.max_dias_aberto", "totais.valor_total", "totais.valor_medio",
          "pedidos.0.numero_pedido", "pedidos.0.itens", "pedidos.0.valor", "pedidos.0.dias_aberto"}},
        {"compras.dashboard_kpis",
         monthOf(today),
         {"kpis.valor_total", "kpis.total_compras", "kpis.total_abertas", "kpis.valor_aberto", "kpis.qtd_fornecedores",
          "kpis.ticket_medio", "kpis.total_finalizadas", "kpis.valor_finalizado", "kpis.total_canceladas",
          "kpis.qtd_produtos"}},
        {"compras.dashboard_kpis", dayRange(today), {"kpis.valor_total"}},
        {"compras.dashboard_mensal", {}, {"mensal.11.mes", "mensal.11.ano", "mensal.11.valor_total"}},
        {"estoque.dashboard_kpis",
         {},
         {"kpis.total_itens_estoque", "kpis.produtos_com_estoque", "kpis.produtos_criticos", "kpis.produtos_zerados",
          "kpis.produtos_negativos", "kpis.total_produtos", "kpis.valor_custo_total", "kpis.valor_venda_total",
          "kpis.margem_potencial_pct"}},
        {"estoque.dashboard_movimentacao",
         {},
         {"movimentacao.11.total_saidas_valor", "movimentacao.11.total_entradas_valor", "movimentacao.0.ano",
          "movimentacao.0.mes"}},
        {"financeiro.saldo_atual",
         {},
         {"saldos.total_receber", "saldos.total_pagar", "saldos.receber_vencido", "saldos.pagar_vencido",
          "saldos.receber_30_dias", "saldos.pagar_30_dias", "saldos.saldo_previsto"}},
    };
    // The ASSERT stops at the first command that is refused, since its paths would all fail
    // anyway.
    for (const auto &c : cases) {
        const QString command = QString::fromLatin1(c.command);
        const QJsonObject a = run(command, c.params);
        ASSERT_TRUE(isOk(a)) << c.command << ": " << qPrintable(messageOf(a));
        for (const QString &path : c.numbers)
            EXPECT_TRUE(at(dataOf(a), path).isDouble()) << c.command << " " << qPrintable(path);
    }
    // "Mês Atual" and "Hoje" have data to show.
    EXPECT_GT(at(dataOf(run(QStringLiteral("dashboard.kpis"), dayRange(today))), QStringLiteral("kpis.total_pedidos"))
                  .toDouble(),
              0);
    // Today's purchases must be non-zero, so the seeded data needs purchases dated today.
    EXPECT_GT(
        at(dataOf(run(QStringLiteral("compras.dashboard_kpis"), dayRange(today))), QStringLiteral("kpis.valor_total"))
            .toDouble(),
        0);
    EXPECT_GT(at(dataOf(run(QStringLiteral("dashboard.kpis"), monthOf(today))), QStringLiteral("kpis.total_vendas"))
                  .toDouble(),
              0);
    const QJsonArray mensal =
        dataOf(run(QStringLiteral("compras.dashboard_mensal"))).value(QStringLiteral("mensal")).toArray();
    // The 12 months end at the current month of the current year, so the series reaches back
    // eleven months.
    ASSERT_EQ(mensal.size(), 12);
    EXPECT_EQ(mensal.last().toObject().value(QStringLiteral("mes")).toInt(), today.month());
    EXPECT_EQ(mensal.last().toObject().value(QStringLiteral("ano")).toInt(), today.year());
}

TEST_F(Dashboards, SalesFiguresAgreeWithTheListedOrders)
{
    const QDate today = QDate::currentDate();
    const QDate lastMonth = today.addMonths(-1);
    // Derives the previous calendar month: today 15 March gives first 1 February, and last is 1
    // March minus one day.
    const QDate first(lastMonth.year(), lastMonth.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);

    // The finished orders of last month, page by page, as the orders view
    // lists them.
    double listed = 0;
    int count = 0;
    // Reads pages of 50 until one comes back short. A total that is an exact multiple of 50 costs
    // one extra, empty page.
    for (int offset = 0;; offset += 50) {
        const QJsonObject page =
            dataOf(run(QStringLiteral("pdv.listarVendas"), {{QStringLiteral("status"), QStringLiteral("F")},
                                                            {QStringLiteral("dtainicio"), first.toString(Qt::ISODate)},
                                                            {QStringLiteral("dtafim"), last.toString(Qt::ISODate)},
                                                            {QStringLiteral("limite"), 50},
                                                            {QStringLiteral("offset"), offset}}));
        const QJsonArray rows = page.value(QStringLiteral("vendas")).toArray();
        for (const QJsonValue &r : rows)
            listed += r.toObject().value(QStringLiteral("vlrtotliq")).toDouble();
        count += rows.size();
        if (rows.size() < 50)
            break;
    }
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("dashboard.kpis"), monthOf(lastMonth))).value(QStringLiteral("kpis")).toObject();
    // More than 20 orders are required, so an empty month cannot pass with 0 equal to 0.
    EXPECT_GT(count, 20);
    EXPECT_EQ(kpis.value(QStringLiteral("total_pedidos")).toInt(), count);
    EXPECT_NEAR(kpis.value(QStringLiteral("total_vendas")).toDouble(), listed, 0.01);
    // The average ticket must be the listed total divided by the listed count.
    EXPECT_NEAR(kpis.value(QStringLiteral("ticket_medio")).toDouble(), listed / count, 0.01);

    // A custom range over the same days gives the same figures.
    const QJsonObject range =
        dataOf(run(QStringLiteral("dashboard.kpis"), {{QStringLiteral("dataini"), first.toString(Qt::ISODate)},
                                                      {QStringLiteral("datafim"), last.toString(Qt::ISODate)}}))
            .value(QStringLiteral("kpis"))
            .toObject();
    // The whole kpis object must match, so any field that differs between the month form and the
    // date range fails.
    EXPECT_EQ(range, kpis);

    // The months of a year add up to the year.
    const QJsonArray dados =
        dataOf(run(QStringLiteral("dashboard.vendas_mensais"), {{QStringLiteral("ano"), lastMonth.year()}}))
            .value(QStringLiteral("dados"))
            .toArray();
    double year = 0;
    for (const QJsonValue &m : dados) {
        year += m.toObject().value(QStringLiteral("total")).toDouble();
        if (m.toObject().value(QStringLiteral("mes")).toInt() == lastMonth.month()) {
            EXPECT_NEAR(m.toObject().value(QStringLiteral("total")).toDouble(), listed, 0.01);
        }
    }
    // The year form (ano without mes) must total the twelve months. Its tolerance is wider than
    // the 0.01 used for single figures.
    const double yearKpi = dataOf(run(QStringLiteral("dashboard.kpis"), {{QStringLiteral("ano"), lastMonth.year()}}))
                               .value(QStringLiteral("kpis"))
                               .toObject()
                               .value(QStringLiteral("total_vendas"))
                               .toDouble();
    EXPECT_NEAR(year, yearKpi, 0.05);

    // Open orders: the totals cover them all, the list only `limit` of them,
    // oldest first.
    const QJsonObject open =
        dataOf(run(QStringLiteral("dashboard.pedidos_abertos"), {{QStringLiteral("limit"), 3},
                                                                 {QStringLiteral("dataini"), QString()},
                                                                 {QStringLiteral("datafim"), QString()}}));
    const QJsonObject totais = open.value(QStringLiteral("totais")).toObject();
    const QJsonArray pedidos = open.value(QStringLiteral("pedidos")).toArray();
    // Empty dataini and datafim must not filter: the total has to equal every open ('A') order of
    // company 1.
    EXPECT_EQ(totais.value(QStringLiteral("total_pedidos")).toDouble(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE empresa_cod = 1 AND stavnd = 'A'")));
    ASSERT_EQ(pedidos.size(), 3);
    // The first listed order must be the oldest, matching max_dias_aberto.
    EXPECT_EQ(pedidos.first().toObject().value(QStringLiteral("dias_aberto")),
              totais.value(QStringLiteral("max_dias_aberto")));
    EXPECT_GE(pedidos[0].toObject().value(QStringLiteral("dias_aberto")).toInt(),
              pedidos[1].toObject().value(QStringLiteral("dias_aberto")).toInt());
}

TEST_F(Dashboards, StockAndBalancesAgreeWithTheirMovementsAndTitles)
{
    // Each product's stock is the sum of its movements.
    EXPECT_EQ(
        scalar(QStringLiteral(
            "SELECT COUNT(*) FROM produto p WHERE p.estoque <> COALESCE((SELECT SUM(CASE m.tipo WHEN 'E' THEN m.qtde "
            "ELSE -m.qtde END) FROM estoque_movimento m WHERE m.produto_cod = p.cod), 0)")),
        0);
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("estoque.dashboard_kpis"))).value(QStringLiteral("kpis")).toObject();
    // The seeded data must include at least one product in each of these states.
    EXPECT_GT(kpis.value(QStringLiteral("produtos_criticos")).toInt(), 0);
    EXPECT_GT(kpis.value(QStringLiteral("produtos_zerados")).toInt(), 0);
    EXPECT_GT(kpis.value(QStringLiteral("produtos_negativos")).toInt(), 0);
    // Only active products with positive stock are summed, so negative stock does not lower the
    // total.
    EXPECT_EQ(
        kpis.value(QStringLiteral("total_itens_estoque")).toDouble(),
        scalar(QStringLiteral("SELECT SUM(estoque) FROM produto WHERE empresa_cod = 1 AND ativo = 1 AND estoque > 0")));
    // Every counted product must fall into exactly one of the three stock groups.
    EXPECT_EQ(kpis.value(QStringLiteral("total_produtos")).toInt(),
              kpis.value(QStringLiteral("produtos_com_estoque")).toInt()
                  + kpis.value(QStringLiteral("produtos_zerados")).toInt()
                  + kpis.value(QStringLiteral("produtos_negativos")).toInt());

    // The month's exits at cost are the sales finished in it (a sale returned
    // later left the stock too) and the other exits (adjustments, manual
    // exits and exit documents).
    const QJsonArray months =
        dataOf(run(QStringLiteral("estoque.dashboard_movimentacao"))).value(QStringLiteral("movimentacao")).toArray();
    ASSERT_EQ(months.size(), 12);
    // The entry at index 10 is the one before the last of the twelve.
    const QJsonObject previous = months[10].toObject();
    // Builds "YYYY-MM" with a zero-padded month (2024 and 3 give "2024-03"), matching the first 7
    // characters of the stored dates.
    const QString ym = QStringLiteral("%1-%2")
                           .arg(previous.value(QStringLiteral("ano")).toInt())
                           .arg(previous.value(QStringLiteral("mes")).toInt(), 2, 10, QChar(u'0'));
    // Sales are valued at the product's current custo and counted by their closing date dtafch.
    // Other exits use the movement's own custo_unit.
    EXPECT_NEAR(previous.value(QStringLiteral("total_saidas_valor")).toDouble(),
                scalar(QStringLiteral(
                           "SELECT SUM(i.qtde * p.custo) FROM venda v JOIN venda_item i ON i.codvnd = v.cod "
                           "JOIN produto p ON p.cod = i.produto_cod WHERE v.empresa_cod = 1 AND v.stavnd IN ('F', 'D') "
                           "AND substr(v.dtafch, 1, 7) = ?"),
                       {ym})
                    + scalar(QStringLiteral("SELECT COALESCE(SUM(qtde * custo_unit), 0) FROM estoque_movimento "
                                            "WHERE empresa_cod = 1 AND tipo = 'S' AND origem IN ('AJUSTE', 'MANUAL', "
                                            "'DOCUMENTO') AND substr(data, 1, 7) = ?"),
                             {ym}),
                0.05);

    const QJsonObject saldos =
        dataOf(run(QStringLiteral("financeiro.saldo_atual"))).value(QStringLiteral("saldos")).toObject();
    const double receber = saldos.value(QStringLiteral("total_receber")).toDouble();
    const double pagar = saldos.value(QStringLiteral("total_pagar")).toDouble();
    EXPECT_GT(saldos.value(QStringLiteral("receber_vencido")).toDouble(), 0);
    EXPECT_GT(saldos.value(QStringLiteral("receber_30_dias")).toDouble(), 0);
    // Overdue receivables plus those due within 30 days cannot exceed the total receivable,
    // allowing 0.01 for rounding.
    EXPECT_LE(saldos.value(QStringLiteral("receber_vencido")).toDouble()
                  + saldos.value(QStringLiteral("receber_30_dias")).toDouble(),
              receber + 0.01);
    // The forecast balance must be receivables minus payables.
    EXPECT_NEAR(saldos.value(QStringLiteral("saldo_previsto")).toDouble(), receber - pagar, 0.01);
    // The total receivable is the unpaid part (valor minus valor_pago) of company 1's open 'R'
    // titles.
    EXPECT_NEAR(receber,
                scalar(QStringLiteral("SELECT SUM(valor - valor_pago) FROM titulo WHERE empresa_cod = 1 AND tipo = 'R' "
                                      "AND status = 'A'")),
                0.01);
    // Each company sees its own figures.
    const QJsonObject other =
        dataOf(call(QStringLiteral("financeiro.saldo_atual"), {}, token(QStringLiteral("admin"), 3)));
    // Company 3's payable total must differ from company 1's, which depends on the seeded figures
    // being different.
    EXPECT_NE(other.value(QStringLiteral("saldos")).toObject().value(QStringLiteral("total_pagar")).toDouble(), pagar);
}

TEST_F(Dashboards, BadPeriodsAndMissingRightsAreRefused)
{
    // The last case puts quotes into a date. It must get the same format message as any other bad
    // date.
    const struct
    {
        QJsonObject params;
        const char *message;
    } cases[] = {
        {{{QStringLiteral("ano"), 2024}, {QStringLiteral("mes"), 13}}, "Parâmetro 'mes' inválido"},
        {{{QStringLiteral("mes"), 3}}, "Informe o ano junto com o mês"},
        {{{QStringLiteral("dataini"), QStringLiteral("15/01/2024")}},
         "Data inicial inválida: use o formato aaaa-mm-dd"},
        {{{QStringLiteral("dataini"), QStringLiteral("2024-02-01")},
          {QStringLiteral("datafim"), QStringLiteral("2024-01-01")}},
         "A data inicial é posterior à data final"},
        {{{QStringLiteral("dataini"), QStringLiteral("2024-01-01' OR '1'='1")}},
         "Data inicial inválida: use o formato aaaa-mm-dd"},
    };
    // Each case must be refused with its exact message. The messages are UTF-8 literals, so they
    // are converted with fromUtf8 to keep the accents.
    for (const auto &c : cases) {
        const QJsonObject a = run(QStringLiteral("dashboard.kpis"), c.params);
        EXPECT_FALSE(isOk(a));
        EXPECT_EQ(messageOf(a), QString::fromUtf8(c.message));
    }
    // A seller has the Sales figures but not the Finance ones.
    const QString seller = token(QStringLiteral("mariana"), 1);
    EXPECT_TRUE(isOk(call(QStringLiteral("dashboard.kpis"), {}, seller)));
    EXPECT_FALSE(isOk(call(QStringLiteral("financeiro.saldo_atual"), {}, seller)));
}

} // namespace
