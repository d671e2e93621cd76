// The finance dashboard against a scripted session: the nine commands and
// their period fields, the cards, the weekly points, the legend pages, the
// overdue titles paged by 50, and a failed category query after a period
// change.

#include "tests/support/listfixture.h"
#include "ui/finance/financedashboardview.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/linechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/compactpager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/statcard.h"

#include <QJsonArray>
#include <QMenu>
#include <QPushButton>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::finance;

namespace {

// Drives FinanceDashboardView, which sends nine commands together, through a scripted session. The
// fixture pins today to 31 August 2025 so every date parameter is fixed. answerAll answers the
// newest request of each command with canned data, so a test can call it again after a period
// change. The helper lists are sized to decide how the category legends and the overdue list page.
const QStringList kCommands{
    "financeiro.saldo_atual",         "financeiro.inadimplencia",          "financeiro.fluxo_caixa",
    "financeiro.projecao_pagamentos", "financeiro.receitas_por_categoria", "financeiro.despesas_por_categoria",
    "financeiro.titulos_vencidos",    "financeiro.contas_receber",         "financeiro.contas_pagar"};

// Values 100 + i keep each category distinct. Eight categories spill the revenue legend onto a
// second page, while two fit on one.
QJsonArray categories(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"categoria", QStringLiteral("Cat %1").arg(i)}, {"valor_total", 100 + i}});
    return out;
}

// The empty favorecido makes the list fall back to the history text. The type alternates between
// receivable and payable, and the days overdue fall from 70.
QJsonArray overdue(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"favorecido", ""},
                               {"historico", QStringLiteral("Título %1").arg(i)},
                               {"tipo", i % 2 ? "A PAGAR" : "A RECEBER"},
                               {"dtavnc", "2025-01-05"},
                               {"dias_vencido", 70 - i},
                               {"valor_devido", 10}});
    return out;
}

class FinanceDashboardTest : public ListFixture
{
protected:
    void SetUp() override
    {
        fmt::setTodayForTesting(QDate(2025, 8, 31));
        view = new FinanceDashboardView(h.catalogue, themes, &window);
        watchModels(view);
        window.resize(1400, 1000);
        window.show();
        settle();
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }
    // The defaults of 8 categories and 120 overdue titles give a two-page legend and three pages
    // of 50 titles.
    void answerAll(int categoriesCount = 8, int overdueCount = 120)
    {
        h.okLast("financeiro.saldo_atual", {{"saldos", QJsonObject{{"total_receber", 1000},
                                                                   {"total_pagar", 400},
                                                                   {"saldo_previsto", 600},
                                                                   {"receber_vencido", 50},
                                                                   {"receber_30_dias", 300},
                                                                   {"pagar_30_dias", 200}}}});
        h.okLast("financeiro.inadimplencia",
                 {{"inadimplencia", QJsonObject{{"total_titulos_vencidos", 7},
                                                {"valor_total_vencido", 900},
                                                {"media_dias_atraso", 12.5},
                                                {"clientes_inadimplentes", 3}}},
                  {"clientes_inadimplentes", QJsonArray{QJsonObject{{"nome_cliente", "Ana"}, {"valor_total", 500}}}}});
        // Ten days with accumulated balances 100 to 109; the chart groups them by week.
        QJsonArray days;
        for (int i = 0; i < 10; ++i)
            days.append(QJsonObject{{"entradas", 1}, {"saidas", 0}, {"saldo_acumulado", 100 + i}});
        h.okLast("financeiro.fluxo_caixa", {{"projecao", days}});
        // The first entry is monthly with a null week and the second is weekly with no month, so
        // both label forms are covered.
        h.okLast(
            "financeiro.projecao_pagamentos",
            {{"projecao", QJsonArray{QJsonObject{{"ano", 2025}, {"mes", 9}, {"semana", QJsonValue()}, {"total", 5}},
                                     QJsonObject{{"ano", 2025}, {"semana", 2}, {"total", 7}}}}});
        h.okLast("financeiro.receitas_por_categoria", {{"receitas", categories(categoriesCount)}});
        h.okLast("financeiro.despesas_por_categoria", {{"despesas", categories(2)}});
        h.okLast("financeiro.titulos_vencidos", {{"titulos_vencidos", overdue(overdueCount)}});
        h.okLast("financeiro.contas_receber", {{"contas_receber", QJsonArray{QJsonObject{{"nome_favorecido", "Ana"},
                                                                                         {"dtavnc", "2025-09-02"},
                                                                                         {"valor_saldo", 10},
                                                                                         {"dias_atraso", 0}}}}});
        h.okLast("financeiro.contas_pagar", {{"contas_pagar", QJsonArray()}});
    }

    theme::ThemeManager themes;
    QWidget window;
    FinanceDashboardView *view = nullptr;
};

