// The cash flow: the series cut from the daily rows as tables, and the view
// against a scripted session (presets, custom dates, the account choice,
// the daily table, failures).

#include "tests/support/listfixture.h"
#include "ui/finance/accountchips.h"
#include "ui/finance/cashflowview.h"
#include "ui/finance/financeseries.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::finance;

namespace {

// The command name the view sends for the cash flow. It is used to count requests and to answer
// them.
const QString kList = QStringLiteral("fluxocaixa.listar");

// Builds `count` daily rows from `from`. Day 0 has a realised inflow of 150 and no forecast one;
// every later day forecasts 10. Each day has outflows of 1 forecast and 2 realised, and the
// running balance is 100 plus the day's index.
QJsonArray days(const QDate &from, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"dtaref", from.addDays(i).toString(Qt::ISODate)},
                               {"prev_c", i == 0 ? 0 : 10},
                               {"prev_d", 1},
                               {"real_c", i == 0 ? 150 : 0},
                               {"real_d", 2},
                               {"saldo_dia", 0},
                               {"saldo_acumulado", 100 + i}});
    return out;
}

TEST(FinanceSeries, WeeksFromTheFirstDayAndTheDashboardWeeks)
{
    // 61 days split into eight full weeks of seven days plus one of five, giving 9 weeks. Week
    // one's inflow is 150 + 6×10 = 210, summing forecast and realised. Its outflow is 7×(1+2) =
    // 21, and the last week's is 5×3 = 15.
    const QList<series::Week> weeks = series::weeks(days(QDate(2025, 3, 10), 61));
    ASSERT_EQ(weeks.size(), 9);
    EXPECT_EQ(weeks.first().label, QStringLiteral("10/03/2025"));
    EXPECT_DOUBLE_EQ(weeks.first().in, 150 + 6 * 10);
    EXPECT_DOUBLE_EQ(weeks.first().out, 7 * 3);
    EXPECT_EQ(weeks.last().label, QStringLiteral("05/05/2025"));
    EXPECT_DOUBLE_EQ(weeks.last().out, 5 * 3); // five days
    EXPECT_TRUE(series::weeks({}).isEmpty());

    struct Case
    {
        int rows;
        QList<charts::ChartPoint> points;
    };
    // Each point takes the running balance at the end of its week. With 30 rows that is rows 6,
    // 13, 20 and 27, giving 106, 113, 120 and 127. With 10 rows the second, partial week ends at
    // row 9, giving 109.
    const Case cases[] = {
        {30, {{"Sem 1", 106}, {"Sem 2", 113}, {"Sem 3", 120}, {"Sem 4", 127}}},
        {10, {{"Sem 1", 106}, {"Sem 2", 109}}},
        {0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(series::weeklyBalance(days(QDate(2025, 3, 10), c.rows)), c.points) << c.rows;
}

TEST(FinanceSeries, ProjectionLabelsAndEndRollOver)
{
    // A projection with a month is labelled as a short month and a two-digit year. One with a null
    // month and a week number is labelled "Sem" and the week.
    EXPECT_EQ(series::projectionLabel({{"ano", 2025}, {"mes", 3}, {"total", 1}}), QStringLiteral("Mar/25"));
    EXPECT_EQ(series::projectionLabel({{"ano", 2025}, {"semana", 2}, {"mes", QJsonValue()}}), QStringLiteral("Sem 2"));
    struct Case
    {
        QDate today, end;
    };
    // A day missing from the target month rolls over into the next month. The 31st landing in a
    // 28-day February becomes the 3rd of March, or the 2nd in a leap year, and a 31st landing in
    // June becomes the 1st of July.
    const Case cases[] = {
        {QDate(2025, 3, 10), QDate(2025, 9, 10)}, {QDate(2025, 8, 31), QDate(2026, 3, 3)},
        {QDate(2027, 8, 31), QDate(2028, 3, 2)}, // leap year
        {QDate(2025, 12, 31), QDate(2026, 7, 1)}, {QDate(2025, 7, 31), QDate(2026, 1, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(series::sixMonthsAhead(c.today), c.end) << qPrintable(c.today.toString(Qt::ISODate));
}

class CashFlowTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Today is fixed so that the default period and the formatted dates are predictable.
        // TearDown clears it with an invalid date.
        fmt::setTodayForTesting(QDate(2025, 3, 10));
        view = new CashFlowView(h.catalogue, themes, &window);
        watchModels(view);
        window.resize(1200, 900);
        window.show();
        settle();
        // Answers the accounts request with one account, id 4, so the account box has an entry at
        // index 1.
        h.okLast(QStringLiteral("cntfin.listar"), {{"items", QJsonArray{QJsonObject{{"id", 4}, {"nome", "Itaú"}}}}});
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }
    // A full answer with a negative forecast balance of -200 and `count` daily rows.
    static QJsonObject answer(int count)
    {
        return {{"saldo_total", 1000},
                {"a_receber", 300},
                {"a_pagar", 500},
                {"saldo_previsto", -200},
                {"contas", QJsonArray{QJsonObject{{"id", 4}, {"nome", "Itaú"}, {"saldo", 1000}}}},
                {"fluxo", days(QDate(2025, 3, 10), count)}};
    }

    theme::ThemeManager themes;
    QWidget window;
    CashFlowView *view = nullptr;
};

TEST_F(CashFlowTest, OpensOnSixtyDaysAndSendsOneRequestPerChange)
{
    ASSERT_EQ(h.count(kList), 1);
    // The default period runs from today to 60 days later, and the opening sends exactly one
    // request.
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"dtaini", "2025-03-10"}, {"dtafim", "2025-05-09"}}));
    h.okLast(kList, answer(61));
    EXPECT_EQ(view->card(3)->value(), QStringLiteral("-R$ 200,00"));
    EXPECT_EQ(view->card(3)->tone(), Tone::Danger);
    EXPECT_EQ(view->inflowChart()->points().size(), 9);
    EXPECT_EQ(view->periodText(), QStringLiteral("10/03/2025 – 09/05/2025"));
    // A zero forecast inflow shows as a dash, not as a zero amount.
    EXPECT_EQ(cell(view->table(), 0, "prev_c"), QStringLiteral("—"));
    EXPECT_EQ(cell(view->table(), 0, "real_c"), QStringLiteral("R$ 150,00"));
    EXPECT_EQ(view->chips()->count(), 1);

    // Each change sends one request: the preset (2), account 4, which adds idcnt (3), and back to
    // all accounts, which drops idcnt (4).
    view->presetButton(CashFlowView::Days30)->click();
    EXPECT_EQ(h.count(kList), 2);
    EXPECT_EQ(h.lastParams(kList).value("dtafim").toString(), QStringLiteral("2025-04-09"));
    view->accountBox()->setCurrentIndex(1);
    EXPECT_EQ(h.lastParams(kList).value("idcnt").toInt(), 4);
    view->accountBox()->setCurrentIndex(0);
    EXPECT_FALSE(h.lastParams(kList).contains("idcnt"));
    EXPECT_EQ(h.count(kList), 4);
    // Choosing Custom sends nothing by itself; the request goes out only when a date changes,
    // which makes the fifth.
    view->presetButton(CashFlowView::Custom)->click();
    EXPECT_EQ(h.count(kList), 4);
    view->endField()->setIso(QStringLiteral("2025-03-20"));
    EXPECT_EQ(h.count(kList), 5);
    EXPECT_EQ(h.lastParams(kList).value("dtafim").toString(), QStringLiteral("2025-03-20"));
    // A stale answer is dropped; the caption follows the newest request.
    h.ok(h.indexOf(kList, 1), answer(3));
    EXPECT_EQ(view->periodText(), QStringLiteral("10/03/2025 – 09/05/2025"));
    h.okLast(kList, answer(11));
    EXPECT_EQ(view->periodText(), QStringLiteral("10/03/2025 – 20/03/2025"));
    EXPECT_EQ(view->table()->model()->rowsHeld(), 11);
}

TEST_F(CashFlowTest, FailuresShowTheMessageAndKeepTheDays)
{
    h.okLast(kList, answer(5));
    view->presetButton(CashFlowView::Custom)->click();
    view->startField()->setIso(QStringLiteral("2025-04-01"));
    view->endField()->setIso(QStringLiteral("2025-03-01"));
    // A refused request shows the server's message while the five days and the cards from the
    // previous answer stay in place.
    h.refuse(h.indexOf(kList), QStringLiteral("A data inicial é posterior à data final"));
    EXPECT_EQ(view->errorText(), QStringLiteral("A data inicial é posterior à data final"));
    EXPECT_EQ(view->table()->model()->rowsHeld(), 5);
    EXPECT_EQ(view->card(0)->value(), QStringLiteral("R$ 1.000,00"));

    // An answer with no days hides the weekly card.
    view->reload();
    h.okLast(kList, {{"fluxo", QJsonArray()}});
    EXPECT_FALSE(view->weeklyCard()->isVisibleTo(view));
}

} // namespace
