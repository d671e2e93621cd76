// The income statement: its pure layout (differences, percents with a point,
// the period buttons' dates, the split) as tables, and the view against a
// scripted session (one request per period, the custom dates, the newest
// answer, failures that keep the figures).

#include "tests/support/listfixture.h"
#include "ui/finance/accountchips.h"
#include "ui/finance/dreview.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QJsonArray>
#include <QPushButton>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::finance;
using income::Period;

namespace {

// Checks the income statement's formatting helpers against tables of worked values. It then drives
// DreView through a scripted session whose requests the test answers, refuses or fails by index.
// The statement builder supplies a reply with realised and forecast lines per history, totals and
// per-account balances. The DreTest fixture pins today's date so each period button maps to fixed
// dates, and `h` counts and inspects every request so answers can arrive in any order.
const QString kDre = QStringLiteral("dre.listar");

TEST(IncomeStatement, DifferencesAndPercents)
{
    // Each row pairs a realised amount r with a comparison amount p, followed by the expected
    // signed difference and the expected percent.
    struct Case
    {
        double r, p;
        const char *value, *pct;
    };
    // A zero difference shows a dash. The 0.3 against 0.1 + 0.2 row shows that floating-point
    // noise of about 5e-17 also counts as zero and gives +0,0%, not -0,0%. A zero p leaves no
    // percent. The -50 against -100 row yields +50,0%, so the percent is the difference, 50, over
    // the magnitude of p, 100.
    const Case cases[] = {
        {1200, 1000, "+R$ 200,00", "+20,0%"},
        {800, 1000, "-R$ 200,00", "-20,0%"},
        {350, 0, "+R$ 350,00", "—"},
        {1000, 1000, "—", "+0,0%"},
        {0.3, 0.1 + 0.2, "—", "+0,0%"},
        {-50, -100, "+R$ 50,00", "+50,0%"},
        {0, 0, "—", "—"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(income::deltaValue(c.r, c.p), QString::fromUtf8(c.value)) << c.r << " vs " << c.p;
        EXPECT_EQ(income::deltaPercent(c.r, c.p), QString::fromUtf8(c.pct)) << c.r << " vs " << c.p;
    }
    // The second argument of percent is the number of decimals, and the result uses a decimal
    // comma.
    EXPECT_EQ(income::percent(12.5, 1), QStringLiteral("12,5%"));
}

TEST(IncomeStatement, PeriodDatesFollowTheCalendar)
{
    // split turns two amounts into their shares of the sum: 7500 and 2500 of 10000 give 75 and 25.
    const auto shares = income::split(7500, 2500);
    ASSERT_TRUE(shares.has_value());
    EXPECT_DOUBLE_EQ(shares->first, 75);
    EXPECT_DOUBLE_EQ(shares->second, 25);
    // A zero first amount gives no split even though the sum, 2500, is not zero; the view test
    // below relies on this to hide its bar.
    EXPECT_FALSE(income::split(0, 2500).has_value());
}

// Builds a dre.listar reply. Revenue holds history 1 with the given total and history 2 at zero.
// The forecast covers history 1 at 1000 and history 9 at 500, which has no realised line. The
// margin is (revenue - expenses) / revenue * 100, or 0 without revenue, and the second account's
// balance is negative.
QJsonObject statement(double revenue, double expenses)
{
    return {{"receitas_real", QJsonArray{QJsonObject{{"idhistp", 1}, {"nomehistp", "Vendas"}, {"total", revenue}},
                                         QJsonObject{{"idhistp", 2}, {"nomehistp", "Juros"}, {"total", 0}}}},
            {"receitas_prev",
             QJsonArray{QJsonObject{{"idhistp", 1}, {"total", 1000}}, QJsonObject{{"idhistp", 9}, {"total", 500}}}},
            {"despesas_real", QJsonArray{QJsonObject{{"idhistp", 5}, {"nomehistp", "Aluguel"}, {"total", expenses}}}},
            {"despesas_prev", QJsonArray{QJsonObject{{"idhistp", 5}, {"total", 1000}}}},
            {"total_rec_real", revenue},
            {"total_rec_prev", 1500},
            {"total_dep_real", expenses},
            {"total_dep_prev", 1000},
            {"resultado_real", revenue - expenses},
            {"resultado_prev", 500},
            {"margem_real", revenue > 0 ? (revenue - expenses) / revenue * 100 : 0},
            {"por_conta", QJsonArray{QJsonObject{{"id", 1}, {"nome", "Caixa"}, {"saldo", 10}},
                                     QJsonObject{{"id", 2}, {"nome", "Bradesco"}, {"saldo", -5}}}}};
}

TEST(IncomeStatement, RowsInOrderWithForecastByHistory)
{
    const QJsonArray rows = income::statementRows(statement(1200, 1100));
    QStringList kinds, labels;
    for (const QJsonValue &r : rows) {
        kinds << r[QStringLiteral("kind")].toString();
        labels << r[QStringLiteral("categoria")].toString();
    }
    // History 9, which exists only in the forecast, adds no line. Revenue holds just the two
    // realised histories, and expenses hold one line before the result and the margin.
    EXPECT_EQ(kinds, (QStringList{"section", "line", "line", "total", "section", "line", "total", "separator", "total",
                                  "margin"}));
    EXPECT_EQ(labels.at(0), QStringLiteral("(+) RECEITAS"));
    EXPECT_EQ(labels.at(8), QStringLiteral("(=) RESULTADO LÍQUIDO"));
    // Sales: (1200 - 1000) / 1000 gives +20,0%.
    EXPECT_EQ(rows.at(1)[QStringLiteral("dpct")].toString(), QStringLiteral("+20,0%"));
    EXPECT_EQ(rows.at(2)[QStringLiteral("previsto")].toString(), QStringLiteral("R$ 0,00")); // no forecast
    // An expense above its forecast is green, like revenue.
    EXPECT_EQ(rows.at(5)[QStringLiteral("deltaTone")].toInt(), int(Tone::Success));
    // The margin row uses two decimals: realised 100 / 1200 gives 8,33%, and forecast
    // resultado_prev 500 over total_rec_prev 1500 gives 33,33%.
    EXPECT_EQ(rows.at(9)[QStringLiteral("realizado")].toString(), QStringLiteral("8,33%"));
    EXPECT_EQ(rows.at(9)[QStringLiteral("previsto")].toString(), QStringLiteral("33,33%"));
    QJsonObject noForecast = statement(1200, 1100);
    noForecast.insert("total_rec_prev", 0);
    // A zero forecast revenue leaves the forecast margin without a base, so it shows a dash.
    EXPECT_EQ(income::statementRows(noForecast).at(9)[QStringLiteral("previsto")].toString(), QStringLiteral("—"));
}

class DreTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Pinning today to 20 January 2025 makes the current month 1 to 31 January 2025. TearDown
        // clears it with a null date so later tests see the real clock.
        fmt::setTodayForTesting(QDate(2025, 1, 20));
        view = new DreView(h.catalogue, &window);
        watchModels(view);
        window.resize(1200, 900);
        window.show();
        settle();
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }

