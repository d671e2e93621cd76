/*
 * Drives the purchasing dashboard view against the fixture's recording harness h. Each test fixes
 * "today", builds and shows the view, answers the recorded commands one by one through h, and then
 * inspects the stat cards, labels and table the view builds from those answers. The helper card
 * finds a card by its label, and choosePeriod clicks a period button by its caption. answerAll
 * gives a plain success to every sent command except the key figures, which tests answer first
 * with their own payload. The fixed date must be set before the view is built, because the first
 * requests go out as soon as the view is shown and settled.
 */
#include "tests/support/listfixture.h"
#include "ui/purchasing/purchasingdashboardview.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/statcard.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::purchasing::PurchasingDashboardView;

namespace {

// The nine commands the view sends on a load. The first test checks that each goes out exactly
// once, and answerAll walks this list.
const char *const kCommands[] = {"compras.dashboard_kpis",         "compras.dashboard_por_status",
                                 "compras.dashboard_mensal",       "compras.dashboard_top_fornecedores",
                                 "compras.dashboard_top_produtos", "compras.dashboard_prazo_entrega",
                                 "compras.dashboard_cotacoes",     "compras.dashboard_pedidos_abertos",
                                 "compras.dashboard_pagamentos"};

class PurchasingDashboardTest : public ListFixture
{
protected:
    // The date is fixed before the view exists so the period of the very first requests is
    // computed from `today`. settle() lets the sends triggered by show() happen before the test
    // reads h.
    void start(const QDate &today)
    {
        fmt::setTodayForTesting(today);
        view = std::make_unique<PurchasingDashboardView>(h.catalogue, themes);
        view->resize(1280, 900);
        view->show();
        settle();
    }
    // Passing a default QDate replaces the date fixed in start, so it does not carry into the next
    // test.
    ~PurchasingDashboardTest() override { fmt::setTodayForTesting({}); }
    // A negative result means the command was not sent; answerAll skips such commands.
    int index(const char *command) const { return h.indexOf(QLatin1StringView(command)); }
    // Matches first on a card's "label" property, and only when the card holds a QLabel. Failing
    // that, it matches on any child label's text. With no match it records a non-fatal failure and
    // returns nullptr.
    StatCard *card(const QString &label) const
    {
        for (StatCard *c : view->findChildren<StatCard *>()) {
            if (c->findChild<QLabel *>() && c->property("label").toString() == label)
                return c;
            for (QLabel *l : c->findChildren<QLabel *>()) {
                if (l->text() == label)
                    return c;
            }
        }
        ADD_FAILURE() << "no card " << label.toStdString();
        return nullptr;
    }
    // A click on the period button `index`.
    void choosePeriod(int index)
    {
        // The button is found by the caption of choice `index`. settle() after the click lets the
        // new round of requests go out before the test asserts on them.
        const QString text = view->frame()->period()->choices().at(index).label;
        for (QAbstractButton *b : view->frame()->period()->findChildren<QAbstractButton *>()) {
            if (b->text() == text) {
                b->click();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no period button " << text.toStdString();
    }
    // The key figures are skipped because each test answers them first with its own payload.
    void answerAll()
    {
        for (const char *command : kCommands) {
            if (index(command) >= 0 && QString::fromLatin1(command) != u"compras.dashboard_kpis")
                h.ok(index(command));
        }
    }

    theme::ThemeManager themes;
    std::unique_ptr<PurchasingDashboardView> view;
};

} // namespace

TEST_F(PurchasingDashboardTest, SendsTheNineCommandsWithThePeriodOfEachButton)
{
    start(QDate(2025, 3, 31));
    ASSERT_EQ(h.sends().size(), 9);
    for (const char *command : kCommands)
        EXPECT_EQ(h.count(QLatin1StringView(command)), 1) << command;
    // At start the key figures ask for the month of the fixed date, 31 March 2025 → ano 2025, mes
    // 3. The open orders carry only a limit of 50 and no period.
    EXPECT_EQ(h.lastParams(QStringLiteral("compras.dashboard_kpis")), obj(R"({"ano":2025,"mes":3})"));
    EXPECT_EQ(h.lastParams(QStringLiteral("compras.dashboard_pedidos_abertos")), obj(R"({"limit":50})"));
    struct Case
    {
        QDate today;
        int button;
        const char *kpis;
        const char *suppliers;
    };
    // Worked cases. Button 1 on 31 March asks for the previous month, February, and on 15 January
    // it wraps to December 2024. Button 2 sends only the year, and button 3 sends no period at
    // all. Top suppliers add limit 10 to the same period, while top products ask for 15 in every
    // case.
    const Case cases[] = {
        {QDate(2025, 3, 31), 1, R"({"ano":2025,"mes":2})", R"({"ano":2025,"mes":2,"limit":10})"},
        {QDate(2025, 1, 15), 2, R"({"ano":2025})", R"({"ano":2025,"limit":10})"},
        {QDate(2025, 1, 15), 1, R"({"ano":2024,"mes":12})", R"({"ano":2024,"mes":12,"limit":10})"},
        {QDate(2025, 1, 15), 3, R"({})", R"({"limit":10})"},
    };
    for (const Case &c : cases) {
        // Today is changed before the click so the chosen period is recomputed from the new date.
        fmt::setTodayForTesting(c.today);
        choosePeriod(c.button);
        EXPECT_EQ(h.lastParams(QStringLiteral("compras.dashboard_kpis")), obj(c.kpis))
            << c.kpis << " got "
            << QJsonDocument(h.lastParams(QStringLiteral("compras.dashboard_kpis"))).toJson().toStdString();
        EXPECT_EQ(h.lastParams(QStringLiteral("compras.dashboard_top_fornecedores")), obj(c.suppliers)) << c.suppliers;
        EXPECT_EQ(h.lastParams(QStringLiteral("compras.dashboard_top_produtos")).value("limit").toInt(), 15);
    }
}

TEST_F(PurchasingDashboardTest, CardsFillFromTheirAnswersAndAFailedSummaryHidesOnlyItsCard)
{
    start(QDate(2025, 3, 31));
    // valor_total comes as text and the other figures as numbers; both are formatted the Brazilian
    // way. For example, 1234 → "1.234", "5000.5" → "R$ 5.000,50" and 12.5 → "R$ 12,50".
    h.ok(index("compras.dashboard_kpis"), QJsonObject{{"kpis", QJsonObject{{"total_compras", 1234},
                                                                           {"qtd_fornecedores", 40},
                                                                           {"valor_total", "5000.5"},
                                                                           {"ticket_medio", 12.5},
                                                                           {"total_abertas", 3},
                                                                           {"total_canceladas", 2}}}});
    // Refusing only the quotations summary must hide just the "Cotações Abertas" card while the
    // other cards stay visible.
    h.refuse(index("compras.dashboard_cotacoes"), QStringLiteral("sem acesso"));
    h.ok(index("compras.dashboard_pagamentos"),
         QJsonObject{{"pagamentos", QJsonObject{{"total_com_financeiro", 30}, {"total_sem_financeiro", 4}}}});
    answerAll();
    EXPECT_EQ(card(QStringLiteral("Total de Compras"))->value(), QStringLiteral("1.234"));
    EXPECT_EQ(card(QStringLiteral("Total de Compras"))->caption(), QStringLiteral("40 fornecedores"));
    EXPECT_EQ(card(QStringLiteral("Valor Total"))->value(), QStringLiteral("R$ 5.000,50"));
    EXPECT_EQ(card(QStringLiteral("Valor Total"))->caption(), QStringLiteral("ticket médio R$ 12,50"));
    EXPECT_EQ(card(QStringLiteral("Finalizadas"))->value(), QStringLiteral("0")); // absent counts as 0
    EXPECT_EQ(card(QStringLiteral("Canceladas"))->value(), QStringLiteral("2"));
    EXPECT_FALSE(card(QStringLiteral("Cotações Abertas"))->isVisibleTo(view.get()));
    EXPECT_TRUE(card(QStringLiteral("Com Financeiro"))->isVisibleTo(view.get()));
    // The caption comes from total_sem_financeiro, so 4 → "4 sem vínculo".
    EXPECT_EQ(card(QStringLiteral("Com Financeiro"))->caption(), QStringLiteral("4 sem vínculo"));
    EXPECT_FALSE(view->findChild<QLabel *>(QStringLiteral("dashboardEmpty"))->isVisibleTo(view.get()));
}

TEST_F(PurchasingDashboardTest, AFailedKeyFigureLoadIsAnErrorNeverTheEmptyStateAndOldFiguresGo)
{
    start(QDate(2025, 3, 31));
    h.ok(index("compras.dashboard_kpis"), QJsonObject{{"kpis", QJsonObject{{"total_compras", 7}}}});
    answerAll();
    EXPECT_EQ(card(QStringLiteral("Total de Compras"))->value(), QStringLiteral("7"));
    // Choosing period 2 sends a fresh round of requests. Only the key figures of this round fail,
    // and they fail through h.fail rather than a refusal.
    choosePeriod(2);
    h.fail(h.indexOf(QStringLiteral("compras.dashboard_kpis")));
    for (const char *command : kCommands) {
        if (QString::fromLatin1(command) != u"compras.dashboard_kpis")
            h.ok(h.indexOf(QLatin1StringView(command)));
    }
    // A failed key-figure load reports a connection error and turns the earlier 7 into "—",
    // instead of keeping it or showing the empty state.
    EXPECT_FALSE(view->frame()->connectionError().isEmpty());
    EXPECT_EQ(card(QStringLiteral("Total de Compras"))->value(), QStringLiteral("—"));
    EXPECT_FALSE(view->findChild<QLabel *>(QStringLiteral("dashboardEmpty"))->isVisibleTo(view.get()));

    // A first answer without key figures is the empty state.
    view = std::make_unique<PurchasingDashboardView>(h.catalogue, themes);
    view->show();
    settle();
    // Every command, the key figures included, gets an empty success here, so no key figures
    // arrive and the empty label shows.
    for (const char *command : kCommands)
        h.ok(h.indexOf(QLatin1StringView(command)));
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("dashboardEmpty"))->isVisibleTo(view.get()));
}

