// The Finance analyses on the server: one day-by-day cash engine, one
// category query behind the dashboard sums and the income statement, the
// overdue lists and the payment projection, cross-checked against the
// tables of a database seeded for a fixed day.

#include "server/commands/booksanalysis.h"
#include "tests/server/moduletestbase.h"

#include <QDate>

#include <cmath>

using namespace orvala;
using namespace orvala::test;

namespace {

// The day the Analysis suite's database is fixed to; the '2026-03-15' literals in the SQL below
// stand for this today.
const QDate kToday(2026, 3, 15);

TEST(BooksAnalysis, DayBalancesRunFromTheOpeningAndMarginNeverDividesByZero)
{
    // Day one nets 1000 - 200 + 50 - 0 = 850 and day two -300; cumulative starts from the 10000
    // opening: 10000 + 850 = 10850, then 10850 - 300 = 10550.
    QList<server::books::Day> days{{QDate(2026, 1, 1), 1000, 200, 50, 0}, {QDate(2026, 1, 2), 0, 0, 0, 300}};
    server::books::accumulate(days, 10000);
    EXPECT_EQ(days.at(0).balance, 850);
    EXPECT_EQ(days.at(0).cumulative, 10850);
    EXPECT_EQ(days.at(1).balance, -300);
    EXPECT_EQ(days.at(1).cumulative, 10550);

    struct Case
    {
        qint64 revenue, result;
        double margin;
    };
    // The margin is result over revenue as a percentage to two decimals, e.g. 100 / 300 gives
    // 33.33 and -3000 / 1000 gives -300; zero revenue gives 0 instead of a division.
    for (const Case &c : {Case{0, -500, 0}, Case{100000, 25000, 25}, Case{300, 100, 33.33}, Case{1000, -3000, -300}})
        EXPECT_DOUBLE_EQ(server::books::margin(c.revenue, c.result), c.margin) << c.revenue << ' ' << c.result;
}

// Fills the inherited statics directly with a fresh database fixed on kToday instead of going
// through openDatabase and the seed cache; the inherited TearDownTestSuite frees them.
class Analysis : public ModuleTest
{
public:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_settings = new server::ServerSettings;
        s_settings->fixedToday = kToday;
        s_settings->dataFile = s_dir->filePath(QStringLiteral("demo.sqlite"));
        s_db = new server::Database;
        const auto error = s_db->open(s_settings->dataFile, *s_settings);
        ASSERT_FALSE(error.has_value()) << qPrintable(*error);
        s_dispatcher = new server::CommandDispatcher(*s_settings, *s_db);
    }
    // Records a failure unless the status is ok, and returns only the data part, which is empty if
    // the command failed.
    static QJsonObject ok(const QString &command, const QJsonObject &data)
    {
        const QJsonObject a = run(command, data);
        EXPECT_TRUE(isOk(a)) << qPrintable(command) << ": " << qPrintable(messageOf(a));
        return dataOf(a);
    }
    // Sums in the tables are in integer cents while replies give currency units, so SQL figures
    // are divided by 100 before comparing.
    static double cents(const QString &sql, const QVariantList &values) { return scalar(sql, values) / 100.0; }
};