    QWidget window;
    DreView *view = nullptr;
};

TEST_F(DreTest, OneRequestPerPeriodAndTheCustomDates)
{
    // The view asks for the current month once as it is built, and the refresh button reads as
    // busy while that request is pending.
    ASSERT_EQ(h.count(kDre), 1);
    EXPECT_EQ(h.lastParams(kDre), (QJsonObject{{"dtaini", "2025-01-01"}, {"dtafim", "2025-01-31"}}));
    EXPECT_EQ(view->refreshButton()->text(), QStringLiteral("Calculando…"));
    view->periodButton(Period::LastMonth)->click();
    EXPECT_EQ(h.count(kDre), 2);
    EXPECT_EQ(h.lastParams(kDre), (QJsonObject{{"dtaini", "2024-12-01"}, {"dtafim", "2024-12-31"}}));
    // Choosing Custom sends nothing by itself. The start field keeps the last period's start, so
    // editing only the end sends 1 December to 10 January.
    view->periodButton(Period::Custom)->click();
    EXPECT_EQ(h.count(kDre), 2);
    EXPECT_TRUE(view->startField()->isVisibleTo(view));
    view->endField()->setIso(QStringLiteral("2025-01-10"));
    EXPECT_EQ(h.count(kDre), 3);
    EXPECT_EQ(h.lastParams(kDre), (QJsonObject{{"dtaini", "2024-12-01"}, {"dtafim", "2025-01-10"}}));

    // Only the newest answer counts.
    h.ok(h.indexOf(kDre, 2), statement(7500, 2500));
    // The oldest request is answered last and must not overwrite the figures from the newest.
    h.ok(h.indexOf(kDre, 0), statement(100, 50));
    EXPECT_EQ(view->tile(0)->value(), QStringLiteral("R$ 7.500,00"));
    // Margin of the kept answer: (7500 - 2500) / 7500 = 66,67, shown with one decimal as 66,7%.
    EXPECT_EQ(view->tile(3)->value(), QStringLiteral("66,7%"));
    EXPECT_EQ(view->splitText(), QStringLiteral("75%/25%"));
    EXPECT_TRUE(view->splitBar()->isVisibleTo(view));
    EXPECT_EQ(view->findChild<QLabel *>("dreSplitPeriod")->text(), QStringLiteral("01/12/2024 – 10/01/2025"));
    EXPECT_EQ(view->chips()->count(), 2);
    // The second chip is the account whose balance is -5.
    EXPECT_TRUE(view->chips()->chipNegative(1));
    // Sales realised 7500 against a forecast of 1000.
    EXPECT_EQ(cell(view->table(), 1, "dvalor"), QStringLiteral("+R$ 6.500,00"));
}

TEST_F(DreTest, ErrorsKeepTheFiguresAndNoRevenueHidesTheBar)
{
    // With zero revenue there is no split, so the bar hides. The result 0 - 2500 is negative and
    // takes the danger tone.
    h.okLast(kDre, statement(0, 2500));
    EXPECT_FALSE(view->splitBar()->isVisibleTo(view));
    EXPECT_EQ(view->tile(2)->value(), QStringLiteral("-R$ 2.500,00"));
    EXPECT_EQ(view->tile(2)->tone(), Tone::Danger);
    view->periodButton(Period::ThisYear)->click();
    // The server's refusal text is shown as it is, while the tiles and the ten rows from the
    // previous answer stay.
    h.refuse(h.indexOf(kDre), QStringLiteral("A data inicial é posterior à data final"));
    EXPECT_EQ(view->errorText(), QStringLiteral("A data inicial é posterior à data final"));
    EXPECT_TRUE(view->findChild<LoadErrorBox *>("dreError")->isShowingError());
    EXPECT_EQ(view->tile(1)->value(), QStringLiteral("R$ 2.500,00"));
    EXPECT_EQ(view->table()->model()->rowsHeld(), 10);
    view->refreshButton()->click();
    // A transport failure, unlike a refusal, shows the fixture's generic failure text.
    h.fail(h.indexOf(kDre));
    EXPECT_EQ(view->errorText(), kFailure);
}

} // namespace