TEST_F(PurchasingDashboardTest, OpenPurchasesArePagedHereByFifteenAndDaysAreColoured)
{
    start(QDate(2025, 3, 31));
    // Forty open orders, each open i days, with row 12 lacking a document number; the whole list
    // arrives in one answer.
    QJsonArray open;
    for (int i = 0; i < 40; ++i)
        open.append(QJsonObject{{"id", 800 + i},
                                {"ndoc", i == 12 ? "" : "55"},
                                {"dtaemissao", "2025-01-02T10:00:00"},
                                {"totvlrnota", 10},
                                {"dias_aberto", i}});
    h.ok(index("compras.dashboard_pedidos_abertos"),
         QJsonObject{{"pedidos", open},
                     {"totais", QJsonObject{{"total_pedidos", 40}, {"valor_total", 400}, {"max_dias_aberto", 39}}}});
    auto *table = view->findChild<QTableView *>(QStringLiteral("openPurchases"));
    const auto *model = static_cast<const JsonTableModel *>(table->model());
    // The view pages the rows locally by fifteen, so 40 rows make pages of 15, 15 and 10.
    EXPECT_EQ(model->rowCount(), 15);
    // An empty ndoc falls back to the id, 800 + 12 → "#812", and the timestamp is cut to its date.
    EXPECT_EQ(cell(model, 12, "ndoc"), QStringLiteral("#812"));
    EXPECT_EQ(cell(model, 0, "dtaemissao"), QStringLiteral("2025-01-02"));
    // The oldest-order label is taken from totais.max_dias_aberto.
    EXPECT_EQ(label(view.get(), "openOldest"), QStringLiteral("Mais antigo: 39 dias"));
    EXPECT_EQ(label(view.get(), "openPager"), QStringLiteral("1–15 de 40"));
    view->findChild<QPushButton *>(QStringLiteral("openNext"))->click();
    EXPECT_EQ(model->rowCount(), 15);
    view->findChild<QPushButton *>(QStringLiteral("openNext"))->click();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(label(view.get(), "openPager"), QStringLiteral("31–40 de 40"));
    EXPECT_FALSE(view->findChild<QPushButton *>(QStringLiteral("openNext"))->isEnabled());
    EXPECT_EQ(model->data(model->index(9, 5), JsonTableModel::ToneRole).toInt(), int(Tone::Danger)); // 39 days

    // daysTone boundaries: up to 15 days returns the given fallback tone, 16 to 30 returns
    // Warning, and 31 or more returns Danger.
    const std::pair<double, Tone> days[] = {
        {15, Tone::Muted}, {16, Tone::Warning}, {30, Tone::Warning}, {31, Tone::Danger}};
    for (const auto &[value, tone] : days)
        EXPECT_EQ(PurchasingDashboardView::daysTone(value, Tone::Muted), tone) << value;
    // Year 2024, month 3 gives an abbreviated month and a two-digit year, "Mar/24".
    EXPECT_EQ(PurchasingDashboardView::monthLabel(2024, 3), QStringLiteral("Mar/24"));
}
