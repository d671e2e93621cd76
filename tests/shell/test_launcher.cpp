/*
 * Exercises the module launcher through FakeBridge and its pure helpers. LauncherTest pins today
 * to 2024-03-31, connects a session and stores a user and a company. It then clears the recorded
 * calls, so each launcher load shows up as ten consecutive sends. With deferSends the answers wait
 * in bridge.pending, and releaseDeferred fulfils one load's ten slots in the order a test chooses;
 * this is how reused rows, stale answers and the turning refresh icon are checked. answerWith
 * instead answers each send from a table keyed by keyOf. The remaining tests call initialCards,
 * greeting, longDate, computeFigures and the sparkline geometry directly.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/launcher/launcherfigures.h"
#include "ui/shell/launcher/modulecard.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/launcher/sparkline.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/formatters.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::launcher;
using namespace orvala::test;

namespace {

// Wraps a JSON object literal in an envelope with status "ok", the shape the launcher reads as a
// successful answer.
QJsonValue ok(const char *data)
{
    return envelope(QStringLiteral("ok"), obj(data));
}

// The answers of a well-stocked company, keyed by command ("#hoje" for the
// commands asked about today).
QHash<QString, QJsonValue> fullAnswers()
{
    // Fourteen stock movement entries with outgoing values 0 to 13, so the estoque chart shows
    // that it keeps only the last twelve: 2 through 13.
    QString movimentacao = QStringLiteral("[");
    for (int i = 0; i < 14; ++i)
        movimentacao += QStringLiteral("%1{\"total_saidas_valor\":%2}").arg(i ? "," : "").arg(i);
    movimentacao += u']';
    // The chart checks depend on several edge cases here. Monthly sales give month "3" as a
    // string, which is read as 300 in March, and month 14, which is dropped. Monthly purchases
    // hold a 2023 row, which is ignored because only 2024 counts, and a string year "2024", which
    // is read as 70 in December. The movement answer uses status "success" instead of "ok" and is
    // still used.
    return {
        {"dashboard.kpis", ok(R"({"kpis":{"total_vendas":1534000,"total_pedidos":1234}})")},
        {"dashboard.vendas_mensais",
         ok(R"({"dados":[{"mes":1,"total":100},{"mes":"3","total":"300"},{"mes":14,"total":5}]})")},
        {"dashboard.pedidos_abertos", ok(R"({"pedidos":[],"totais":{"total_pedidos":7,"max_dias_aberto":12}})")},
        {"compras.dashboard_kpis",
         ok(R"({"kpis":{"valor_total":12345,"total_compras":9,"total_abertas":1,"valor_aberto":950}})")},
        {"compras.dashboard_mensal",
         ok(R"({"mensal":[{"ano":2024,"mes":2,"valor_total":50},{"ano":2023,"mes":2,"valor_total":999},{"ano":"2024","mes":12,"valor_total":70}]})")},
        {"estoque.dashboard_kpis",
         ok(R"({"kpis":{"total_itens_estoque":15000,"produtos_com_estoque":320,"produtos_criticos":1,"produtos_zerados":0,"produtos_negativos":2}})")},
        {"estoque.dashboard_movimentacao",
         envelope(QStringLiteral("success"),
                  QJsonObject{{"movimentacao", QJsonDocument::fromJson(movimentacao.toUtf8()).array()}})},
        {"financeiro.saldo_atual",
         ok(R"({"saldos":{"total_receber":200000,"total_pagar":100000,"receber_vencido":5000,"pagar_vencido":2500,"receber_30_dias":50000,"saldo_previsto":-800}})")},
        {"dashboard.kpis#hoje", ok(R"({"kpis":{"total_vendas":3000}})")},
        {"compras.dashboard_kpis#hoje", ok(R"({"kpis":{"valor_total":1500}})")},
    };
}

// params holds the call's JSON text, so this is a substring test. Only the two today queries carry
// dataini, and the "#hoje" suffix keeps them apart from the same commands asked for the month.
QString keyOf(const BridgeCall &call)
{
    return call.command + (call.params.contains(QStringLiteral("dataini")) ? QStringLiteral("#hoje") : QString());
}

// Finds a label by object name, under the named child or under root when child is empty. A missing
// parent or label yields "<missing>", so the comparison fails readably instead of dereferencing
// null.
QString text(const QWidget &root, const QString &child, const char *label)
{
    const QWidget *parent = child.isEmpty() ? &root : root.findChild<QWidget *>(child);
    const auto *l = parent ? parent->findChild<QLabel *>(QLatin1StringView(label)) : nullptr;
    return l ? l->text() : QStringLiteral("<missing>");
}

class LauncherTest : public ::testing::Test
{
protected:
    // Pinning today makes the ano, mes and dataini parameters predictable. The user and company
    // stored here feed the greeting, the header and the setup card.
    void SetUp() override
    {
        fmt::setTodayForTesting(QDate(2024, 3, 31));
        ASSERT_TRUE(await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"),
                                                  QStringLiteral("u"), QStringLiteral("p")))
                        .ok);
        store.setSession(QStringLiteral("erp"), obj(R"({"nome":"Ana Souza","login":"ana","perfil":"Gerente"})"),
                         obj(R"({"nome":"Mercado Sol Ltda","fantazia":"Sol"})"));
        // Drops the calls made while connecting, so index 0 of callsOf("send") is the launcher's
        // first command.
        bridge.calls.clear();
    }
    // A null date releases the pinned day, so later tests see the real one.
    void TearDown() override { fmt::setTodayForTesting(QDate()); }

    void answerWith(const QHash<QString, QJsonValue> &answers)
    {
        // Each send is answered from the table. A command with no entry fails with "Comando
        // recusado", so answerWith({}) makes all ten fail.
        bridge.onSend = [answers](const BridgeCall &call) {
            const auto it = answers.find(keyOf(call));
            return it == answers.end() ? Result<QJsonValue>::failure(QStringLiteral("Comando recusado"))
                                       : Result<QJsonValue>::success(*it);
        };
    }
    // Answers the ten deferred commands from `first` on; with `loaded`, runs
    // the event loop until that launcher has finished loading (however slow
    // the machine), else for a while (answers expected to change nothing).
    void releaseDeferred(int first, const QHash<QString, QJsonValue> &answers, const ModuleLauncher *loaded = nullptr)
    {
        // sends[i] and pending[i] are paired by position. Each load adds CommandCount of each, so
        // a second refresh starts at 10 and a third at 20.
        const QList<BridgeCall> sends = bridge.callsOf(QStringLiteral("send"));
        for (int i = first; i < first + CommandCount; ++i)
            fulfil(bridge.pending[i], Result<QJsonValue>::success(answers.value(keyOf(sends[i]), ok("{}"))));
        if (loaded) {
            EXPECT_TRUE(spinUntil([loaded] { return !loaded->isLoading(); }));
            // Rows no longer needed are deleted later: now, for the test's eyes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            spinFor(30);
        }
    }

    // Members are built in declaration order, and later ones take earlier ones: session needs
    // bridge and log, catalogue needs session, and store needs secrets and the temporary
    // directory's path. This order must be kept.
    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
    MemorySecretStore secrets;
    QTemporaryDir dir;
    AppStore store{secrets, dir.filePath(QStringLiteral("store.json"))};
    theme::ThemeManager themes;
};

} // namespace

TEST_F(LauncherTest, SendsTheTenCommandsAtOnceWithTheLocalDate)
{
    bridge.deferSends = true;
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.show(); // the first showing loads
    // Gives the launcher time to issue its sends; with deferSends none of them is answered yet.
    spinFor(20);
    const QList<BridgeCall> sends = bridge.callsOf(QStringLiteral("send"));
    // Month commands carry the pinned year and month, the monthly sales carry only the year, and
    // the two today queries use 2024-03-31 as both ends of their range.
    const std::pair<const char *, const char *> expected[] = {
        {"dashboard.kpis", R"({"ano":2024,"mes":3})"},
        {"dashboard.vendas_mensais", R"({"ano":2024})"},
        {"dashboard.pedidos_abertos", R"({"limit":1,"ano":2024,"mes":3})"},
        {"compras.dashboard_kpis", R"({"ano":2024,"mes":3})"},
        {"compras.dashboard_mensal", "{}"},
        {"estoque.dashboard_kpis", "{}"},
        {"estoque.dashboard_movimentacao", "{}"},
        {"financeiro.saldo_atual", "{}"},
        {"dashboard.kpis", R"({"dataini":"2024-03-31","datafim":"2024-03-31"})"},
        {"compras.dashboard_kpis", R"({"dataini":"2024-03-31","datafim":"2024-03-31"})"},
    };
    // Eight dashboard commands plus the two today queries, all sent before any answer arrives.
    ASSERT_EQ(sends.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sends[i].command, QString::fromLatin1(expected[i].first)) << i;
        EXPECT_EQ(QJsonDocument::fromJson(sends[i].params.toUtf8()).object(), obj(expected[i].second)) << i;
    }
    EXPECT_TRUE(launcher.isLoading());
    EXPECT_FALSE(launcher.findChild<QPushButton *>(QStringLiteral("refreshButton"))->isEnabled());
    EXPECT_EQ(text(launcher, {}, "syncLabel"), QStringLiteral("Sincronizando dados…"));
    // Three placeholder rows stand in for the alerts while nothing has been answered.
    EXPECT_EQ(launcher.findChild<QWidget *>(QStringLiteral("alertsPanel"))
                  ->findChildren<QFrame *>(QStringLiteral("placeholderRow"))
                  .size(),
              3);

    releaseDeferred(0, fullAnswers(), &launcher);
    EXPECT_FALSE(launcher.isLoading());
    EXPECT_TRUE(launcher.findChild<QPushButton *>(QStringLiteral("refreshButton"))->isEnabled());
    EXPECT_EQ(text(launcher, {}, "syncLabel"), QStringLiteral("Todos os dados sincronizados com o servidor."));
}

TEST_F(LauncherTest, FiguresAlertsAndSummaryFromTheAnswers)
{
    answerWith(fullAnswers());
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.refresh();
    ASSERT_TRUE(spinUntil([&] { return !launcher.isLoading(); }));
    const Figures &f = launcher.figures();
    ASSERT_EQ(f.cards.size(), 5);

    struct CardCase
    {
        int card;
        const char *value1, *delta1;
        bool up1;
        const char *value2, *delta2;
        bool up2;
    };
    // Worked values: 1534000 in sales becomes "R$ 1.5M", and 1234 orders becomes "1.234 pedidos".
    // The estoque second figure 1 is critical plus zeroed products (1 + 0), with the 2 negatives
    // shown only in its caption. The setup card takes the first word of the company name and of
    // the user name.
    const CardCase cards[] = {
        {0, "R$ 1.5M", "1.234 pedidos", true, "7", "há 12 dias", false},
        {1, "R$ 12.3k", "9 notas", true, "1", "R$ 950,00", false},
        {2, "15.000", "320 produtos", true, "1", "2 negativos", false},
        {3, "R$ 200.0k", "R$ 5.0k vencido", false, "R$ 100.0k", "R$ 2.5k vencido", false},
        {4, "Mercado", "ativa", true, "Ana", "Gerente", true},
    };
    for (const CardCase &c : cards) {
        const ModuleCardData &card = f.cards[c.card];
        SCOPED_TRACE(card.id.toStdString());
        EXPECT_EQ(card.first.value, QString::fromUtf8(c.value1));
        EXPECT_EQ(card.first.delta, QString::fromUtf8(c.delta1));
        EXPECT_EQ(card.first.up, c.up1);
        EXPECT_EQ(card.second.value, QString::fromUtf8(c.value2));
        EXPECT_EQ(card.second.delta, QString::fromUtf8(c.delta2));
        EXPECT_EQ(card.second.up, c.up2);
        // And on screen, with the arrow of the up flag.
        const QString cardName = u"moduleCard_" + card.id;
        EXPECT_EQ(text(launcher, cardName, "firstFigureValue"), QString::fromUtf8(c.value1));
        EXPECT_EQ(text(launcher, cardName, "secondFigureDelta"),
                  (c.up2 ? QStringLiteral("↑ ") : QStringLiteral("↓ ")) + QString::fromUtf8(c.delta2));
    }
    EXPECT_EQ(f.cards[0].chart, (QList<double>{100, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.cards[1].chart, (QList<double>{0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70}));   // 2023 ignored
    EXPECT_EQ(f.cards[2].chart, (QList<double>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})); // the last twelve
    EXPECT_EQ(f.cards[3].chart, (QList<double>{100, 25, 50, 1, 50}));
    // The setup card has no data of its own and draws a flat line of twelve ones.
    EXPECT_EQ(f.cards[4].chart, QList<double>(12, 1.0));
    const auto *spark = launcher.findChild<Sparkline *>(QStringLiteral("sparkline_estoque"));
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->values(), f.cards[2].chart);

    // Four alerts come from the answers: one critical product, 5000 in overdue receivables, 2500
    // in overdue payables and one open purchase order. The bell dot is shown with them.
    ASSERT_EQ(f.alerts.size(), 4);
    EXPECT_EQ(f.alerts[0].colour, QStringLiteral("amber"));
    EXPECT_EQ(f.alerts[0].message, QStringLiteral("1 produto abaixo do estoque mínimo"));
    EXPECT_EQ(f.alerts[1].colour, QStringLiteral("blue"));
    EXPECT_EQ(f.alerts[1].message, QStringLiteral("R$ 5.0k em títulos a receber vencidos"));
    EXPECT_EQ(f.alerts[2].colour, QStringLiteral("rose"));
    EXPECT_EQ(f.alerts[2].message, QStringLiteral("R$ 2.5k em contas a pagar vencidas"));
    EXPECT_EQ(f.alerts[3].colour, QStringLiteral("indigo"));
    EXPECT_EQ(f.alerts[3].message, QStringLiteral("1 pedido de compra em aberto"));
    EXPECT_EQ(text(launcher, QStringLiteral("alert_3"), "alertMessage"), f.alerts[3].message);
    EXPECT_TRUE(f.bellDot);
    EXPECT_FALSE(launcher.findChild<QLabel *>(QStringLiteral("bellDot"))->isHidden());

    struct SummaryCase
    {
        const char *label, *value, *colour;
        int percent;
    };
    // Bars are scaled to the largest absolute value, here the 5000 overdue. So 3000 today gives
    // 60, 1500 gives 30, and the -800 forecast gives 16, coloured rose because it is negative.
    const SummaryCase summary[] = {
        {"Vendas realizadas hoje", "R$ 3.0k", "green", 60},
        {"Compras hoje", "R$ 1.5k", "red", 30},
        {"A receber vencido", "R$ 5.0k", "amber", 100},
        {"Saldo previsto", "-R$ 800,00", "rose", 16},
    };
    ASSERT_EQ(f.summary.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.summary[i].label, QString::fromUtf8(summary[i].label));
        EXPECT_EQ(f.summary[i].value, QString::fromUtf8(summary[i].value));
        EXPECT_EQ(f.summary[i].colour, QString::fromLatin1(summary[i].colour));
        EXPECT_EQ(f.summary[i].barPercent, summary[i].percent) << i;
        const auto *row = launcher.findChild<QWidget *>(QStringLiteral("summary_%1").arg(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChild<QFrame *>(QStringLiteral("summaryBar"))->property("percent").toInt(),
                  summary[i].percent);
    }
}

TEST_F(LauncherTest, ARefreshKeepsItsRowsAndDropsTheOnesNoLongerNeeded)
{
    bridge.deferSends = true;
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.show();
    spinFor(10);
    releaseDeferred(0, fullAnswers(), &launcher);
    ASSERT_FALSE(launcher.isLoading());
    // The first rows are kept by pointer to prove that the next refresh reuses the same widgets
    // instead of building new ones.
    QWidget *firstAlert = launcher.findChild<QWidget *>(QStringLiteral("alert_0"));
    QWidget *firstSummary = launcher.findChild<QWidget *>(QStringLiteral("summary_0"));
    ASSERT_NE(firstAlert, nullptr);
    ASSERT_NE(firstSummary, nullptr);
    auto *alerts = launcher.findChild<QWidget *>(QStringLiteral("alertsPanel"));
    auto shownPlaceholders = [alerts] {
        int shown = 0;
        for (const QFrame *row : alerts->findChildren<QFrame *>(QStringLiteral("placeholderRow")))
            shown += row->isVisible() ? 1 : 0;
        return shown;
    };
    auto *card = launcher.findChild<ModuleCard *>(QStringLiteral("moduleCard_comercial"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shownPlaceholders(), 0);
    EXPECT_FALSE(card->isLoading());

    // While loading: placeholders in place of the rows, the cards drawn as
    // placeholders; then the same rows with the same figures.
    launcher.refresh();
    EXPECT_EQ(shownPlaceholders(), 3);
    EXPECT_FALSE(firstAlert->isVisible());
    EXPECT_TRUE(card->isLoading());
    releaseDeferred(10, fullAnswers(), &launcher);
    EXPECT_EQ(shownPlaceholders(), 0);
    EXPECT_FALSE(card->isLoading());
    EXPECT_EQ(launcher.findChild<QWidget *>(QStringLiteral("alert_0")), firstAlert);
    EXPECT_EQ(launcher.findChild<QWidget *>(QStringLiteral("summary_0")), firstSummary);
    EXPECT_TRUE(firstAlert->isVisible());
    EXPECT_EQ(text(launcher, QStringLiteral("alert_3"), "alertMessage"), launcher.figures().alerts[3].message);

    // Fewer alerts: the rows past them are gone, the kept ones show the new
    // texts.
    QHash<QString, QJsonValue> fewer = fullAnswers();
    // Without critical products or open purchases, the stock and purchase alerts cannot fire. That
    // leaves fewer than four alerts but not none, and the test only bounds the count.
    fewer[QStringLiteral("estoque.dashboard_kpis")] = ok(R"({"kpis":{"total_itens_estoque":1}})");
    fewer[QStringLiteral("compras.dashboard_kpis")] = ok(R"({"kpis":{}})");
    launcher.refresh();
    releaseDeferred(20, fewer, &launcher);
    const qsizetype count = launcher.figures().alerts.size();
    ASSERT_LT(count, 4);
    ASSERT_GT(count, 0);
    for (qsizetype i = 0; i < 4; ++i) {
        const auto *row = launcher.findChild<QWidget *>(QStringLiteral("alert_%1").arg(i));
        // Rows past the new count must be gone. This can be checked right away because
        // releaseDeferred flushes deferred deletions.
        EXPECT_EQ(row != nullptr, i < count) << i;
        if (row && i < count) {
            EXPECT_EQ(text(*row, {}, "alertMessage"), launcher.figures().alerts[i].message) << i;
        }
    }
}

TEST_F(LauncherTest, FailedCommandsCountAsZeroWithoutAMessage)
{
    // Half fail in the bridge, the rest answer with a failure status or
    // without the fields read.
    bridge.onSend = [n = 0](const BridgeCall &) mutable {
        // n cycles through three kinds in send order: a bridge failure, an error status whose
        // total_vendas of 9 must be ignored, and an ok envelope with no data.
        switch (n++ % 3) {
        case 0:
            return Result<QJsonValue>::failure(QStringLiteral("Comando recusado"));
        case 1:
            return Result<QJsonValue>::success(
                envelope(QStringLiteral("error"), obj(R"({"kpis":{"total_vendas":9}})")));
        default:
            return Result<QJsonValue>::success(envelope(QStringLiteral("ok")));
        }
    };
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.refresh();
    ASSERT_TRUE(spinUntil([&] { return !launcher.isLoading(); }));
    const Figures &f = launcher.figures();
    EXPECT_EQ(f.cards[0].first.value, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(f.cards[0].first.delta, QStringLiteral("0 pedidos"));
    EXPECT_EQ(f.cards[0].second.value, QStringLiteral("0"));
    EXPECT_EQ(f.cards[0].second.delta, QStringLiteral("em aberto"));
    EXPECT_TRUE(f.cards[0].second.up);
    EXPECT_TRUE(f.cards[0].chart.isEmpty()); // no monthly sales: no chart
    EXPECT_EQ(f.cards[1].second.delta, QStringLiteral("R$ 0,00"));
    // Purchases always chart twelve months, all zero here, while the sales and stock charts stay
    // empty without data.
    EXPECT_EQ(f.cards[1].chart, QList<double>(12, 0.0));
    EXPECT_EQ(f.cards[2].second.value, QStringLiteral("0"));
    EXPECT_TRUE(f.cards[2].chart.isEmpty());
    EXPECT_EQ(f.cards[3].first.delta, QStringLiteral("R$ 0,00 vencido"));
    // With every balance zero, the forecast bar sits at the midpoint 50, by the formula noted in
    // the plurals test.
    EXPECT_EQ(f.cards[3].chart, (QList<double>{0, 0, 0, 0, 50}));
    ASSERT_EQ(f.alerts.size(), 1);
    EXPECT_EQ(f.alerts[0].colour, QStringLiteral("green"));
    EXPECT_EQ(f.alerts[0].message, QStringLiteral("Nenhum alerta crítico no momento"));
    EXPECT_FALSE(f.bellDot);
    EXPECT_TRUE(launcher.findChild<QLabel *>(QStringLiteral("bellDot"))->isHidden());
    // Every summary value is zero yet keeps a 2 percent bar, and the zero forecast is blue rather
    // than the rose of a negative one.
    for (const SummaryRow &row : f.summary) {
        EXPECT_EQ(row.value, QStringLiteral("R$ 0,00"));
        EXPECT_EQ(row.barPercent, 2);
    }
    EXPECT_EQ(f.summary[3].colour, QStringLiteral("blue"));
}

TEST_F(LauncherTest, LateAnswersOfAnEarlierRefreshAreDropped)
{
    bridge.deferSends = true;
    ModuleLauncher launcher(catalogue, store, themes);
    QHash<QString, QJsonValue> stale = fullAnswers();
    stale[QStringLiteral("dashboard.kpis")] = ok(R"({"kpis":{"total_vendas":999,"total_pedidos":1}})");
    stale[QStringLiteral("financeiro.saldo_atual")] = ok(R"({"saldos":{"pagar_vencido":1}})");

    // The older load answers in full before the newer one: neither applied
    // nor allowed to end the newer load.
    launcher.refresh();
    launcher.refresh();
    launcher.show(); // already loading: showing does not load a third time
    spinFor(10);
    // Two refreshes queue twenty sends and show adds none, so the newer load owns slots 10 to 19.
    ASSERT_EQ(bridge.pending.size(), 20);
    // The older load's answers arrive in full but are not applied: loading continues and the sales
    // card still shows its initial "—".
    releaseDeferred(0, stale);
    EXPECT_TRUE(launcher.isLoading());
    EXPECT_EQ(launcher.figures().cards[0].first.value, QStringLiteral("—"));
    releaseDeferred(10, fullAnswers(), &launcher);
    EXPECT_FALSE(launcher.isLoading());
    EXPECT_EQ(launcher.figures().cards[0].first.value, QStringLiteral("R$ 1.5M"));

    // The older load answers after the newer one has finished.
    launcher.refresh();
    launcher.refresh();
    // Here the newer load (slots 30 to 39) finishes first and the older one (20 to 29) answers
    // afterwards. If applied, its pagar_vencido of 1 would change card 3's second caption.
    releaseDeferred(30, fullAnswers(), &launcher);
    releaseDeferred(20, stale);
    EXPECT_FALSE(launcher.isLoading());
    EXPECT_EQ(launcher.figures().cards[0].first.value, QStringLiteral("R$ 1.5M"));
    EXPECT_EQ(launcher.figures().cards[3].second.delta, QStringLiteral("R$ 2.5k vencido"));
}

TEST_F(LauncherTest, CardsAndHeaderButtonsEmitTheirSignals)
{
    answerWith({});
    ModuleLauncher launcher(catalogue, store, themes);
    // A real size lays the cards out, so the click near the top centre of the estoque card lands
    // on it.
    launcher.resize(1400, 900);
    launcher.show();
    ASSERT_TRUE(spinUntil([&] { return !launcher.isLoading(); }));
    QSignalSpy modules(&launcher, &ModuleLauncher::moduleRequested);
    QSignalSpy logs(&launcher, &ModuleLauncher::logsRequested);
    QSignalSpy logout(&launcher, &ModuleLauncher::logoutRequested);

    auto *card = launcher.findChild<QWidget *>(QStringLiteral("moduleCard_estoque"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
    launcher.findChild<QPushButton *>(QStringLiteral("openButton_financeiro"))->click();
    // A click on a label inside a card must also open that card's module.
    QTest::mouseClick(launcher.findChild<QWidget *>(QStringLiteral("moduleCard_setup"))
                          ->findChild<QLabel *>(QStringLiteral("firstFigureValue")),
                      Qt::LeftButton);
    ASSERT_EQ(modules.size(), 3);
    EXPECT_EQ(modules[0][0].toString(), QStringLiteral("estoque"));
    EXPECT_EQ(modules[1][0].toString(), QStringLiteral("financeiro"));
    EXPECT_EQ(modules[2][0].toString(), QStringLiteral("setup"));
    EXPECT_EQ(launcher.findChild<QPushButton *>(QStringLiteral("openButton_compras"))->text(),
              QStringLiteral("Abrir Compras"));

    launcher.findChild<QPushButton *>(QStringLiteral("diagnosticsButton"))->click();
    launcher.findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
    EXPECT_EQ(logs.size(), 1);
    EXPECT_EQ(logout.size(), 1);
    launcher.setDiagnosticsVisible(false);
    EXPECT_TRUE(launcher.findChild<QPushButton *>(QStringLiteral("diagnosticsButton"))->isHidden());
}

TEST_F(LauncherTest, ServerNamesAreShownAsPlainText)
{
    store.setSession(QStringLiteral("erp"), obj(R"({"nome":"<b>Ana</b> Souza","login":"<i>ana</i>"})"),
                     obj(R"({"nome":"<img src=x> Ltda","fantazia":"<u>Sol</u>"})"));
    answerWith({});
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.refresh();
    ASSERT_TRUE(spinUntil([&] { return !launcher.isLoading(); }));
    // The greeting and the setup card use only the first word of a name, so "<b>Ana</b> Souza"
    // gives "<b>Ana</b>" and "<img src=x> Ltda" gives "<img". Every label must be plain text so
    // that none of this is rendered as markup.
    EXPECT_TRUE(text(launcher, {}, "greetingLabel").endsWith(QStringLiteral(", <b>Ana</b>")));
    EXPECT_EQ(text(launcher, {}, "headerCompany"), QStringLiteral("<u>Sol</u>"));
    EXPECT_EQ(text(launcher, {}, "bannerCompany"), QStringLiteral("<img src=x> Ltda"));
    EXPECT_EQ(text(launcher, {}, "userLogin"), QStringLiteral("<i>ana</i>"));
    EXPECT_EQ(text(launcher, QStringLiteral("moduleCard_setup"), "firstFigureValue"), QStringLiteral("<img"));
    EXPECT_EQ(text(launcher, QStringLiteral("moduleCard_setup"), "secondFigureDelta"), QStringLiteral("↑ logado"));
    for (const QLabel *label : launcher.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST(LauncherFigures, InitialCardsGreetingAndLongDate)
{
    // A null user and company give the loading state, in which each first value is the dash
    // placeholder.
    const QList<ModuleCardData> cards = initialCards(QJsonValue(), QJsonValue());
    ASSERT_EQ(cards.size(), 5);
    const char *ids[] = {"comercial", "compras", "estoque", "financeiro", "setup"};
    const bool ups[][2] = {{true, true}, {false, false}, {true, false}, {true, false}, {true, true}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cards[i].id, QString::fromLatin1(ids[i]));
        EXPECT_EQ(cards[i].first.up, ups[i][0]) << i;
        EXPECT_EQ(cards[i].second.up, ups[i][1]) << i;
        EXPECT_EQ(cards[i].first.value, QStringLiteral("—"));
    }
    EXPECT_EQ(cards[0].first.delta, QStringLiteral("carregando…"));
    EXPECT_EQ(cards[2].second.delta, QStringLiteral("itens críticos"));
    EXPECT_EQ(cards[4].second.delta, QStringLiteral("logado"));
    EXPECT_EQ(cards[1].chartKind, ChartKind::Bar);
    EXPECT_EQ(cards[2].chartColour, QColor(0x60, 0xa5, 0xfa));

    // Boundaries: hours before 12 are morning, 12 to 17 afternoon and 18 onward evening. Only the
    // first name is used, and an empty name becomes "usuário".
    const std::pair<int, const char *> hours[] = {{0, "Bom dia, Ana"},    {11, "Bom dia, Ana"},
                                                  {12, "Boa tarde, Ana"}, {17, "Boa tarde, Ana"},
                                                  {18, "Boa noite, Ana"}, {23, "Boa noite, Ana"}};
    for (const auto &[hour, expected] : hours)
        EXPECT_EQ(greeting(hour, QStringLiteral("Ana Maria")), QString::fromUtf8(expected)) << hour;
    EXPECT_EQ(greeting(9, QString()), QStringLiteral("Bom dia, usuário"));
    // The weekday is capitalised, the day zero-padded and the month in lower case.
    EXPECT_EQ(longDate(QDate(2024, 3, 5)), QStringLiteral("Terça-feira, 05 de março de 2024"));
    EXPECT_EQ(longDate(QDate(2026, 12, 15)), QStringLiteral("Terça-feira, 15 de dezembro de 2026"));
}

TEST(LauncherFigures, PluralsAndNegativeBalanceBars)
{
    // computeFigures is called directly with answers indexed by command, for the year 2024 and
    // with no user or company.
    Answers answers;
    answers[EstoqueKpis] = obj(R"({"kpis":{"produtos_criticos":1,"produtos_zerados":1}})");
    answers[ComprasMes] = obj(R"({"kpis":{"total_abertas":3}})");
    answers[SaldoAtual] = obj(R"({"saldos":{"saldo_previsto":-5000,"receber_vencido":1000}})");
    answers[VendasHoje] = obj(R"({"kpis":{"total_vendas":2500}})");
    const Figures f = computeFigures(answers, 2024, QJsonValue(), QJsonValue());
    ASSERT_EQ(f.alerts.size(), 3);
    // Critical and zeroed products add up, 1 + 1 = 2, which switches the message to the plural.
    EXPECT_EQ(f.alerts[0].message, QStringLiteral("2 produtos abaixo do estoque mínimo"));
    EXPECT_EQ(f.alerts[2].message, QStringLiteral("3 pedidos de compra em aberto"));
    // The forecast balance is the largest by size: its bar is full, not 200 %.
    EXPECT_EQ(f.summary[3].value, QStringLiteral("-R$ 5.000,00")); // compact forms only from 1,000 up
    EXPECT_EQ(f.summary[3].colour, QStringLiteral("rose"));
    EXPECT_EQ(f.summary[3].barPercent, 100);
    // Bars are relative to 5000, the size of the forecast: 2500 in sales gives 50 and 1000 overdue
    // gives 20.
    EXPECT_EQ(f.summary[0].barPercent, 50);
    EXPECT_EQ(f.summary[2].barPercent, 20);
    EXPECT_EQ(f.cards[3].chart.last(), -249950); // -5000 / 1 × 50 + 50: drawn as the shortest bar
}

TEST(Sparkline, LineAndBarGeometry)
{
    // Values map between y 38 and y 2 over x 0 to 260. For {1, 3, 2} the range is 2 and x steps by
    // 260 / 2 = 130, so value 2 lands halfway, at y 20. The area then closes along y 40 back to x
    // 0.
    const SparkGeometry line = sparkLineGeometry({1, 3, 2});
    ASSERT_EQ(line.points.size(), 3);
    EXPECT_EQ(line.points[0], QPointF(0, 38));
    EXPECT_EQ(line.points[1], QPointF(130, 2));
    EXPECT_EQ(line.points[2], QPointF(260, 20));
    EXPECT_EQ(line.area.size(), 5);
    EXPECT_EQ(line.area[3], QPointF(260, 40));
    EXPECT_EQ(line.area[4], QPointF(0, 40));
    EXPECT_EQ(*line.lastDot, QPointF(260, 20));
    EXPECT_EQ(sparkLineGeometry({5, 5, 5, 5}).points[2], QPointF(173.3, 38)); // flat: range 1
    // A single value draws no line and no end dot.
    EXPECT_TRUE(sparkLineGeometry({7}).points.isEmpty());
    EXPECT_FALSE(sparkLineGeometry({7}).lastDot.has_value());

    // Each of the four bars gets a slot 65 wide (260 / 4), with a 45.5 bar (70 %) starting 9.75
    // (15 %) in. Heights scale to 38 by the largest value, 10, so 5 gives 19, and zero or negative
    // values keep a minimum of 2.
    const SparkGeometry bars = sparkBarGeometry({0, 5, 10, -3});
    ASSERT_EQ(bars.bars.size(), 4);
    EXPECT_NEAR(bars.bars[0].x(), 9.75, 1e-9);
    EXPECT_NEAR(bars.bars[0].width(), 45.5, 1e-9);
    EXPECT_EQ(bars.bars[0].height(), 2);
    EXPECT_EQ(bars.bars[1].height(), 19);
    EXPECT_EQ(bars.bars[2].height(), 38);
    EXPECT_EQ(bars.bars[2].y(), 2);
    EXPECT_EQ(bars.bars[3].height(), 2);
    EXPECT_NEAR(bars.bars[3].x(), 3 * 65 + 9.75, 1e-9);
    EXPECT_DOUBLE_EQ(sparkBarGeometry({0.2}).bars[0].height(), 0.2 * 38); // the scale is at least 1
    EXPECT_TRUE(sparkBarGeometry({}).bars.isEmpty());
}

TEST_F(LauncherTest, TheRefreshButtonTurnsInPlaceWhileItsLoadsRun)
{
    bridge.deferSends = true;
    ModuleLauncher launcher(catalogue, store, themes);
    launcher.show();
    auto *refresh = launcher.findChild<QPushButton *>(QStringLiteral("refreshButton"));
    ASSERT_TRUE(launcher.isLoading());
    // It starts turning (however late the first tick comes on a busy
    // machine) and keeps turning.
    ASSERT_TRUE(spinUntil([&] { return launcher.refreshAngle() != 0; }));
    QSet<int> angles;
    QList<QSize> sizes;
    // Samples the angle four times, one spin interval plus a margin apart. Icon sizes are recorded
    // in both normal and disabled modes because the button is disabled while loading.
    for (int step = 0; step < 4; ++step) {
        angles.insert(launcher.refreshAngle());
        sizes << refresh->icon().availableSizes() << refresh->icon().availableSizes(QIcon::Disabled);
        spinFor(ModuleLauncher::kSpinIntervalMs + 20);
    }
    EXPECT_GE(angles.size(), 2);

    releaseDeferred(0, fullAnswers(), &launcher);
    EXPECT_FALSE(launcher.isLoading());
    EXPECT_EQ(launcher.refreshAngle(), 0);
    EXPECT_TRUE(refresh->isEnabled());
    // Turned on a canvas of its own size: the arrows never grow or shrink.
    ASSERT_FALSE(refresh->icon().availableSizes().isEmpty());
    const QSize still = refresh->icon().availableSizes().first();
    for (const QSize &size : sizes)
        EXPECT_EQ(size, still);
}
