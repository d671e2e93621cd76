/*
 * Tests the sales dashboard at two levels. The first is the free functions that turn JSON rows
 * into figures: month totals, the mean, the best month, the peak hour, status shares, badges,
 * plurals and tones. The second is the dashboard view, which sends eleven commands per run and
 * fills cards, charts and tables from the answers. The fixture fixes today's date so period
 * parameters are predictable, and it attaches a model tester to each model. answerAll answers
 * every command of the latest run. The view tests then check that a transport failure leaves the
 * panels unchanged, that refusals stay on their own panel, and that an older run answering late is
 * dropped.
 */
#include "tests/support/viewharness.h"
#include "ui/sales/salesdashboardview.h"
#include "ui/sales/salesfigures.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/monthlinechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/charts/verticalbarchart.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/statcard.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::sales;

namespace {

// The eleven commands of one dashboard run. Tests loop over this list to answer or count each
// command.
const char *const kCommands[] = {
    "dashboard.kpis",
    "dashboard.vendas_mensais",
    "dashboard.vendas_produto",
    "dashboard.metas_vendedores",
    "dashboard.top_clientes",
    "dashboard.status",
    "dashboard.vendas_forma_pagamento",
    "dashboard.vendas_canal",
    "dashboard.vendas_hora_dia",
    "dashboard.performance_vendedores",
    "dashboard.pedidos_abertos",
};

// Collects objects into a JSON array, so cases can be written as brace lists.
QJsonArray rows(std::initializer_list<QJsonObject> list)
{
    QJsonArray out;
    for (const QJsonObject &o : list)
        out.append(o);
    return out;
}

// The mean divides by the months that hold sales, or by 1 when none do. For example, 300, 600 and
// 300 over three months give 400, and month 5 is index 4. Ties go to the earliest month. In the
// last case only the row with month "4" and total "20" counts, so numeric text is read. Months 0,
// 13 and 2.5, and rows missing a field, add nothing.
TEST(SalesFigures, MonthsMeanBestMonthAndBadMonthsIgnored)
{
    const struct
    {
        QJsonArray rows;
        double total;
        double mean;
        int best; // 0–11
    } cases[] = {
        // Three months with sales: the mean is over 3, not 12.
        {rows({{{"mes", 2}, {"total", 300}}, {{"mes", 5}, {"total", 600}}, {{"mes", 11}, {"total", 300}}}), 1200, 400,
         4},
        // No sales: 0 over 1; the first month is the "best".
        {QJsonArray{}, 0, 0, 0},
        // Ties: the first month holding the largest value.
        {rows({{{"mes", 3}, {"total", 50}}, {{"mes", 7}, {"total", 50}}}), 100, 50, 2},
        // Months outside 1–12, a fraction, text and missing totals.
        {rows({{{"mes", 0}, {"total", 99}},
               {{"mes", 13}, {"total", 99}},
               {{"mes", 2.5}, {"total", 99}},
               {{"mes", "4"}, {"total", "20"}},
               {{"mes", 6}},
               {{"total", 7}}}),
         20, 20, 3},
    };
    for (const auto &c : cases) {
        const MonthSlots slots = monthSlots(c.rows);
        EXPECT_DOUBLE_EQ(yearTotal(slots), c.total);
        EXPECT_DOUBLE_EQ(monthlyMean(slots), c.mean);
        EXPECT_EQ(bestMonth(slots), c.best);
    }
}

// Hours 24 and -1 are out of range, so hours 8 and 14 tie at 12 and the first one, 8, wins. A text
// hour "x" yields no peak at all. Shares are whole percentages of the sum: 1 and 3 give 25 and 75,
// and three equal rows give 33 each, so the shares need not add up to 100. An all-zero sum gives
// zeros, and a non-numeric qtd counts as 0.
TEST(SalesFigures, PeakHourSharesBadgesPluralsAndTones)
{
    // The peak: the first on ties; hours outside 0–23 ignored.
    const std::optional<HourPeak> peak = peakHour(rows({{{"hora", 24}, {"quantidade", 99}},
                                                        {{"hora", 8}, {"quantidade", 12}},
                                                        {{"hora", 14}, {"quantidade", 12}},
                                                        {{"hora", -1}, {"quantidade", 50}}}));
    ASSERT_TRUE(peak);
    EXPECT_EQ(peak->hora, 8);
    EXPECT_EQ(hourLabel(peak->hora), QStringLiteral("08h"));
    EXPECT_EQ(hourLabel(14), QStringLiteral("14h"));
    EXPECT_FALSE(peakHour(rows({{{"hora", "x"}, {"quantidade", 3}}})));

    const struct
    {
        QJsonArray rows;
        QList<int> shares;
    } shareCases[] = {
        {rows({{{"qtd", 1}}, {{"qtd", 3}}}), {25, 75}},
        {rows({{{"qtd", 0}}, {{"qtd", 0}}}), {0, 0}}, // the sum taken as 1: no NaN
        {rows({{{"qtd", 1}}, {{"qtd", 1}}, {{"qtd", 1}}}), {33, 33, 33}},
        {rows({{{"qtd", "x"}}, {{"qtd", 2}}}), {0, 100}},
    };
    for (const auto &c : shareCases)
        EXPECT_EQ(statusShares(c.rows), c.shares);

    // A zero count makes the badge fall back to the limit. plural writes the count with a
    // thousands separator and adds the "s" for anything but 1.
    EXPECT_EQ(topBadge(0, 10), QStringLiteral("top 10"));
    EXPECT_EQ(topBadge(4, 10), QStringLiteral("top 4"));
    EXPECT_EQ(plural(1, QStringLiteral("produto")), QStringLiteral("1 produto"));
    EXPECT_EQ(plural(0, QStringLiteral("produto")), QStringLiteral("0 produtos"));
    EXPECT_EQ(plural(1234, QStringLiteral("pedido")), QStringLiteral("1.234 pedidos"));

    EXPECT_EQ(dashboardStatuses().label(QStringLiteral("venda")), QStringLiteral("Venda"));
    EXPECT_EQ(dashboardStatusTone(QStringLiteral("venda")), Tone::Success);
    // An unknown status code is shown as its own label and gets the info tone.
    EXPECT_EQ(dashboardStatuses().label(QStringLiteral("X")), QStringLiteral("X"));
    EXPECT_EQ(dashboardStatusTone(QStringLiteral("X")), Tone::Info);
    // 31 days is danger, 15 is already warning, and 14 is muted.
    EXPECT_EQ(openDaysTone(31), Tone::Danger);
    EXPECT_EQ(openDaysTone(15), Tone::Warning);
    EXPECT_EQ(openDaysTone(14), Tone::Muted);
}

class SalesDashboardTest : public ::testing::Test
{
protected:
    // Today is fixed at 20 Jan 2025 before the view is built, so the default period is January
    // 2025. The destructor passes an empty date to undo this.
    SalesDashboardTest()
    {
        fmt::setTodayForTesting(QDate(2025, 1, 20));
        view = std::make_unique<SalesDashboardView>(h.catalogue, themes);
        view->resize(1400, 1000);
        // One QAbstractItemModelTester per model under the view checks that model's signals and
        // data for the whole test.
        for (auto *model : view->findChildren<QAbstractItemModel *>())
            testers.push_back(std::make_unique<QAbstractItemModelTester>(model));
    }
    ~SalesDashboardTest() override { fmt::setTodayForTesting({}); }

