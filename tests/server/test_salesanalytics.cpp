// The sales analyses: the rankings and splits of the Sales dashboard and
// reports agree with the orders in the tables, keep their order and limits,
// and refuse bad periods; the seed gives them shape.

#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

using SalesAnalytics = ModuleTest;

// Builds a period from the first day of the month eleven months back up to today, so it covers the
// current month plus the eleven before it. For example, in the third month of a year it starts on
// day 1 of the fourth month of the previous year. Both bounds are ISO text, because the commands
// refuse other date forms.
QJsonObject lastTwelveMonths()
{
    const QDate today = QDate::currentDate();
    return {{QStringLiteral("dataini"), QDate(today.year(), today.month(), 1).addMonths(-11).toString(Qt::ISODate)},
            {QStringLiteral("datafim"), today.toString(Qt::ISODate)}};
}

// Takes the object by value, so the caller's period stays unchanged. It returns a copy with one
// key set, replacing any value already under that key.
QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &value)
{
    o.insert(key, value);
    return o;
}

// Checks the seed directly in SQL before any command is run. The tests below only mean something
// if there are enough sales, products, channels and payment forms in the period.
TEST_F(SalesAnalytics, SeedGivesTheAnalysesShape)
{
    // Uses the same helper the commands receive, so the SQL counts and the command results cover
    // the same period.
    const QString from = lastTwelveMonths().value(QStringLiteral("dataini")).toString();
    // A shared FROM/WHERE suffix; each count puts its own SELECT in front of it, and the
    // placeholder binds to from.
    const QString sales = QStringLiteral(" FROM venda WHERE empresa_cod = 1 AND stavnd = 'F' AND data_pedido >= ?");
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*)") + sales, {from}), 500);
    EXPECT_GT(
        scalar(QStringLiteral("SELECT COUNT(DISTINCT i.produto_cod) FROM venda v JOIN venda_item i ON "
                              "i.codvnd = v.cod WHERE v.empresa_cod = 1 AND v.stavnd = 'F' AND v.data_pedido >= ?"),
               {from}),
        200);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT canal)") + sales, {from}), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendedor WHERE empresa_cod = 1")), 7);
    // Some sales have no seller, which is what gives the seller rankings their row with an empty
    // name.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*)") + sales + QStringLiteral(" AND vendedor_cod IS NULL"), {from}),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM forma_pagamento WHERE empresa_cod = 1")), 8);
    // All eight payment forms of the company must appear among the period's sales, not merely
    // exist.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT formapgto)") + sales, {from}), 8);
    // The returns ratio is taken over all of the company's orders, with no date bound, and must
    // stay between 1.5% and 4.5%.
    const double all = scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE empresa_cod = 1"));
    const double returned = scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE empresa_cod = 1 AND stavnd = 'D'"));
    EXPECT_GT(returned / all, 0.015);
    EXPECT_LT(returned / all, 0.045);

    // The busiest hours are late morning and afternoon.
    const QJsonArray hours = dataOf(run(QStringLiteral("dashboard.vendas_hora_dia"), lastTwelveMonths()))
                                 .value(QStringLiteral("horas"))
                                 .toArray();
    // Both start below any count, so the first hour read always becomes the peak. Because the
    // comparison is strict, a tie keeps the earlier hour.
    int peak = -1;
    double most = -1;
    for (const QJsonValue &h : hours) {
        const int hora = h[QStringLiteral("hora")].toInt();
        EXPECT_GE(hora, 0);
        EXPECT_LE(hora, 23);
        if (h[QStringLiteral("quantidade")].toDouble() > most) {
            most = h[QStringLiteral("quantidade")].toDouble();
            peak = hora;
        }
    }
    // The peak must fall in one of two windows, 10 to 12 or 15 to 18; the stream output prints the
    // failing hour.
    EXPECT_TRUE((peak >= 10 && peak <= 12) || (peak >= 15 && peak <= 18)) << peak;
}

