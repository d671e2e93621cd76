// "Painel de Estoque" against a scripted session: the ten commands sent at
// once with their limits, every section filled from its own answer, the
// pages of the ABC table numbered over the whole list, the critical filter,
// and failures: one failing command keeps its section and shows its error,
// all failing show the first message (or the fallback).

#include "tests/support/listfixture.h"
#include "ui/inventory/inventorydashboardview.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/statcard.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::inventory::InventoryDashboardView;

namespace {

// The ten commands the dashboard sends on opening and on each reload. The tests loop over this
// array, so answers are given in this order, and kCommands[2] is the critical list.
const QString kCommands[] = {
    QStringLiteral("estoque.dashboard_kpis"),          QStringLiteral("estoque.dashboard_curva_abc"),
    QStringLiteral("estoque.dashboard_criticos"),      QStringLiteral("estoque.dashboard_movimentacao"),
    QStringLiteral("estoque.dashboard_por_categoria"), QStringLiteral("estoque.dashboard_por_local"),
    QStringLiteral("estoque.dashboard_sem_movimento"), QStringLiteral("estoque.dashboard_top_estoque"),
    QStringLiteral("estoque.dashboard_giro"),          QStringLiteral("estoque.dashboard_reposicao"),
};

// Builds n rows from a generator; used for lists longer than a section's page or cut.
QJsonArray rowsOf(int n, const std::function<QJsonObject(int)> &row)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(row(i));
    return rows;
}