    // Looks up a child by object name. A missing child records a failure but does not stop the
    // test, and the null pointer is returned.
    template <typename T>
    T *find(const char *name) const
    {
        T *w = view->findChild<T *>(QLatin1StringView(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The harness index used to answer a command. The tests rely on it pointing at the latest
    // run's call of that command.
    int index(const char *command) const { return h.indexOf(QLatin1StringView(command)); }
    DashboardPanel *panel(const char *name) const { return find<DashboardPanel>(name); }
    StatCard *card(const char *name) const { return find<StatCard>(name); }
    // Visibility is taken relative to the view, so the check works whether or not the view is on
    // screen.
    bool visible(QWidget *w) const { return w->isVisibleTo(view.get()); }
    // Only the direct StatCard children of the named row are returned, so tests can index the
    // row's boxes.
    QList<StatCard *> boxes(const char *row) const
    {
        return find<QWidget>(row)->findChildren<StatCard *>(QString(), Qt::FindDirectChildrenOnly);
    }

    // A full answer to every command of the last run.
    void answerAll(double scale = 1)
    {
        // scale multiplies the sales total, the monthly totals and the product total, so a second
        // run can be told apart: scale 2 turns 1500.5 into 3001.
        h.ok(
            index("dashboard.kpis"),
            {{"kpis", QJsonObject{{"total_vendas", 1500.5 * scale}, {"total_pedidos", 12}, {"ticket_medio", 125.04}}}});
        h.ok(index("dashboard.vendas_mensais"),
             {{"dados", rows({{{"mes", 1}, {"total", 100 * scale}}, {{"mes", 3}, {"total", 400 * scale}}})}});
        h.ok(index("dashboard.vendas_produto"),
             {{"produtos", rows({{{"produto", "Café"}, {"total_vendido", 10 * scale}}})}});
        h.ok(index("dashboard.metas_vendedores"),
             {{"vendedores", rows({{{"vendedor", "Ana"}, {"total", 50}}, {{"vendedor", ""}, {"total", 5}}})}});
        h.ok(index("dashboard.top_clientes"), {{"clientes", rows({{{"cliente", "Loja X"}, {"total", 9}}})}});
        h.ok(index("dashboard.status"), {{"status", rows({{{"stavnd", "V"}, {"qtd", 3}, {"total", 30}},
                                                          {{"stavnd", "C"}, {"qtd", 1}, {"total", 5}}})}});
        QJsonArray forms;
        // Eight payment forms with totals from 8 down to 1. The last has an empty name, so the
        // chart labels it with its code "VR".
        for (int i = 0; i < 8; ++i)
            forms.append(QJsonObject{{"forma_pagamento", i == 7 ? "" : "Forma"}, {"sigla", "VR"}, {"total", 8 - i}});
        h.ok(index("dashboard.vendas_forma_pagamento"), {{"formas_pagamento", forms}});
        h.ok(index("dashboard.vendas_canal"),
             {{"canais", rows({{{"canal", "Loja Física"}, {"total", 70}}, {{"canal", "WhatsApp"}, {"total", 30}}})}});
        // Hour 30 is out of range, and hours 10 and 15 tie at 9, so the peak is 10h.
        h.ok(index("dashboard.vendas_hora_dia"), {{"horas", rows({{{"hora", 8}, {"quantidade", 4}},
                                                                  {{"hora", 10}, {"quantidade", 9}},
                                                                  {{"hora", 15}, {"quantidade", 9}},
                                                                  {{"hora", 30}, {"quantidade", 99}}})}});
        h.ok(index("dashboard.performance_vendedores"),
             {{"vendedores",
               rows({{{"vendedor", "Ana"}, {"total_pedidos", 3}, {"valor_total", 50}, {"ticket_medio", 16.67}}})}});
        // A single open order, 41 days old, with totals that match it.
        h.ok(index("dashboard.pedidos_abertos"),
             {{"pedidos", rows({{{"numero_pedido", 7},
                                 {"data", "2024-12-10"},
                                 {"cliente", "Loja X"},
                                 {"vendedor", "Ana"},
                                 {"itens", 2},
                                 {"valor", 99.9},
                                 {"dias_aberto", 41}}})},
              {"totais",
               QJsonObject{
                   {"total_pedidos", 1}, {"valor_total", 99.9}, {"valor_medio", 99.9}, {"max_dias_aberto", 41}}}});
    }

    ViewHarness h;
    theme::ThemeManager themes;
    std::unique_ptr<SalesDashboardView> view;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Before show, the sales card reads money(0). On show, one run sends each command once. Period
// commands carry year 2025 and month 1 from the fixed date, the monthly command carries only the
// year, and the list commands also carry their row limit.
TEST_F(SalesDashboardTest, ElevenCommandsWithTheirLimitsAndTheFiguresTheyFill)
{
    EXPECT_EQ(card("cardSales")->value(), fmt::money(0)) << "the cards read 0 before the first answer";
    view->show();
    settle();
    ASSERT_EQ(h.sends().size(), 11);
    for (const char *command : kCommands)
        EXPECT_EQ(h.count(QLatin1StringView(command)), 1) << command;
    const QJsonObject month{{"ano", 2025}, {"mes", 1}};
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")), month);
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.vendas_mensais")), (QJsonObject{{"ano", 2025}}));
    const std::pair<const char *, int> limits[] = {{"dashboard.vendas_produto", 10},
                                                   {"dashboard.metas_vendedores", 10},
                                                   {"dashboard.top_clientes", 6},
                                                   {"dashboard.performance_vendedores", 10},
                                                   {"dashboard.pedidos_abertos", 15}};
    for (const auto &[command, limit] : limits) {
        QJsonObject expected = month;
        expected.insert(QStringLiteral("limit"), limit);
        EXPECT_EQ(h.lastParams(QLatin1StringView(command)), expected) << command;
    }
    // The open-orders panel stays hidden while the run is loading.
    EXPECT_FALSE(visible(panel("panelOpen"))) << "tables only when not loading";

    answerAll();
    EXPECT_EQ(card("cardSales")->value(), fmt::money(1500.5));
    EXPECT_EQ(card("cardOrders")->value(), QStringLiteral("12"));
    // The monthly totals are 100 and 400, so the year is 500, the mean is 500 / 2 = 250, and the
    // best month is March with 400.
    const QList<StatCard *> month3 = boxes("monthBoxes");
    ASSERT_EQ(month3.size(), 3);
    EXPECT_EQ(month3[0]->value(), fmt::money(500));
    EXPECT_EQ(month3[1]->value(), fmt::money(250));
    EXPECT_EQ(month3[2]->value(), QStringLiteral("%1 · %2").arg(fmt::monthAbbreviation(3), fmt::money(400)));
    EXPECT_EQ(panel("panelMonthly")->badge(), QStringLiteral("2025"));
    EXPECT_EQ(panel("panelProducts")->badge(), QStringLiteral("top 1"));
    EXPECT_EQ(find<QLabel>("productTotal")->text(), QStringLiteral("Total: %1 · 1 produto").arg(fmt::money(10)));
    EXPECT_EQ(panel("panelCustomers")->badge(), QStringLiteral("top 1"));
    auto *payments = qobject_cast<charts::DonutChart *>(panel("panelPayments")->content());
    ASSERT_NE(payments, nullptr);
    EXPECT_EQ(payments->points().size(), 8);
    // Eight slices are drawn, but the legend lists only six of them.
    EXPECT_EQ(payments->geometry().legend.size(), 6) << "eight slices, a legend of six";
    EXPECT_EQ(payments->points().at(7).label, QStringLiteral("VR")) << "the code when the name is empty";
    const QList<StatCard *> hours = boxes("hourBoxes");
    // 4 + 9 + 9 = 22 sales, with hour 30 left out. Three hours have sales, and the peak is 10h
    // with 9.
    EXPECT_EQ(hours[0]->value(), QStringLiteral("22")) << "hour 30 is ignored";
    EXPECT_EQ(hours[1]->value(), QStringLiteral("3"));
    EXPECT_EQ(hours[2]->value(), QStringLiteral("10h · 9 vnd"));
    const QList<StatCard *> channels = boxes("channelBoxes");
    // The channel total is 70 + 30 = 100, and the leading channel is Loja Física.
    EXPECT_EQ(channels[0]->value(), fmt::money(100));
    EXPECT_EQ(channels[2]->value(), QStringLiteral("Loja Física"));

    auto *status = find<QTableView>("statusTable")->model();
    // Code V is labeled Venda. Quantities 3 and 1 out of 4 give 75% and 25%.
    EXPECT_EQ(status->index(0, 0).data().toString(), QStringLiteral("Venda"));
    EXPECT_EQ(status->index(0, 1).data().toString(), QStringLiteral("75%"));
    EXPECT_EQ(status->index(1, 1).data().toString(), QStringLiteral("25%"));

    // The strip and the tables show once the run is over.
    EXPECT_TRUE(visible(panel("panelOpen")));
    EXPECT_EQ(panel("panelOpen")->badge(), QStringLiteral("1 pedido"));
    auto *open = find<QTableView>("openTable")->model();
    // Dates show as dd/MM/yyyy, and 41 open days carry the danger tone.
    EXPECT_EQ(open->index(0, 1).data().toString(), QStringLiteral("10/12/2024"));
    EXPECT_EQ(open->index(0, 6).data().toString(), QStringLiteral("41d"));
    EXPECT_EQ(open->index(0, 6).data(JsonTableModel::ToneRole).toInt(), static_cast<int>(Tone::Danger));
    EXPECT_TRUE(visible(card("stripOldest")));
    EXPECT_EQ(card("stripOldest")->value(), QStringLiteral("41"));
    EXPECT_EQ(card("stripValue")->value(), fmt::money(99.9));

    // Rendering draws every panel without a NaN or a crash.
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
}

// In the third run, one command fails in transport. None of the ten answers that did arrive are
// applied, including kpis 9999 and an empty product list. So the sales card keeps 3001 from the
// second run, the product panel shows no empty text, the channels keep 100, and the frame shows
// kFailure.
TEST_F(SalesDashboardTest, OneTransportErrorAmongElevenChangesNoPanel)
{
    view->show();
    settle();
    answerAll();

    view->frame()->refreshButton()->click();
    // Two full runs of eleven calls each.
    ASSERT_EQ(h.sends().size(), 22);
    answerAll(2);
    EXPECT_EQ(card("cardSales")->value(), fmt::money(3001));

    // Ten answer with other figures; one call fails.
    view->frame()->refreshButton()->click();
    for (const char *command : kCommands) {
        if (QLatin1StringView(command) == u"dashboard.vendas_canal")
            h.fail(index(command));
        else if (QLatin1StringView(command) == u"dashboard.kpis")
            h.ok(index(command), {{"kpis", QJsonObject{{"total_vendas", 9999}}}});
        else if (QLatin1StringView(command) == u"dashboard.vendas_produto")
            h.ok(index(command), {{"produtos", QJsonArray{}}});
        else
            h.ok(index(command), {});
    }
    EXPECT_EQ(card("cardSales")->value(), fmt::money(3001)) << "the figures of the failed run are not shown";
    EXPECT_FALSE(panel("panelProducts")->emptyTextShown());
    EXPECT_EQ(boxes("channelBoxes")[0]->value(), fmt::money(100));
    EXPECT_FALSE(view->frame()->connectionError().isEmpty());
    EXPECT_EQ(view->frame()->connectionError(), kFailure);
}

// Switching to the previous month sends December 2024, and the monthly chart gets year 2024. The
// customers refusal stays on its own panel: the chart keeps its one slice and shows the message.
// The kpis refusal has no message, so the sales card shows a dash instead of January's value, and
// the monthly badge follows the new year.
TEST_F(SalesDashboardTest, ARefusedCommandKeepsItsPanelAndShowsTheRefusal)
{
    view->show();
    settle();
    answerAll();
    view->frame()->period()->menu()->actions().at(1)->trigger(); // "Mês Anterior": December of 2024
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")), (QJsonObject{{"ano", 2024}, {"mes", 12}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.vendas_mensais")), (QJsonObject{{"ano", 2024}}));
    for (const char *command : kCommands) {
        if (QLatin1StringView(command) == u"dashboard.top_clientes")
            h.refuse(index(command), QStringLiteral("Sem permissão"));
        else if (QLatin1StringView(command) == u"dashboard.kpis")
            h.refuse(index(command), QString());
        else
            h.ok(index(command), {});
    }
    auto *customers = qobject_cast<charts::DonutChart *>(panel("panelCustomers")->content());
    EXPECT_EQ(customers->points().size(), 1) << "keeps its content";
    EXPECT_EQ(panel("panelCustomers")->errorBox()->errorText(), QStringLiteral("Sem permissão"));
    EXPECT_TRUE(panel("panelCustomers")->errorBox()->isShowingError());
    EXPECT_EQ(card("cardSales")->value(), QStringLiteral("—"))
        << "the old period's figures never pass as the new one's";
    EXPECT_EQ(panel("panelMonthly")->badge(), QStringLiteral("2024"));
}

// Choosing the custom period sends empty start and end dates, while the monthly chart keeps the
// current year. Setting only the start date reloads at once, which makes the third kpis call.
// After that run is answered, the first run's kpis arriving late changes nothing. A custom range
// shows no monthly badge.
TEST_F(SalesDashboardTest, AnOlderRunAnsweringLastIsDroppedAndCustomDatesReloadAtOnce)
{
    view->show();
    settle();
    const int firstKpis = index("dashboard.kpis");
    view->frame()->period()->menu()->actions().at(4)->trigger(); // "Personalizado"
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")), (QJsonObject{{"dataini", ""}, {"datafim", ""}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.vendas_mensais")), (QJsonObject{{"ano", 2025}}));
    view->frame()->period()->startField()->setIso(QStringLiteral("2024-11-05"));
    EXPECT_EQ(h.count(QStringLiteral("dashboard.kpis")), 3) << "one date is enough to reload";
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")),
              (QJsonObject{{"dataini", "2024-11-05"}, {"datafim", ""}}));

    answerAll();
    EXPECT_EQ(panel("panelMonthly")->badge(), QString()) << "no badge for a custom range";
    // firstKpis was taken before any period switch, so this answers the first run's kpis after the
    // latest run has already been shown.
    h.ok(firstKpis, {{"kpis", QJsonObject{{"total_vendas", 1}}}});
    EXPECT_EQ(card("cardSales")->value(), fmt::money(1500.5)) << "the first run's late answer is dropped";

    // Coming back: a new view starts at "Mês Atual".
    view = std::make_unique<SalesDashboardView>(h.catalogue, themes);
    EXPECT_EQ(view->frame()->period()->currentIndex(), 0);
}