TEST_F(SalesAnalytics, RankingsAgreeWithTheOrdersAndKeepTheirOrder)
{
    const QJsonObject period = lastTwelveMonths();
    // The kpis total is the reference that each ranking marked sumsToSales must add up to.
    const double totalSales = dataOf(run(QStringLiteral("dashboard.kpis"), period))
                                  .value(QStringLiteral("kpis"))
                                  .toObject()
                                  .value(QStringLiteral("total_vendas"))
                                  .toDouble();
    ASSERT_GT(totalSales, 0);
    // Each case names the command, the array key in its data, the label field each row must carry,
    // and the value field that is summed and must not increase from row to row.
    const struct
    {
        const char *command;
        const char *list;
        const char *name;
        const char *value;
        bool sumsToSales; // every sale falls in exactly one row
    } cases[] = {
        {"dashboard.metas_vendedores", "vendedores", "vendedor", "total", true},
        {"dashboard.performance_vendedores", "vendedores", "vendedor", "valor_total", true},
        {"dashboard.vendas_canal", "canais", "canal", "total", true},
        {"dashboard.vendas_forma_pagamento", "formas_pagamento", "forma_pagamento", "total", true},
        {"dashboard.vendas_hora_dia", "horas", "hora", "total", true},
        {"dashboard.top_clientes", "clientes", "cliente", "total", false},
        {"dashboard.vendas_produto", "produtos", "produto", "total_vendido", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // Asks for limit 500, the highest accepted value (501 is refused in the next test), so the
        // rows are complete and their sum can be compared with the total.
        const QJsonObject a = run(QString::fromLatin1(c.command), with(period, QStringLiteral("limit"), 500));
        ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
        const QJsonArray rows = dataOf(a).value(QLatin1String(c.list)).toArray();
        ASSERT_FALSE(rows.isEmpty());
        double sum = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject r = rows[i].toObject();
            EXPECT_TRUE(r.contains(QLatin1String(c.name)));
            sum += r.value(QLatin1String(c.value)).toDouble();
            // The hours come in hour order, not value order, so only the other lists are checked
            // for a descending value.
            if (i > 0 && QLatin1String(c.list) != u"horas") {
                EXPECT_GE(rows[i - 1][QLatin1String(c.value)].toDouble(), r.value(QLatin1String(c.value)).toDouble());
            }
        }
        if (c.sumsToSales) {
            // The allowed gap grows by 0.05 per row; with 8 rows the sum may differ from the total
            // by up to 0.40.
            EXPECT_NEAR(sum, totalSales, 0.05 * static_cast<double>(rows.size()));
        }
    }

    // The limit is honoured; a seller list keeps the orders without one.
    const QJsonArray top =
        dataOf(run(QStringLiteral("dashboard.vendas_produto"), with(period, QStringLiteral("limit"), 10)))
            .value(QStringLiteral("produtos"))
            .toArray();
    // Exactly 10 rows are expected, which holds because the seed check requires more than 200
    // distinct products in the period.
    EXPECT_EQ(top.size(), 10);
    const QJsonArray sellers =
        dataOf(run(QStringLiteral("dashboard.performance_vendedores"), with(period, QStringLiteral("limit"), 100)))
            .value(QStringLiteral("vendedores"))
            .toArray();
    EXPECT_EQ(sellers.size(), 8); // seven sellers and ""
    bool unnamed = false;
    for (const QJsonValue &s : sellers) {
        unnamed = unnamed || s[QStringLiteral("vendedor")].toString().isEmpty();
        // Each seller's ticket_medio must equal valor_total divided by total_pedidos to within one
        // cent, including the row with no name.
        EXPECT_NEAR(s[QStringLiteral("ticket_medio")].toDouble(),
                    s[QStringLiteral("valor_total")].toDouble() / s[QStringLiteral("total_pedidos")].toDouble(), 0.01);
    }
    // The unnamed row exists because the seed has sales with no vendedor_cod.
    EXPECT_TRUE(unnamed);

    // Status: finished orders are V, and returns show as D.
    QHash<QString, double> byStatus;
    // Maps each stavnd to its total; if a status appeared twice, the later row would overwrite the
    // earlier one.
    for (const QJsonValue &s :
         dataOf(run(QStringLiteral("dashboard.status"), period)).value(QStringLiteral("status")).toArray())
        byStatus.insert(s[QStringLiteral("stavnd")].toString(), s[QStringLiteral("total")].toDouble());
    // Exactly these four statuses must appear, no more and no fewer.
    EXPECT_EQ(QSet<QString>(byStatus.keyBegin(), byStatus.keyEnd()),
              (QSet<QString>{QStringLiteral("V"), QStringLiteral("O"), QStringLiteral("D"), QStringLiteral("C")}));
    // The V total must match the kpis sales total.
    EXPECT_NEAR(byStatus.value(QStringLiteral("V")), totalSales, 0.05);
}