// Returns a canned answer for a command, matched by the end of its name. A command matching none
// of the checks falls through to the replenishment answer at the end.
QJsonObject answerOf(const QString &command)
{
    if (command.endsWith(u"kpis"))
        return {{QStringLiteral("kpis"), QJsonObject{{QStringLiteral("total_produtos"), 1234.6},
                                                     {QStringLiteral("produtos_com_estoque"), 1000},
                                                     {QStringLiteral("valor_custo_total"), 1234.5},
                                                     {QStringLiteral("valor_venda_total"), 2000},
                                                     {QStringLiteral("margem_potencial_pct"), 62.01},
                                                     {QStringLiteral("total_itens_estoque"), 2.5},
                                                     {QStringLiteral("produtos_zerados"), 3},
                                                     {QStringLiteral("produtos_negativos"), 2},
                                                     {QStringLiteral("produtos_criticos"), 7}}}};
    if (command.endsWith(u"curva_abc"))
        return {{QStringLiteral("curva"), rowsOf(17,
                                                 [](int i) {
                                                     return QJsonObject{
                                                         {QStringLiteral("codprod"), i + 1},
                                                         {QStringLiteral("nome"), QStringLiteral("P%1").arg(i)},
                                                         {QStringLiteral("curva"), i < 5 ? "A" : "C"},
                                                         {QStringLiteral("percentual_acumulado"), 12.345},
                                                         {QStringLiteral("saldo_atual"), 2.5}};
                                                 })},
                {QStringLiteral("resumo"), QJsonObject{{QStringLiteral("qtd_a"), 5},
                                                       {QStringLiteral("qtd_b"), 5},
                                                       {QStringLiteral("qtd_c"), 10},
                                                       {QStringLiteral("valor_a"), 700},
                                                       {QStringLiteral("total"), 20}}}};
    if (command.endsWith(u"criticos"))
        return {{QStringLiteral("criticos"), rowsOf(60, [](int i) {
                     const char *status = i < 55 ? "zerado" : i < 58 ? "negativo" : "critico";
                     return QJsonObject{{QStringLiteral("codprd"), i + 1},
                                        {QStringLiteral("nome"), QStringLiteral("C%1").arg(i)},
                                        {QStringLiteral("saldo_atual"), i < 55   ? 0
                                                                        : i < 58 ? -1
                                                                                 : 2},
                                        {QStringLiteral("estmin"), 5},
                                        {QStringLiteral("status"), status}};
                 })}};
    if (command.endsWith(u"movimentacao"))
        return {{QStringLiteral("movimentacao"), rowsOf(12, [](int i) {
                     return QJsonObject{{QStringLiteral("ano"), 2024},
                                        {QStringLiteral("mes"), i + 1},
                                        {QStringLiteral("total_entradas_valor"), 100 * i},
                                        {QStringLiteral("total_saidas_valor"), 50 * i}};
                 })}};
    if (command.endsWith(u"por_categoria"))
        return {{QStringLiteral("categorias"), rowsOf(15, [](int i) {
                     return QJsonObject{{QStringLiteral("categoria"), QStringLiteral("Cat %1").arg(i)},
                                        {QStringLiteral("valor_custo"), 1000 - i}};
                 })}};
    if (command.endsWith(u"por_local"))
        return {{QStringLiteral("locais"), rowsOf(2, [](int i) {
                     return QJsonObject{{QStringLiteral("local"), QStringLiteral("L%1").arg(i)},
                                        {QStringLiteral("valor_custo"), 10}};
                 })}};
    if (command.endsWith(u"sem_movimento"))
        return {{QStringLiteral("parados"), rowsOf(3, [](int i) {
                     return QJsonObject{{QStringLiteral("codprd"), i + 1},
                                        {QStringLiteral("nome"), QStringLiteral("I%1").arg(i)},
                                        {QStringLiteral("dias_parado"), 90 + 91 * i}};
                 })}};
    if (command.endsWith(u"top_estoque"))
        return {{QStringLiteral("top"),
                 QJsonArray{QJsonObject{{QStringLiteral("nome"), QStringLiteral("Um nome de produto bem comprido")},
                                        {QStringLiteral("valor_custo"), 99}}}}};
    if (command.endsWith(u"giro"))
        return {{QStringLiteral("giro"), rowsOf(4, [](int i) {
                     const double giro[] = {0, 0.5, 1, 4};
                     return QJsonObject{{QStringLiteral("codprd"), i + 1},
                                        {QStringLiteral("nome"), QStringLiteral("G%1").arg(i)},
                                        {QStringLiteral("giro"), giro[i]},
                                        {QStringLiteral("cobertura_dias"), i * 30}};
                 })}};
    // The fallthrough answer; among kCommands only dashboard_reposicao reaches it.
    return {{QStringLiteral("reposicao"),
             QJsonArray{QJsonObject{{QStringLiteral("codprd"), 1}, {QStringLiteral("nome"), QStringLiteral("R")}}}},
            {QStringLiteral("total_itens"), 31},
            {QStringLiteral("valor_total_repor"), 4500.5}};
}

class InventoryDashboardTest : public ListFixture
{
protected:
    void start()
    {
        // Besides the catalogue, the view takes the fixture's ThemeManager, which lives as long as
        // the view.
        view = std::make_unique<InventoryDashboardView>(h.catalogue, themes);
        view->resize(1280, 900);
        view->show();
        settle();
        watchModels(view.get());
    }
    int index(const QString &command) const { return h.indexOf(command); }
    // Answers each command at its own call index, in kCommands order.
    void answerAll()
    {
        for (const QString &command : kCommands)
            h.ok(index(command), answerOf(command));
    }
    // Reloads through the frame's refresh button and settles, so all ten new requests are out
    // before a test answers them.
    void reload()
    {
        view->frame()->refreshButton()->click();
        settle();
    }

    theme::ThemeManager themes;
    std::unique_ptr<InventoryDashboardView> view;
};