// The second run answers kpis with a text total and a null ticket. It answers hours with a row
// that has a text hour and a row with no hour, months with month 14, and status with an unknown
// code that has no qty.
TEST_F(SalesDashboardTest, BadFieldsShowZeroOrDashAndNoNaN)
{
    view->show();
    settle();
    for (const char *command : kCommands)
        h.ok(index(command), {});
    h.ok(index("dashboard.kpis"), {{"kpis", QJsonObject{{"total_vendas", "abc"}}}});
    view->frame()->refreshButton()->click();
    h.ok(index("dashboard.kpis"), {{"kpis", QJsonObject{{"total_vendas", "abc"}, {"ticket_medio", QJsonValue()}}}});
    h.ok(index("dashboard.vendas_hora_dia"), {{"horas", rows({{{"hora", "x"}}, {{"quantidade", 3}}})}});
    h.ok(index("dashboard.vendas_mensais"), {{"dados", rows({{{"mes", 14}, {"total", 5}}})}});
    h.ok(index("dashboard.status"), {{"status", rows({{{"stavnd", "X"}}})}});
    // Every command sent twice, except the four answered above, gets an empty answer, which
    // completes the second run.
    for (const char *command : kCommands) {
        if (h.count(QLatin1StringView(command)) == 2 && QLatin1StringView(command) != u"dashboard.kpis"
            && QLatin1StringView(command) != u"dashboard.vendas_hora_dia"
            && QLatin1StringView(command) != u"dashboard.vendas_mensais"
            && QLatin1StringView(command) != u"dashboard.status")
            h.ok(index(command), {});
    }
    // Text and null money read as 0, and the hour box with no valid hour shows a dash. Month 14 is
    // ignored, so the mean is 0. The unknown status shows its code with 0%.
    EXPECT_EQ(card("cardSales")->value(), fmt::money(0));
    EXPECT_EQ(card("cardTicket")->value(), fmt::money(0));
    EXPECT_EQ(boxes("hourBoxes")[2]->value(), QStringLiteral("—"));
    EXPECT_EQ(boxes("monthBoxes")[1]->value(), fmt::money(0));
    auto *status = find<QTableView>("statusTable")->model();
    EXPECT_EQ(status->index(0, 0).data().toString(), QStringLiteral("X"));
    EXPECT_EQ(status->index(0, 1).data().toString(), QStringLiteral("0%"));
    // No label anywhere may contain NaN; the check ignores case.
    for (QLabel *label : view->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("NaN"), Qt::CaseInsensitive)) << qPrintable(label->text());
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
}

} // namespace