TEST_F(Analysis, CashFlowIsOneRowPerDayAndAddsUp)
{
    const QJsonObject data =
        ok(QStringLiteral("fluxocaixa.listar"), {{"dtaini", "2026-03-01"}, {"dtafim", "2026-04-30"}});
    const QJsonArray days = data.value("fluxo").toArray();
    // One row per calendar day, both ends included: 31 days of March plus 30 of April make 61.
    ASSERT_EQ(days.size(), 61);
    // Opening balance: all company-1 accounts' opening balances plus every 'A' or 'F' posting
    // dated before the period, credits added and debits subtracted.
    const double opening =
        cents(QStringLiteral("SELECT (SELECT SUM(saldo_inicial) FROM cntfin WHERE empresa_cod = 1) + (SELECT "
                             "SUM(CASE WHEN tiplnc = 'C' THEN vlr ELSE -vlr END) FROM lancamento WHERE empresa_cod = "
                             "1 AND status IN ('A', 'F') AND dtalnc < '2026-03-01')"),
              {});
    // running replays the cumulative balance from the opening; realC and prevD collect period
    // totals to check against the tables.
    double running = opening, realC = 0, prevD = 0;
    for (int i = 0; i < days.size(); ++i) {
        const QJsonObject d = days.at(i).toObject();
        EXPECT_EQ(d.value("dtaref").toString(), QDate(2026, 3, 1).addDays(i).toString(Qt::ISODate));
        // A day's balance is its real and forecast credits minus its real and forecast debits;
        // replies carry two decimals, hence the half-cent tolerance.
        const double dia = d.value("real_c").toDouble() + d.value("prev_c").toDouble() - d.value("real_d").toDouble()
                           - d.value("prev_d").toDouble();
        EXPECT_NEAR(d.value("saldo_dia").toDouble(), dia, 0.005);
        running += dia;
        EXPECT_NEAR(d.value("saldo_acumulado").toDouble(), running, 0.005);
        realC += d.value("real_c").toDouble();
        prevD += d.value("prev_d").toDouble();
    }
    EXPECT_NEAR(data.value("saldo_previsto").toDouble(), running, 0.005);
    EXPECT_NEAR(
        realC,
        cents(QStringLiteral("SELECT SUM(vlr) FROM lancamento WHERE empresa_cod = 1 AND tiplnc = 'C' AND status "
                             "IN ('A', 'F') AND dtalnc BETWEEN '2026-03-01' AND '2026-04-30'"),
              {}),
        0.005);
    // Overdue open payables count on the first day.
    EXPECT_NEAR(prevD,
                cents(QStringLiteral("SELECT SUM(vlrsld) FROM previsao WHERE empresa_cod = 1 AND tiplnc = 'D' AND "
                                     "status IN ('A', 'P', 'I') AND dtavnc <= '2026-04-30'"),
                      {}),
                0.005);
    // a_pagar is the total of forecast debits across the period, overdue ones included.
    EXPECT_NEAR(data.value("a_pagar").toDouble(), prevD, 0.005);
    EXPECT_GT(days.at(0).toObject().value("prev_d").toDouble(), days.at(1).toObject().value("prev_d").toDouble());

    // The dashboard's projection is the same engine from today.
    const QJsonArray projection =
        ok(QStringLiteral("financeiro.fluxo_caixa"), {{"dias", 30}}).value("projecao").toArray();
    // dias 30 yields 30 rows, matched against 15 March to 13 April, which is also 30 days (17 in
    // March, 13 in April).
    ASSERT_EQ(projection.size(), 30);
    const QJsonArray fromToday =
        ok(QStringLiteral("fluxocaixa.listar"), {{"dtaini", "2026-03-15"}, {"dtafim", "2026-04-13"}})
            .value("fluxo")
            .toArray();
    for (int i = 0; i < 30; ++i) {
        const QJsonObject a = projection.at(i).toObject(), b = fromToday.at(i).toObject();
        // The projection's entradas per day equal that day's real plus forecast credits.
        EXPECT_NEAR(a.value("entradas").toDouble(), b.value("real_c").toDouble() + b.value("prev_c").toDouble(), 0.005);
        EXPECT_NEAR(a.value("saldo_acumulado").toDouble(), b.value("saldo_acumulado").toDouble(), 0.005);
    }

    // One account: its balance alone.
    const qint64 account =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM cntfin WHERE empresa_cod = 1")));
    const QJsonObject one = ok(QStringLiteral("fluxocaixa.listar"),
                               {{"dtaini", "2026-03-01"}, {"dtafim", "2026-03-31"}, {"idcnt", account}});
    // With idcnt the accounts list holds that account alone, and the total equals its balance
    // exactly.
    ASSERT_EQ(one.value("contas").toArray().size(), 1);
    EXPECT_EQ(one.value("saldo_total").toDouble(),
              one.value("contas").toArray().at(0)[QStringLiteral("saldo")].toDouble());
}