TEST_F(InventoryDashboardTest, SendsTheTenCommandsAtOnceAndFillsEverySection)
{
    start();
    // All ten commands go out once on opening, before any answer.
    for (const QString &command : kCommands)
        EXPECT_EQ(h.count(command), 1) << command.toStdString();
    // Only commands with parameters are listed; the others are not checked here.
    const struct
    {
        const char *command;
        QJsonObject params;
    } params[] = {
        {"estoque.dashboard_curva_abc", {{QStringLiteral("limit"), 200}}},
        {"estoque.dashboard_criticos",
         {{QStringLiteral("tipo"), QStringLiteral("todos")}, {QStringLiteral("limit"), 100}}},
        {"estoque.dashboard_sem_movimento",
         {{QStringLiteral("dias_sem_movimento"), 60}, {QStringLiteral("limit"), 100}}},
        {"estoque.dashboard_top_estoque", {{QStringLiteral("limit"), 20}}},
        {"estoque.dashboard_giro", {{QStringLiteral("limit"), 100}}},
        {"estoque.dashboard_reposicao", {{QStringLiteral("limit"), 200}}},
    };
    for (const auto &p : params)
        EXPECT_EQ(h.lastParams(QLatin1String(p.command)), p.params) << p.command;
    // The refresh button stays disabled while requests are pending and turns enabled once all ten
    // are answered.
    EXPECT_FALSE(view->frame()->refreshButton()->isEnabled());

    answerAll();
    EXPECT_TRUE(view->frame()->refreshButton()->isEnabled());
    // 1234.6 is shown as "1.235" with a dot for thousands. Money is shown in reais with a comma
    // for decimals. 62.01 becomes "62,0%". A nullptr caption means the caption is not checked.
    const char *cards[][2] = {{"1.235", "1.000 com saldo"},
                              {"R$ 1.234,50", "custo total"},
                              {"R$ 2.000,00", "margem 62,0%"},
                              {"3", "unidades em estoque"}, // 2.5 shown whole
                              {"3", nullptr},
                              {"2", nullptr},
                              {"7", nullptr}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(view->card(i)->value(), QString::fromUtf8(cards[i][0])) << i;
        if (cards[i][1]) {
            EXPECT_EQ(view->card(i)->caption(), QString::fromUtf8(cards[i][1])) << i;
        }
    }
    EXPECT_FALSE(view->emptyStateShown());
    EXPECT_EQ(view->errorText(), QString());

    // Months, ranked lists (categories cut to 12, names to 22 characters).
    EXPECT_EQ(view->entriesChart()->points().size(), 12);
    // The label for month 3 of year 2024 is "Mar/24".
    EXPECT_EQ(view->entriesChart()->points().at(2).label, QStringLiteral("Mar/24"));
    // The third month's exits are 50 × 2 = 100.
    EXPECT_EQ(view->exitsChart()->points().at(2).value, 100);
    EXPECT_EQ(view->categoryBars()->points().size(), 12);
    EXPECT_EQ(view->locationBars()->points().size(), 2);
    // "Um nome de produto bem" is exactly 22 characters, the cut applied to the longer name.
    EXPECT_EQ(view->topBars()->points().at(0).label, QStringLiteral("Um nome de produto bem"));

    // ABC: boxes, the share bar, 17 rows in pages of 15 numbered over the list.
    EXPECT_EQ(view->abcBox(0)->value(), QStringLiteral("5"));
    // The caption joins the A count's unit with valor_a in reais.
    EXPECT_EQ(view->abcBox(0)->caption(), QStringLiteral("produtos · R$ 700,00"));
    // Shares come from the summary counts over its total of 20: 5/20 = 25%, 5/20 = 25%, 10/20 =
    // 50%.
    EXPECT_EQ(view->abcLegend(), QStringLiteral("A: 25,0%   B: 25,0%   C: 50,0%"));
    PagedList *abc = view->abcList();
    EXPECT_EQ(abc->model()->rowCount(), 15);
    // Positions start at 1.
    EXPECT_EQ(cell(abc, 0, QStringLiteral("pos")), QStringLiteral("1"));
    // 12.345 is shown with one decimal as "12,3%". The balance 2.5 is shown whole as 3.
    EXPECT_EQ(cell(abc, 0, QStringLiteral("percentual_acumulado")), QStringLiteral("12,3%"));
    EXPECT_EQ(cell(abc, 0, QStringLiteral("saldo_atual")), QStringLiteral("3"));
    // Reads the curve cell through DisplayRole directly; the cell helper is not used for this
    // column.
    EXPECT_EQ(
        abc->model()->data(abc->model()->index(0, column(abc->model(), QStringLiteral("curva"))), Qt::DisplayRole),
        QStringLiteral("A"));
    // Page index 1 is the second page. Its two rows are numbered 16 and 17, continuing the count
    // over the whole list.
    abc->loadPage(1);
    ASSERT_EQ(abc->model()->rowCount(), 2);
    EXPECT_EQ(cell(abc, 0, QStringLiteral("pos")), QStringLiteral("16"));
    EXPECT_EQ(cell(abc, 1, QStringLiteral("pos")), QStringLiteral("17"));

    // Critical items: the first 50 of the filter, the count of all.
    PagedList *critical = view->criticalList();
    EXPECT_EQ(critical->model()->rowCount(), 50);
    // The summary counts all 60 rows received, not the 50 shown.
    EXPECT_EQ(find<QLabel>(critical, "listSummary")->text(), QStringLiteral("(60 total)"));
    critical->setCurrentTab(QStringLiteral("negativo"));
    settle();
    // The three negativo rows are at indexes 55–57, beyond the first 50. The tab filter therefore
    // runs over all 60 received rows before the cut.
    ASSERT_EQ(critical->model()->rowCount(), 3);
    EXPECT_EQ(cell(critical, 0, QStringLiteral("status")), QStringLiteral("Negativo"));
    EXPECT_EQ(h.count(kCommands[2]), 1); // a filter asks nothing

    // Turnover bands, idle days, replenishment totals.
    PagedList *turnover = view->turnoverList();
    ASSERT_EQ(turnover->model()->rowCount(), 4);
    const JsonTableModel *m = turnover->model();
    // The band cell is read from the model's last column.
    const int band = m->columnCount() - 1;
    const char *bands[] = {"Parado", "Lento", "Médio", "Alto"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m->data(m->index(i, band)).toString(), QString::fromUtf8(bands[i])) << i;
    // Zero coverage days is shown as "∞"; 30 is shown as "30d".
    EXPECT_EQ(cell(turnover, 0, QStringLiteral("cobertura_dias")), QStringLiteral("∞"));
    EXPECT_EQ(cell(turnover, 1, QStringLiteral("cobertura_dias")), QStringLiteral("30d"));
    // The third idle row has 90 + 91 × 2 = 272 days.
    EXPECT_EQ(cell(view->idleList(), 2, QStringLiteral("dias_parado")), QStringLiteral("272d"));
    EXPECT_EQ(view->restockTotals().value(QStringLiteral("total_itens")).toInt(), 31);
    // The restock list header shows valor_total_repor 4500.5 as reais.
    EXPECT_EQ(find<QLabel>(view->restockList(), "listHeaderTotal1")->text(), QStringLiteral("R$ 4.500,50"));
}