TEST_F(FinanceDashboardTest, NineCommandsCardsChartsAndPages)
{
    for (const QString &command : kCommands)
        EXPECT_EQ(h.count(command), 1) << qPrintable(command);
    // The default period is the current month, sent as a year and a month.
    EXPECT_EQ(h.lastParams("financeiro.receitas_por_categoria"), (QJsonObject{{"ano", 2025}, {"mes", 8}}));
    // Six months ahead of 31 August rolls over to 3 March.
    EXPECT_EQ(h.lastParams("financeiro.projecao_pagamentos"),
              (QJsonObject{{"agrupar_por", "mes"}, {"dataini", "2025-08-31"}, {"datafim", "2026-03-03"}}));
    // Overdue titles are requested with a limit of 500, and the cash flow asks for 30 days.
    EXPECT_EQ(h.lastParams("financeiro.titulos_vencidos"), (QJsonObject{{"limit", 500}}));
    EXPECT_EQ(h.lastParams("financeiro.fluxo_caixa"), (QJsonObject{{"dias", 30}}));
    answerAll();

    // Card 2 shows saldo_previsto, and card 8 shows the mean days overdue, 12.5, as 13d.
    EXPECT_EQ(view->card(2)->value(), QStringLiteral("R$ 600,00"));
    EXPECT_EQ(view->card(8)->value(), QStringLiteral("13d"));
    EXPECT_TRUE(view->card(4)->isVisibleTo(view));
    // Each weekly point takes the accumulated balance on the week's last day: the first seven days
    // end at 106 and the remaining three at 109.
    EXPECT_EQ(view->cashChart()->points(), (QList<charts::ChartPoint>{{"Sem 1", 106}, {"Sem 2", 109}}));
    // A monthly entry is labelled by abbreviated month and two-digit year, so month 9 of 2025
    // becomes Set/25.
    EXPECT_EQ(view->paymentsChart()->points().at(0).label, QStringLiteral("Set/25"));
    EXPECT_EQ(view->paymentsChart()->points().at(1).label, QStringLiteral("Sem 2"));
    EXPECT_EQ(view->revenuePager()->text(), QStringLiteral("1 / 2"));
    // Two expense categories fit on one legend page, so that pager hides.
    EXPECT_TRUE(view->expensePager()->isHidden());
    view->revenuePager()->nextButton()->click();
    EXPECT_EQ(view->revenueDonut()->legendPage(), 1);

    PagedList *titles = view->overdueList();
    // 120 titles at 50 a page give three pages, and the first page holds 50 rows.
    EXPECT_EQ(titles->total(), 120);
    EXPECT_EQ(titles->pageCount(), 3);
    EXPECT_EQ(titles->model()->rowsHeld(), 50);
    EXPECT_EQ(cell(titles, 0, "favorecido"), QStringLiteral("Título 0")); // no name: the history
    EXPECT_EQ(cell(titles, 0, "dias_vencido"), QStringLiteral("70d"));
    // Pages are numbered from zero.
    titles->loadPage(1);
    EXPECT_EQ(titles->page(), 1);
    // The payables list hides because its answer is empty; receivables has one row.
    EXPECT_FALSE(view->payableList()->isVisibleTo(view));
    EXPECT_TRUE(view->receivableList()->isVisibleTo(view));

    // A new period: back to the first pages; the category queries follow it.
    view->frame()->period()->menu()->actions().at(2)->trigger(); // "Este Ano"
    // The period change sends saldo_atual again as well.
    EXPECT_EQ(h.count("financeiro.saldo_atual"), 2);
    // For This Year the category queries carry only the year.
    EXPECT_EQ(h.lastParams("financeiro.despesas_por_categoria"), (QJsonObject{{"ano", 2025}}));
    EXPECT_FALSE(view->overdueList()->isVisibleTo(view)); // hidden while loading
    answerAll();
    // After the new answers, the overdue list and the revenue legend are back on their first
    // pages.
    EXPECT_EQ(view->overdueList()->page(), 0);
    EXPECT_EQ(view->revenueDonut()->legendPage(), 0);
}

TEST_F(FinanceDashboardTest, AFailedCategoryQueryEmptiesItsCardAndCustomSendsEmptyDates)
{
    answerAll();
    ASSERT_FALSE(view->revenueDonut()->points().isEmpty());
    // Personalizado with no dates chosen still sends the category queries, with empty date
    // strings.
    view->frame()->period()->menu()->actions().at(4)->trigger(); // "Personalizado", no dates yet
    EXPECT_EQ(h.lastParams("financeiro.receitas_por_categoria"), (QJsonObject{{"dataini", ""}, {"datafim", ""}}));
    h.refuse(h.indexOf("financeiro.receitas_por_categoria"), QStringLiteral("Período inválido"));
    // A refused category query clears its donut and marks its panel empty instead of keeping the
    // previous figures.
    EXPECT_TRUE(view->revenueDonut()->points().isEmpty());
    EXPECT_TRUE(view->revenuePanel()->isEmpty());
}

} // namespace