TEST_F(SalesAnalytics, OtherCompaniesAndBadRequestsAreKeptOut)
{
    // Company 2's rankings hold none of company 1's names.
    const QJsonArray mine = dataOf(run(QStringLiteral("dashboard.metas_vendedores"), lastTwelveMonths()))
                                .value(QStringLiteral("vendedores"))
                                .toArray();
    // The same command and period, but with a token for admin of company 2, so only the company
    // differs between the two lists.
    const QJsonArray theirs = dataOf(call(QStringLiteral("dashboard.metas_vendedores"), lastTwelveMonths(),
                                          token(QStringLiteral("admin"), 2)))
                                  .value(QStringLiteral("vendedores"))
                                  .toArray();
    ASSERT_FALSE(theirs.isEmpty());
    for (const QJsonValue &t : theirs) {
        for (const QJsonValue &m : mine) {
            // Empty names are skipped, since both companies may have an unnamed-seller row and
            // those would compare equal.
            if (!m[QStringLiteral("vendedor")].toString().isEmpty()) {
                EXPECT_NE(t[QStringLiteral("vendedor")], m[QStringLiteral("vendedor")]);
            }
        }
    }

    // Each case must be refused: limit 0 and limit 501 are out of range, a text limit is not a
    // number, month 13 appears both in an ISO date and in mes, and a slash date is not ISO.
    const struct
    {
        const char *command;
        QJsonObject params;
    } refused[] = {
        {"dashboard.vendas_produto", {{QStringLiteral("limit"), 0}}},
        {"dashboard.top_clientes", {{QStringLiteral("limit"), 501}}},
        {"dashboard.metas_vendedores", {{QStringLiteral("limit"), QStringLiteral("dez")}}},
        {"dashboard.vendas_canal", {{QStringLiteral("dataini"), QStringLiteral("2024-13-01")}}},
        {"dashboard.kpis", {{QStringLiteral("dataini"), QStringLiteral("01/02/2024")}}},
        {"dashboard.status", {{QStringLiteral("ano"), 2024}, {QStringLiteral("mes"), 13}}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.command);
        const QJsonObject a = run(QString::fromLatin1(c.command), c.params);
        // A refusal must also carry a message, not just a failed status.
        EXPECT_FALSE(isOk(a));
        EXPECT_FALSE(messageOf(a).isEmpty());
    }
    // An empty date is an open bound.
    const QJsonObject open = run(QStringLiteral("dashboard.kpis"),
                                 {{QStringLiteral("dataini"), QString()}, {QStringLiteral("datafim"), QString()}});
    ASSERT_TRUE(isOk(open));
    EXPECT_NEAR(
        dataOf(open)[QStringLiteral("kpis")][QStringLiteral("total_vendas")].toDouble(),
        scalar(QStringLiteral("SELECT ROUND(SUM(vlrtotliq), 2) FROM venda WHERE empresa_cod = 1 AND stavnd = 'F'")),
        0.01);
}

} // namespace