TEST_F(InventoryDashboardTest, OneFailingCommandKeepsItsSectionAndShowsItsError)
{
    start();
    answerAll();
    reload();
    // Everything answers again, but turnover is refused and ABC comes back
    // without its fields.
    for (const QString &command : kCommands) {
        // The second run gives each command its own outcome: giro refused with a message,
        // curva_abc answered with an empty object, every other command answered as before.
        if (command.endsWith(u"giro"))
            h.refuse(index(command), QStringLiteral("Giro indisponível"));
        else if (command.endsWith(u"curva_abc"))
            h.ok(index(command), {});
        else
            h.ok(index(command), answerOf(command));
    }
    // Turnover keeps its four rows from the first run and shows its own error text.
    EXPECT_EQ(view->turnoverList()->model()->rowCount(), 4); // kept
    EXPECT_EQ(view->turnoverList()->errorText(), QStringLiteral("Giro indisponível"));
    EXPECT_TRUE(view->turnoverList()->isVisibleTo(view.get()));
    EXPECT_EQ(view->abcList()->total(), 0);  // an answer without rows empties the table (data was there)
    EXPECT_EQ(view->errorText(), QString()); // not every command failed
    // The key figures were answered again with the same values, so the first card is unchanged.
    EXPECT_EQ(view->card(0)->value(), QStringLiteral("1.235"));

    // Only the key figures fail: the other sections show, and the empty text.
    reload();
    for (const QString &command : kCommands) {
        if (command.endsWith(u"kpis"))
            h.fail(index(command));
        else
            h.ok(index(command), answerOf(command));
    }
    EXPECT_EQ(view->card(0)->value(), QStringLiteral("1.235")); // left as it was
    // The sections answered in this run still fill, even though the key figures failed.
    EXPECT_EQ(view->criticalList()->model()->rowCount(), 50);
}