TEST_F(Analysis, CategorySumsAndTheStatementShareOneQuery)
{
    // February 2026 by date range for the statement and by year and month for the category
    // commands, so both cover the same days.
    const QJsonObject dre = ok(QStringLiteral("dre.listar"), {{"dtaini", "2026-02-01"}, {"dtafim", "2026-02-28"}});
    const QJsonObject month{{"ano", 2026}, {"mes", 2}};
    double revenue = 0, expenses = 0;
    for (const QJsonValue &r :
         ok(QStringLiteral("financeiro.receitas_por_categoria"), month).value("receitas").toArray())
        revenue += r[QStringLiteral("valor_total")].toDouble();
    for (const QJsonValue &r :
         ok(QStringLiteral("financeiro.despesas_por_categoria"), month).value("despesas").toArray())
        expenses += r[QStringLiteral("valor_total")].toDouble();
    EXPECT_NEAR(revenue, dre.value("total_rec_real").toDouble(), 0.005);
    EXPECT_NEAR(expenses, dre.value("total_dep_real").toDouble(), 0.005);
    EXPECT_GT(revenue, 0);
    EXPECT_NEAR(dre.value("resultado_real").toDouble(), revenue - expenses, 0.005);
    // The margin is checked as a percentage rounded to two decimals; the 0.011 tolerance allows
    // one step of that rounding.
    EXPECT_NEAR(dre.value("margem_real").toDouble(), std::round((revenue - expenses) / revenue * 10000) / 100, 0.011);
    // Forecast revenue counts every credit forecast due in the month whose status is not 'L'.
    EXPECT_NEAR(dre.value("total_rec_prev").toDouble(),
                cents(QStringLiteral("SELECT SUM(vlr) FROM previsao WHERE empresa_cod = 1 AND tiplnc = 'C' AND status "
                                     "<> 'L' AND dtavnc BETWEEN '2026-02-01' AND '2026-02-28'"),
                      {}),
                0.005);
    EXPECT_FALSE(dre.value("por_conta").toArray().isEmpty());

    // A new posting shows at once.
    const qint64 account =
        static_cast<qint64>(scalar(QStringLiteral("SELECT MIN(id) FROM cntfin WHERE empresa_cod = 1")));
    // Imports one positive transaction dated 14 February to the lowest-id account; the posting
    // stays in the suite's database for the tests that run after this one.
    ok(QStringLiteral("conciliacao.importar"),
       {{"idcnt", account},
        {"transacoes", QJsonArray{QJsonObject{{"fitid", "DRE1"}, {"dtposted", "2026-02-14"}, {"trnamt", 123.45}}}}});
    EXPECT_NEAR(ok(QStringLiteral("dre.listar"), {{"dtaini", "2026-02-01"}, {"dtafim", "2026-02-28"}})
                    .value("total_rec_real")
                    .toDouble(),
                revenue + 123.45, 0.005);

    // Empty dates give empty lists; no revenue gives a margin of 0.
    const QJsonObject empty = ok(QStringLiteral("dre.listar"), {{"dtaini", ""}, {"dtafim", ""}});
    EXPECT_TRUE(empty.value("receitas_real").toArray().isEmpty());
    EXPECT_EQ(empty.value("margem_real").toDouble(), 0.0);
    EXPECT_TRUE(empty.value("margem_real").isDouble());
    // The category commands take dataini and datafim, unlike the dtaini and dtafim of dre.listar
    // and fluxocaixa.listar.
    EXPECT_TRUE(ok(QStringLiteral("financeiro.receitas_por_categoria"), {{"dataini", ""}, {"datafim", ""}})
                    .value("receitas")
                    .toArray()
                    .isEmpty());
}