namespace {

using IssuedNfe = ModuleTest;

// Runs nfecns.listar through the base fixture's run, under that fixture's default session.
QJsonObject listNfe(const QJsonObject &params)
{
    return ModuleTest::run(QStringLiteral("nfecns.listar"), params);
}

// Checks the note seed in SQL: count, dates, share of situations, trash, numbering, and the shape
// of each key, protocol and cfop.
TEST_F(IssuedNfe, SeedLooksLikeIssuedNotes)
{
    const double notes = scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1"));
    EXPECT_GE(notes, 400);
    EXPECT_LE(notes, 600);
    // At least one note must be dated today or later; the today-only filter below relies on this.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND demi >= ?"),
                     {QDate::currentDate().toString(Qt::ISODate)}),
              0);
    const double authorised =
        scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND situacao = 'Autorizada'"));
    // About 88% of the notes, within five points, must be Autorizada.
    EXPECT_NEAR(authorised / notes, 0.88, 0.05);
    const double trash = scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND lixeira = 1"));
    EXPECT_GE(trash, 10);
    EXPECT_LE(trash, 20);
    // Series 1 numbered in sequence.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(nnf) - MIN(nnf) + 1 FROM nfe WHERE empresa_cod = 1")), notes);
    QSqlQuery q(s_db->handle());
    ASSERT_TRUE(
        s_db->run(q, QStringLiteral("SELECT idnfe, nprot, cfop, cli_uf, situacao FROM nfe WHERE empresa_cod = 1")));
    while (q.next()) {
        const QString key = q.value(0).toString();
        // ASSERT stops the test at the first key of the wrong length, so the mid() read below
        // always stays inside the key.
        ASSERT_EQ(key.size(), 44);
        EXPECT_EQ(key.mid(20, 2), QStringLiteral("55"));
        const QString prot = q.value(1).toString();
        // Only authorised notes are required to have a 15-character protocol.
        if (q.value(4).toString() == u"Autorizada") {
            EXPECT_EQ(prot.size(), 15);
        }
        // Each note's cfop must be one of these four values.
        EXPECT_TRUE(QStringList({"5102", "5405", "6102", "6108"}).contains(q.value(2).toString()));
    }
}