// With the key figures refused on the first load, the empty state shows. There is no page error
// because the other nine commands succeeded, and they still fill their sections.
TEST_F(InventoryDashboardTest, KeyFiguresFailingOnOpeningShowTheEmptyText)
{
    start();
    for (const QString &command : kCommands) {
        if (command.endsWith(u"kpis"))
            h.refuse(index(command), QStringLiteral("Sem permissão"));
        else
            h.ok(index(command), answerOf(command));
    }
    EXPECT_TRUE(view->emptyStateShown());
    EXPECT_EQ(view->errorText(), QString());
    EXPECT_EQ(view->turnoverList()->model()->rowCount(), 4);
}

// When every command fails, the page shows the first refusal's message. If that message is empty,
// it shows "Erro ao carregar painel". Data from an earlier successful run stays as it was.
TEST_F(InventoryDashboardTest, AllCommandsFailingShowTheFirstMessageOrTheFallback)
{
    start();
    answerAll();
    const struct
    {
        QString message;
        QString shown;
    } cases[] = {
        {QStringLiteral("Banco indisponível"), QStringLiteral("Banco indisponível")},
        {QString(), QStringLiteral("Erro ao carregar painel")},
    };
    for (const auto &c : cases) {
        // Each case reloads from a dashboard already filled by answerAll.
        reload();
        for (const QString &command : kCommands)
            h.refuse(index(command), c.message);
        EXPECT_EQ(view->errorText(), c.shown);
        // A total failure shows the error, not the empty state.
        EXPECT_FALSE(view->emptyStateShown());
        // Nothing was filled or cleared.
        EXPECT_EQ(view->card(0)->value(), QStringLiteral("1.235"));
        EXPECT_EQ(view->criticalList()->model()->rowCount(), 50);
        EXPECT_EQ(view->abcList()->total(), 17);
    }
    // The next run clears the message.
    reload();
    answerAll();
    // A successful run after the failures leaves no error text.
    EXPECT_EQ(view->errorText(), QString());
}

// With a summary total of 0 and no rows, the panel and boxes still show and the C box reads 0.
// There are no shares of a zero total, so no share bar is drawn.
TEST_F(InventoryDashboardTest, AbcSummaryWithoutProductsShowsBoxesButNoBar)
{
    start();
    for (const QString &command : kCommands) {
        if (command.endsWith(u"curva_abc"))
            h.ok(index(command), {{QStringLiteral("curva"), QJsonArray()},
                                  {QStringLiteral("resumo"), QJsonObject{{QStringLiteral("total"), 0}}}});
        else
            h.ok(index(command), answerOf(command));
    }
    EXPECT_TRUE(view->abcPanel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->abcBox(2)->value(), QStringLiteral("0"));
    EXPECT_FALSE(view->abcBarShown());
}

} // namespace