TEST_F(Analysis, BadPeriodsAreRefused)
{
    struct Case
    {
        const char *command;
        QJsonObject data;
        const char *message;
    };
    // Each case pairs a command and bad input with a fragment of the expected message: end before
    // start, a span of six years against the three-year limit, 30 February, and an unknown account
    // id.
    const QList<Case> cases = {
        {"dre.listar", {{"dtaini", "2026-03-02"}, {"dtafim", "2026-03-01"}}, "posterior"},
        {"fluxocaixa.listar", {{"dtaini", "2026-03-02"}, {"dtafim", "2026-03-01"}}, "posterior"},
        {"financeiro.receitas_por_categoria", {{"dataini", "2026-03-02"}, {"datafim", "2026-03-01"}}, "posterior"},
        {"fluxocaixa.listar", {{"dtaini", "2020-01-01"}, {"dtafim", "2026-01-01"}}, "3 anos"},
        {"dre.listar", {{"dtaini", "2026-02-30"}, {"dtafim", "2026-03-01"}}, "Data inválida"},
        {"fluxocaixa.listar", {{"idcnt", 999999}}, "não encontrada"},
    };
    for (const Case &c : cases) {
        const QJsonObject a = run(QString::fromLatin1(c.command), c.data);
        EXPECT_FALSE(isOk(a)) << c.command;
        EXPECT_TRUE(messageOf(a).contains(QString::fromUtf8(c.message)))
            << c.command << ": " << qPrintable(messageOf(a));
    }
}

TEST_F(Analysis, OverdueListsAndThePaymentProjection)
{
    // Asks for up to 100000 titles; the expected size below shows the list stops at 500.
    const QJsonArray overdue =
        ok(QStringLiteral("financeiro.titulos_vencidos"), {{"limit", 100000}}).value("titulos_vencidos").toArray();
    // Overdue means open statuses 'A', 'P' or 'I' with a due date strictly before today,
    // receivables and payables alike.
    const double count = scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE empresa_cod = 1 AND status IN "
                                               "('A', 'P', 'I') AND dtavnc < '2026-03-15'"));
    EXPECT_EQ(overdue.size(), std::min(count, 500.0));
    QSet<QString> kinds;
    // Rows are ordered by days overdue, largest first, and both kinds of title appear.
    for (int i = 1; i < overdue.size(); ++i) {
        EXPECT_GE(overdue.at(i - 1)[QStringLiteral("dias_vencido")].toInt(),
                  overdue.at(i)[QStringLiteral("dias_vencido")].toInt());
        kinds.insert(overdue.at(i)[QStringLiteral("tipo")].toString());
    }
    EXPECT_EQ(kinds, (QSet<QString>{"A RECEBER", "A PAGAR"}));

    const QJsonObject delinquency = ok(QStringLiteral("financeiro.inadimplencia"), {});
    // The delinquency count covers receivables ('C') only, unlike the overdue list.
    EXPECT_EQ(
        delinquency.value("inadimplencia")[QStringLiteral("total_titulos_vencidos")].toDouble(),
        scalar(QStringLiteral("SELECT COUNT(*) FROM previsao WHERE empresa_cod = 1 AND tiplnc = 'C' AND status IN "
                              "('A', 'P', 'I') AND dtavnc < '2026-03-15'")));
    EXPECT_FALSE(delinquency.value("clientes_inadimplentes").toArray().isEmpty());

    // Payables due from 15 March to 15 September grouped by month; the month totals must add up to
    // their open balances.
    const QJsonArray months = ok(QStringLiteral("financeiro.projecao_pagamentos"),
                                 {{"agrupar_por", "mes"}, {"dataini", "2026-03-15"}, {"datafim", "2026-09-15"}})
                                  .value("projecao")
                                  .toArray();
    double total = 0;
    for (const QJsonValue &m : months)
        total += m[QStringLiteral("total")].toDouble();
    EXPECT_NEAR(
        total,
        cents(QStringLiteral("SELECT SUM(vlrsld) FROM previsao WHERE empresa_cod = 1 AND tiplnc = 'D' AND status "
                             "IN ('A', 'P', 'I') AND dtavnc BETWEEN '2026-03-15' AND '2026-09-15'"),
              {}),
        0.005);
    ASSERT_FALSE(months.isEmpty());
    // Comparing year * 100 + month, e.g. 202603 < 202604, checks months run in order with none
    // repeated.
    for (int i = 1; i < months.size(); ++i)
        EXPECT_LT(months.at(i - 1)[QStringLiteral("ano")].toInt() * 100
                      + months.at(i - 1)[QStringLiteral("mes")].toInt(),
                  months.at(i)[QStringLiteral("ano")].toInt() * 100 + months.at(i)[QStringLiteral("mes")].toInt());
}

} // namespace