TEST_F(IssuedNfe, FiltersTotalsAndPaging)
{
    const QDate today = QDate::currentDate();
    // Filter 8 with both dates empty lists every note that is not in the trash; limite 500 lets
    // the page hold all of them.
    const QJsonObject all{{QStringLiteral("tipo_filtro"), 8},
                          {QStringLiteral("data1"), ""},
                          {QStringLiteral("data2"), ""},
                          {QStringLiteral("limite"), 500}};
    const QJsonObject a = listNfe(all);
    ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
    const double notTrash = scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND lixeira = 0"));
    // total_registros and vl_total count every match, not just the page, and both exclude trashed
    // notes.
    EXPECT_EQ(dataOf(a)[QStringLiteral("total_registros")].toDouble(), notTrash);
    EXPECT_NEAR(dataOf(a)[QStringLiteral("vl_total")].toDouble(),
                scalar(QStringLiteral("SELECT SUM(vl_doc) FROM nfe WHERE empresa_cod = 1 AND lixeira = 0")), 0.05);
    // The page holds whichever is smaller: the limit or the number of matches.
    EXPECT_EQ(dataOf(a)[QStringLiteral("nfes")].toArray().size(), std::min(500.0, notTrash));

    // Today only; the page holds 50 at most, the totals count every match.
    const QJsonObject t = listNfe({{QStringLiteral("tipo_filtro"), 0}, {QStringLiteral("limite"), 1}});
    ASSERT_TRUE(isOk(t));
    EXPECT_EQ(dataOf(t)[QStringLiteral("total_registros")].toDouble(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND lixeira = 0 AND demi >= ?"),
                     {today.toString(Qt::ISODate)}));
    EXPECT_LE(dataOf(t)[QStringLiteral("nfes")].toArray().size(), 1);

    // Situation and trash in SQL.
    const QJsonObject cancelled = listNfe({{QStringLiteral("tipo_filtro"), 8},
                                           {QStringLiteral("situacao"), "Cancelada"},
                                           {QStringLiteral("limite"), 500}});
    for (const QJsonValue &n : dataOf(cancelled)[QStringLiteral("nfes")].toArray()) // NOLINT
        EXPECT_EQ(n[QStringLiteral("situacao")].toString(), QStringLiteral("Cancelada"));
    EXPECT_GT(dataOf(cancelled)[QStringLiteral("total_registros")].toDouble(), 0);
    // With lixeira true the list counts only trashed notes, the complement of the first query.
    const QJsonObject trash = listNfe(
        {{QStringLiteral("tipo_filtro"), 8}, {QStringLiteral("lixeira"), true}, {QStringLiteral("limite"), 500}});
    EXPECT_EQ(dataOf(trash)[QStringLiteral("total_registros")].toDouble(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM nfe WHERE empresa_cod = 1 AND lixeira = 1")));

    // The search: by number, by formatted CNPJ/CPF and by part of the key;
    // wildcards are taken literally.
    QSqlQuery q(s_db->handle());
    // Picks a note whose cli_cnpjcpf has 14 characters, so that it can be split into the masked
    // form below.
    ASSERT_TRUE(
        s_db->run(q, QStringLiteral("SELECT nnf, cli_cnpjcpf, idnfe FROM nfe WHERE empresa_cod = 1 AND lixeira = 0 "
                                    "AND length(cli_cnpjcpf) = 14 LIMIT 1")));
    ASSERT_TRUE(q.next());
    const QString cnpj = q.value(1).toString();
    // Splits the 14 characters as 2.3.3/4-2; the search must find the note when given this masked
    // text.
    const QString formatted = QStringLiteral("%1.%2.%3/%4-%5")
                                  .arg(cnpj.left(2), cnpj.mid(2, 3), cnpj.mid(5, 3), cnpj.mid(8, 4), cnpj.mid(12));
    const struct
    {
        QString filtro;
        bool some;
    } searches[] = {{q.value(0).toString(), true},
                    {formatted, true},
                    {q.value(2).toString().mid(25, 12), true},
                    {QStringLiteral("%"), false},
                    {QStringLiteral("_"), false}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.filtro.toStdString());
        const QJsonObject r = listNfe({{QStringLiteral("tipo_filtro"), 1}, {QStringLiteral("filtro"), s.filtro}});
        ASSERT_TRUE(isOk(r));
        // Whether anything matched must agree with the case's some flag, in both directions.
        EXPECT_EQ(dataOf(r)[QStringLiteral("total_registros")].toDouble() > 0, s.some);
    }

    // Other filter kinds and malformed dates are refused.
    for (const QJsonObject &bad :
         {QJsonObject{{QStringLiteral("tipo_filtro"), 3}},
          QJsonObject{{QStringLiteral("tipo_filtro"), 8}, {QStringLiteral("data1"), "05/01/2025"}},
          QJsonObject{{QStringLiteral("tipo_filtro"), 1}}}) {
        const QJsonObject r = listNfe(bad);
        EXPECT_FALSE(isOk(r));
        EXPECT_FALSE(messageOf(r).isEmpty());
    }
    // Another company's notes are not listed.
    const QJsonObject other = call(QStringLiteral("nfecns.listar"), all, token(QStringLiteral("admin"), 2));
    for (const QJsonValue &n : dataOf(other)[QStringLiteral("nfes")].toArray()) {
        for (const QJsonValue &m : dataOf(a)[QStringLiteral("nfes")].toArray()) {
            ASSERT_NE(n[QStringLiteral("idnfe")], m[QStringLiteral("idnfe")]);
        }
    }
}

} // namespace
