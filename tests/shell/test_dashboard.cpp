/*
 * Exercises the dashboard widgets: period choices and the picker that turns them into request
 * fields, stat card deltas, the reflowing grid, the alert list model, and a full dashboard frame
 * driven through ViewHarness. The DashboardTest fixture builds a frame with one load slot that
 * feeds a card and two panels. Each slot is bound with frame->load to a request builder and an
 * apply callback. The tests then answer the harness's sends by their index with ok, refuse or
 * fail, and check what the frame shows. Tests that pin today with fmt::setTodayForTesting reset it
 * with an empty date so later tests see the real date.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/alertlist.h"
#include "ui/shell/widgets/compactpager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardgridlayout.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/statcard.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvala;
using namespace orvala::test;

namespace {

using Kind = PeriodChoice::Kind;

// Builds a QJsonObject from key/value pairs so expected fields read inline; a repeated key keeps
// its last value because insert replaces it.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}

} // namespace

TEST(PeriodChoice, SendsTheFieldsOfEachKindOnTheLocalDate)
{
    struct Case
    {
        QDate today;
        PeriodChoice choice;
        QJsonObject fields;
        QString first, last;
    };
    // Each case gives the local date, the choice, the fields it must send and the first and last
    // ISO dates of its range. Month kinds send ano and mes, year kinds send only ano, and
    // day-based kinds send dataini and datafim. The cases include the leap-year February 2024
    // ending on the 29th. LastDays 7 on 2025-03-03 counts today among the seven, starting
    // 2025-02-25. NextDays 30 ends 30 days after 2025-03-10, on 2025-04-09. Rolling sends no
    // fields at all.
    const QList<Case> cases{
        {QDate(2025, 1, 15), {Kind::PreviousMonth, {}}, obj({{"ano", 2024}, {"mes", 12}}), "2024-12-01", "2024-12-31"},
        {QDate(2024, 3, 31), {Kind::PreviousMonth, {}}, obj({{"ano", 2024}, {"mes", 2}}), "2024-02-01", "2024-02-29"},
        {QDate(2025, 3, 10), {Kind::PreviousMonth, {}}, obj({{"ano", 2025}, {"mes", 2}}), "2025-02-01", "2025-02-28"},
        {QDate(2025, 12, 31), {Kind::CurrentMonth, {}}, obj({{"ano", 2025}, {"mes", 12}}), "2025-12-01", "2025-12-31"},
        {QDate(2025, 6, 2), {Kind::CurrentYear, {}}, obj({{"ano", 2025}}), "2025-01-01", "2025-12-31"},
        {QDate(2025, 6, 2), {Kind::PreviousYear, {}}, obj({{"ano", 2024}}), "2024-01-01", "2024-12-31"},
        {QDate(2025, 6, 2),
         {Kind::Today, {}},
         obj({{"dataini", "2025-06-02"}, {"datafim", "2025-06-02"}}),
         "2025-06-02",
         "2025-06-02"},
        {QDate(2025, 3, 3),
         {Kind::LastDays, {}, 7},
         obj({{"dataini", "2025-02-25"}, {"datafim", "2025-03-03"}}),
         "2025-02-25",
         "2025-03-03"},
        {QDate(2025, 6, 2), {Kind::Rolling, {}, 365}, QJsonObject(), "2024-06-03", "2025-06-02"},
        {QDate(2025, 3, 10),
         {Kind::NextDays, {}, 30},
         obj({{"dataini", "2025-03-10"}, {"datafim", "2025-04-09"}}),
         "2025-03-10",
         "2025-04-09"},
        {QDate(2025, 9, 1),
         {Kind::FirstHalf, {}},
         obj({{"dataini", "2025-01-01"}, {"datafim", "2025-06-30"}}),
         "2025-01-01",
         "2025-06-30"},
        {QDate(2025, 2, 1),
         {Kind::SecondHalf, {}},
         obj({{"dataini", "2025-07-01"}, {"datafim", "2025-12-31"}}),
         "2025-07-01",
         "2025-12-31"},
    };
    for (const Case &c : cases) {
        // Labels any failure with the date and the kind's integer value so the failing case can be
        // found.
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " kind " + std::to_string(int(c.choice.kind)));
        EXPECT_EQ(c.choice.fields(c.today), c.fields);
        EXPECT_EQ(c.choice.range(c.today), std::make_pair(c.first, c.last));
    }
    // A custom choice with no dates entered yet.
    const PeriodChoice custom{Kind::Custom, QStringLiteral("Personalizado")};
    EXPECT_EQ(custom.fields(QDate(2025, 6, 2)), obj({{"dataini", ""}, {"datafim", ""}}))
        << "empty custom dates go out as empty texts";
    // A custom period has no single year, so year() gives nullopt. A previous-year choice on
    // 2025-06-02 gives 2024.
    EXPECT_EQ(custom.year(QDate(2025, 6, 2)), std::nullopt);
    const PeriodChoice lastYear{Kind::PreviousYear, QStringLiteral("Ano Anterior")};
    EXPECT_EQ(lastYear.year(QDate(2025, 6, 2)), 2024);
}

TEST(PeriodPicker, EveryChoiceAndEveryCustomDateChangeAsksForAReload)
{
    // Pins today to 2025-01-20, so the picker's initial current-month choice sends ano 2025 and
    // mes 1.
    fmt::setTodayForTesting(QDate(2025, 1, 20));
    PeriodPicker picker;
    int changes = 0;
    QObject::connect(&picker, &PeriodPicker::changed, [&] { ++changes; });
    EXPECT_EQ(picker.fields(), obj({{"ano", 2025}, {"mes", 1}}));
    // The custom date fields stay hidden until the custom choice is made.
    EXPECT_FALSE(picker.startField()->isVisibleTo(&picker));

    // Triggering a menu action counts as exactly one change and leaves that action checked.
    picker.menu()->actions().at(1)->trigger(); // "Mês Anterior"
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker.fields(), obj({{"ano", 2024}, {"mes", 12}}));
    EXPECT_TRUE(picker.menu()->actions().at(1)->isChecked());

    picker.menu()->actions().at(4)->trigger(); // "Personalizado"
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(picker.startField()->isVisibleTo(&picker));
    // With no custom dates entered, yearOrCurrent falls back to today's year.
    EXPECT_EQ(picker.yearOrCurrent(), 2025);
    picker.startField()->setIso(QStringLiteral("2024-11-05"));
    EXPECT_EQ(changes, 3) << "one date is enough to reload";
    EXPECT_EQ(picker.fields(), obj({{"dataini", "2024-11-05"}, {"datafim", ""}}));
    // A missing end date is shown as a dash in the description, and dates use the dd/MM/yyyy form.
    EXPECT_EQ(picker.description(), QStringLiteral("Personalizado (05/11/2024 → —)"));
    // Clears the pinned date so later tests use the real one.
    fmt::setTodayForTesting({});
}

TEST(PeriodPicker, ACustomPeriodCanStartFromTheRangeShown)
{
    fmt::setTodayForTesting(QDate(2025, 3, 10));
    // Uses the ahead choices as buttons. setCustomStartsFromLast copies the range on show into the
    // custom fields when the custom choice is picked.
    PeriodPicker picker(PeriodChoice::ahead(), PeriodPicker::Style::Buttons);
    picker.setCustomStartsFromLast(true);
    int changes = 0;
    QObject::connect(&picker, &PeriodPicker::changed, [&] { ++changes; });
    picker.button(1)->click(); // "60 dias"
    // Sixty days after 2025-03-10 is 2025-05-09: 21 days to the end of March, 30 in April, 9 in
    // May.
    EXPECT_EQ(picker.range(), std::make_pair(QStringLiteral("2025-03-10"), QStringLiteral("2025-05-09")));
    picker.button(3)->click(); // "Personalizado"
    EXPECT_EQ(changes, 2) << "filling the fields is part of the choice, not a change of its own";
    // The custom fields now hold the sixty-day range that was on show, so the range is unchanged.
    EXPECT_EQ(picker.range(), std::make_pair(QStringLiteral("2025-03-10"), QStringLiteral("2025-05-09")));
    // Editing one custom field is a change of its own and makes the sent fields explicit dates.
    picker.endField()->setIso(QStringLiteral("2025-03-20"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(picker.fields(), obj({{"dataini", "2025-03-10"}, {"datafim", "2025-03-20"}}));
    fmt::setTodayForTesting({});
}

TEST(StatCard, TheChangeAgainstThePreviousPeriodIsSignedAndToned)
{
    struct Case
    {
        double current, previous;
        bool higherIsBetter;
        std::optional<QString> text;
        Tone tone;
    };
    // The sign marker and the tone follow the relative change against the previous figure. 112.5
    // against 100 is +12,5%. 97 against 100 is −3,0%, which is Success only when lower is better.
    // 100.01 against 100 rounds to 0,0% and shows "=" with a Muted tone. −50 against −100 is +50%,
    // so the change is taken against the size of the previous figure. A previous figure of 0 gives
    // no label.
    const QList<Case> cases{
        {112.5, 100, true, QStringLiteral("▲ 12,5%"), Tone::Success},
        {97, 100, true, QStringLiteral("▼ 3,0%"), Tone::Danger},
        {97, 100, false, QStringLiteral("▼ 3,0%"), Tone::Success},
        {100.01, 100, true, QStringLiteral("= 0,0%"), Tone::Muted},
        {-50, -100, true, QStringLiteral("▲ 50,0%"), Tone::Success},
        {50, 0, true, std::nullopt, Tone::Muted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " vs " + std::to_string(c.previous));
        EXPECT_EQ(StatCard::deltaLabel(c.current, c.previous), c.text);
        EXPECT_EQ(StatCard::deltaTone(c.current, c.previous, c.higherIsBetter), c.tone);
    }
    StatCard card(QStringLiteral("Vendas"));
    // With a previous figure of 0 there is no percentage, so the card's delta text stays empty.
    card.setDelta(50, 0);
    EXPECT_EQ(card.deltaText(), QString()) << "no previous figure, no change shown";
}

TEST(DashboardGridLayout, ReflowsFromFourColumnsToTwoToOne)
{
    using G = DashboardGridLayout;
    // Each constant is the first width with that column count; one pixel less drops to the next
    // narrower layout.
    EXPECT_EQ(G::columnsFor(G::kFourColumnsFrom), 4);
    EXPECT_EQ(G::columnsFor(G::kFourColumnsFrom - 1), 2);
    EXPECT_EQ(G::columnsFor(G::kTwoColumnsFrom), 2);
    EXPECT_EQ(G::columnsFor(G::kTwoColumnsFrom - 1), 1);

    QWidget host;
    auto *grid = new DashboardGridLayout(&host);
    QList<QWidget *> items;
    // Spans are in four-column units: four single-span cards, two half-width panels and one
    // full-width table.
    for (int span : {1, 1, 1, 1, 2, 2, 4}) {
        auto *w = new QWidget(&host);
        w->setMinimumHeight(40);
        grid->addWidget(w, span);
        items.append(w);
    }
    // Arranges the items into a zero-height rect of the given width and returns the rects with
    // their tops, so rows can be compared by equal tops.
    auto rowsAt = [&](int width) {
        const QList<QRect> rects = grid->arrange(QRect(0, 0, width, 0));
        QList<int> tops;
        for (const QRect &r : rects)
            tops.append(r.top());
        return std::make_pair(rects, tops);
    };
    // Four columns: four cards on one row, two panels on the next, the table alone.
    auto [wide, wideTops] = rowsAt(1200);
    EXPECT_EQ(wideTops[0], wideTops[3]);
    EXPECT_EQ(wideTops[4], wideTops[5]);
    EXPECT_LT(wideTops[3], wideTops[4]);
    EXPECT_LT(wideTops[5], wideTops[6]);
    EXPECT_EQ(wide[6].width(), 1200);
    // Two half panels share 1200 with a 12-pixel gap between them, so each is about (1200 − 12) /
    // 2 = 594 wide; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(wide[4].width(), (1200 - 12) / 2, 1);
    // Two columns: cards two by two, each panel across the width.
    auto [mid, midTops] = rowsAt(800);
    EXPECT_EQ(midTops[0], midTops[1]);
    EXPECT_LT(midTops[1], midTops[2]);
    EXPECT_EQ(midTops[2], midTops[3]);
    // In two columns a span-2 panel takes the full 800.
    EXPECT_EQ(mid[4].width(), 800);
    EXPECT_LT(midTops[4], midTops[5]);
    // One column: everything stacked, nothing wider than the window.
    auto [narrow, narrowTops] = rowsAt(400);
    for (int i = 1; i < narrow.size(); ++i)
        EXPECT_LT(narrowTops[i - 1], narrowTops[i]);
    for (const QRect &r : narrow)
        EXPECT_EQ(r.width(), 400);
    // Stacking everything in one column needs more height than the four-column layout.
    EXPECT_GT(grid->heightForWidth(400), grid->heightForWidth(1200));

    items[1]->hide();
    host.resize(1200, 800);
    host.show();
    // Seven items with one hidden give six rects, because arrange skips hidden items.
    EXPECT_EQ(grid->arrange(QRect(0, 0, 1200, 0)).size(), 6) << "a hidden item takes no place";
}

TEST(AlertList, ItsModelPassesTheTesterAndCarriesTextDetailAndTone)
{
    theme::ThemeManager themes;
    // The list's display text comes from the nome field of each row.
    AlertList list(themes, [](const QJsonObject &row) { return row.value(u"nome").toString(); });
    // The Fatal mode stops at the first model rule that is broken, during any later change
    // including setRows and the clearing at the end.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.model()->setDetail([](const QJsonObject &row) { return fmt::count(row.value(u"saldo").toDouble()); });
    // A saldo of zero or less is Danger, anything above is Warning, so the first row with saldo 0
    // is Danger.
    list.model()->setTone(
        [](const QJsonObject &row) { return row.value(u"saldo").toDouble() <= 0 ? Tone::Danger : Tone::Warning; });
    list.setRows(QJsonArray{QJsonObject{{"nome", "<b>Parafuso</b>"}, {"saldo", 0}},
                            QJsonObject{{"nome", "Porca"}, {"saldo", 1234}}});
    ASSERT_EQ(list.model()->rowCount(), 2);
    const QModelIndex first = list.model()->index(0, 0);
    // Markup in a row is kept as raw text in the display role.
    EXPECT_EQ(first.data().toString(), QStringLiteral("<b>Parafuso</b>"));
    EXPECT_EQ(static_cast<Tone>(first.data(JsonListModel::ToneRole).toInt()), Tone::Danger);
    // The detail formatter groups thousands with a dot, so 1234 becomes "1.234".
    EXPECT_EQ(list.model()->index(1, 0).data(JsonListModel::DetailRole).toString(), QStringLiteral("1.234"));
    list.resize(300, 100);
    list.show();
    QImage image(list.size(), QImage::Format_ARGB32);
    // Rendering into an image runs the delegate's painting for each row; no pixel is checked.
    list.render(&image); // the delegate paints every row without a widget per row
    list.setRows({});
    EXPECT_EQ(list.model()->rowCount(), 0);
}

namespace {

// A dashboard of three commands: the figure cards from one, two panels.
class DashboardTest : public ::testing::Test
{
protected:
    DashboardTest()
    {
        fmt::setTodayForTesting(QDate(2025, 1, 20));
        // Pins today so the dashboard's default period sends ano 2025 and mes 1.
        frame = std::make_unique<DashboardFrame>(QStringLiteral("Painel de Teste"), PeriodChoice::dashboard());
        kpis = frame->addSlot(QStringLiteral("Erro ao carregar indicadores"));
        sales = frame->addCard(QStringLiteral("Vendas do Período"), QStringLiteral("total faturado"), Tone::Info);
        // Ties the card to the kpis slot, so the card shows its placeholder while that slot is
        // loading.
        sales->follow(kpis);
        products = frame->addPanel(QStringLiteral("Top Produtos"));
        products->slot()->setFallback(QStringLiteral("Erro ao carregar produtos"));
        productList = new AlertList(themes, [](const QJsonObject &r) { return r.value(u"produto").toString(); });
        products->setContent(productList);
        customers = frame->addPanel(QStringLiteral("Top Clientes"));
        customerList = new AlertList(themes, [](const QJsonObject &r) { return r.value(u"cliente").toString(); });
        customers->setContent(customerList);

        // Each load pairs a slot with a builder that runs on every send and an apply that runs on
        // its answer. Because the builders read frame->period()->fields() at send time, a period
        // change resends with the new fields.
        frame->load(
            kpis, [this] { return h.catalogue.dashboardKpis(frame->period()->fields()); },
            [this](const ServerAnswer &a) {
                sales->setValue(fmt::money(a.data().value(u"kpis").toObject().value(u"total_vendas").toDouble()));
            });
        frame->load(
            products->slot(), [this] { return h.catalogue.dashboardVendasProduto(frame->period()->fields(), 10); },
            [this](const ServerAnswer &a) {
                productList->setRows(a.list(QStringLiteral("produtos")));
                // An empty list marks the panel empty so it shows its empty text instead of the
                // list.
                products->setEmpty(a.list(QStringLiteral("produtos")).isEmpty());
            });
        frame->load(
            customers->slot(), [this] { return h.catalogue.dashboardTopClientes(frame->period()->fields(), 6); },
            [this](const ServerAnswer &a) {
                customerList->setRows(a.list(QStringLiteral("clientes")));
                customers->setEmpty(a.list(QStringLiteral("clientes")).isEmpty());
            });
        frame->resize(1200, 800);
    }
    // Clears the pinned date once the fixture goes away.
    ~DashboardTest() override { fmt::setTodayForTesting({}); }

    QString refreshText() const { return frame->refreshButton()->text(); }
    bool connectionShown() const
    {
        // Looks up the frame's shared connection-error box by its object name.
        return frame->findChild<QWidget *>(QStringLiteral("dashboardError"))->isVisibleTo(frame.get());
    }
    QString connectionText() const { return frame->findChild<QLabel *>(QStringLiteral("dashboardErrorText"))->text(); }
    // Forwards to h.indexOf with the command as a Latin-1 view, so tests can answer a send by its
    // command name.
    int index(const char *command, int nth = -1) const { return h.indexOf(QLatin1StringView(command), nth); }

    ViewHarness h;
    theme::ThemeManager themes;
    // Declared after h and themes, so the frame and the lists it holds are destroyed before the
    // harness and the theme manager they use.
    std::unique_ptr<DashboardFrame> frame;
    LoadSlot *kpis = nullptr;
    StatCard *sales = nullptr;
    DashboardPanel *products = nullptr;
    DashboardPanel *customers = nullptr;
    AlertList *productList = nullptr;
    AlertList *customerList = nullptr;
};

} // namespace

TEST_F(DashboardTest, SendsEveryCommandAtOnceWhenShownAndCountsThoseInFlight)
{
    // Nothing is sent before the frame is shown; settle runs the queued events so the batch goes
    // out.
    EXPECT_TRUE(h.sends().isEmpty());
    frame->show();
    settle();
    ASSERT_EQ(h.sends().size(), 3);
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")), obj({{"ano", 2025}, {"mes", 1}}));
    // The refresh button counts the calls still in flight and stays disabled until all have
    // answered.
    EXPECT_EQ(refreshText(), QStringLiteral("Carregando... (3 de 3)"));
    EXPECT_FALSE(frame->refreshButton()->isEnabled());
    EXPECT_TRUE(sales->placeholderShown());
    EXPECT_TRUE(products->placeholderShown());

    // Answering products first drops the count to 2 of 3 and fills that panel at once.
    h.ok(index("dashboard.vendas_produto"), QJsonObject{{"produtos", QJsonArray{QJsonObject{{"produto", "Café"}}}}});
    EXPECT_EQ(refreshText(), QStringLiteral("Carregando... (2 de 3)"));
    EXPECT_FALSE(products->placeholderShown()) << "each panel fills as its answer arrives";
    EXPECT_TRUE(productList->isVisibleTo(frame.get()));

    h.ok(index("dashboard.kpis"), QJsonObject{{"kpis", QJsonObject{{"total_vendas", 1234.5}}}});
    EXPECT_EQ(sales->value(), fmt::money(1234.5));
    EXPECT_FALSE(sales->placeholderShown());
    h.ok(index("dashboard.top_clientes"), QJsonObject{{"clientes", QJsonArray{}}});
    // An answer with an empty clientes list shows the panel's empty text.
    EXPECT_TRUE(customers->emptyTextShown());
    EXPECT_EQ(refreshText(), QStringLiteral("Atualizar"));
    EXPECT_TRUE(frame->refreshButton()->isEnabled());

    // Refresh resends all three commands, for six sends in total.
    frame->refreshButton()->click();
    EXPECT_EQ(h.sends().size(), 6);
}

TEST_F(DashboardTest, ARefusalStaysWithItsPanelAndFailedCallsShowOneConnectionMessage)
{
    frame->show();
    settle();
    // A first answer, so there is content to keep.
    h.ok(index("dashboard.vendas_produto"), QJsonObject{{"produtos", QJsonArray{QJsonObject{{"produto", "Café"}}}}});
    h.ok(index("dashboard.kpis"), QJsonObject{{"kpis", QJsonObject{{"total_vendas", 10}}}});
    h.ok(index("dashboard.top_clientes"), QJsonObject{{"clientes", QJsonArray{QJsonObject{{"cliente", "Ana"}}}}});

    // A new run in which products is refused and the other two calls fail.
    frame->reload();
    h.refuse(index("dashboard.vendas_produto"), QStringLiteral("Sem permissão para produtos"));
    h.fail(index("dashboard.kpis"));
    h.fail(index("dashboard.top_clientes"));

    auto *productError = products->errorBox();
    EXPECT_EQ(productError->errorText(), QStringLiteral("Sem permissão para produtos"));
    // The refused panel keeps the rows of the previous run next to its own error box.
    EXPECT_EQ(productList->model()->rowCount(), 1) << "the refused panel keeps what it showed";
    EXPECT_TRUE(productList->isVisibleTo(frame.get()));
    // Failed calls are not reported in each panel; they share one connection message.
    EXPECT_FALSE(customers->errorBox()->isShowingError()) << "a failed call is not repeated in every panel";
    EXPECT_EQ(customerList->model()->rowCount(), 1);
    EXPECT_EQ(sales->value(), fmt::money(10));

    EXPECT_TRUE(connectionShown());
    EXPECT_EQ(connectionText(), QStringLiteral("Não foi possível carregar o painel: %1").arg(kFailure));
    int errorBoxesShowing = 0;
    // Counts the visible labels that carry the failure text, so the message appears exactly once.
    for (auto *label : frame->findChildren<QLabel *>()) {
        if (label->isVisibleTo(frame.get()) && label->text().contains(kFailure))
            ++errorBoxesShowing;
    }
    EXPECT_EQ(errorBoxesShowing, 1);

    // "Tentar novamente" of the connection message sends the two failed calls only.
    const int before = h.sends().size();
    frame->findChild<QPushButton *>(QStringLiteral("dashboardRetry"))->click();
    // The retry resends only the two failed commands, kpis first, then top_clientes.
    ASSERT_EQ(h.sends().size(), before + 2);
    EXPECT_EQ(h.sends().at(before).command, QStringLiteral("dashboard.kpis"));
    EXPECT_EQ(h.sends().at(before + 1).command, QStringLiteral("dashboard.top_clientes"));
    EXPECT_FALSE(connectionShown());
    // Index before is the kpis resend.
    h.ok(before, QJsonObject{{"kpis", QJsonObject{{"total_vendas", 20}}}});
    EXPECT_EQ(sales->value(), fmt::money(20));

    // The refused panel retries on its own.
    productError->retryButton()->click();
    // Three sends of vendas_produto: the first run, the reload and the panel's own retry.
    EXPECT_EQ(h.count(QStringLiteral("dashboard.vendas_produto")), 3);
    h.okLast(QStringLiteral("dashboard.vendas_produto"),
             QJsonObject{{"produtos", QJsonArray{QJsonObject{{"produto", "Chá"}}, QJsonObject{{"produto", "Mate"}}}}});
    EXPECT_FALSE(productError->isShowingError());
    EXPECT_EQ(productList->model()->rowCount(), 2);
}

TEST_F(DashboardTest, APeriodChangeResendsTheBatchAndDropsTheAnswersOfThePreviousOne)
{
    frame->show();
    settle();
    // Keeps the indices of the first run so its late answers can be sent after the period change.
    const int firstKpis = index("dashboard.kpis");
    const int firstProducts = index("dashboard.vendas_produto");
    // Choosing another period resends all three commands at once.
    frame->period()->menu()->actions().at(2)->trigger(); // "Este Ano"
    ASSERT_EQ(h.sends().size(), 6);
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.kpis")), obj({{"ano", 2025}}));
    // The builder's limit of 10 is added to the period fields.
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.vendas_produto")), obj({{"ano", 2025}, {"limit", 10}}));

    h.ok(index("dashboard.kpis"), QJsonObject{{"kpis", QJsonObject{{"total_vendas", 900}}}});
    // The late answer of the first run is dropped, so the card keeps 900.
    h.ok(firstKpis, QJsonObject{{"kpis", QJsonObject{{"total_vendas", 1}}}}); // the month's, late
    EXPECT_EQ(sales->value(), fmt::money(900));
    h.refuse(firstProducts, QStringLiteral("tarde demais"));
    EXPECT_FALSE(products->errorBox()->isShowingError()) << "a late refusal of the old batch is dropped too";
    // Only the new run is counted; its kpis answer leaves 2 of 3 pending.
    EXPECT_EQ(refreshText(), QStringLiteral("Carregando... (2 de 3)"));
}

TEST_F(DashboardTest, AllOrNothingAppliesARunOnlyWhenNoCallFailed)
{
    // Set before show so the first run already holds its answers until all three arrive.
    frame->batch()->setAllOrNothing(true);
    frame->show();
    settle();
    h.ok(index("dashboard.vendas_produto"), QJsonObject{{"produtos", QJsonArray{QJsonObject{{"produto", "Café"}}}}});
    h.ok(index("dashboard.kpis"), QJsonObject{{"kpis", QJsonObject{{"total_vendas", 10}}}});
    // Two of three answers are in, but nothing is applied yet.
    EXPECT_EQ(productList->model()->rowCount(), 0) << "held until the whole run has answered";
    h.ok(index("dashboard.top_clientes"), QJsonObject{{"clientes", QJsonArray{QJsonObject{{"cliente", "Ana"}}}}});
    EXPECT_EQ(productList->model()->rowCount(), 1);
    EXPECT_EQ(sales->value(), fmt::money(10));

    // One failed call among the three: nothing of that run is shown.
    frame->reload();
    h.ok(index("dashboard.vendas_produto"),
         QJsonObject{{"produtos", QJsonArray{QJsonObject{{"produto", "Chá"}}, QJsonObject{{"produto", "Mate"}}}}});
    h.fail(index("dashboard.kpis"));
    h.ok(index("dashboard.top_clientes"), QJsonObject{{"clientes", QJsonArray{}}});
    // The run with a failed call is dropped whole: lists and card keep the first run's values, and
    // the connection message shows.
    EXPECT_EQ(productList->model()->rowCount(), 1);
    EXPECT_EQ(customerList->model()->rowCount(), 1);
    EXPECT_EQ(sales->value(), fmt::money(10));
    EXPECT_TRUE(connectionShown());

    // A refusal is not a failed call: the others are applied.
    frame->reload();
    h.ok(index("dashboard.vendas_produto"), QJsonObject{{"produtos", QJsonArray{}}});
    h.refuse(index("dashboard.kpis"), QStringLiteral("Sem permissão"));
    h.ok(index("dashboard.top_clientes"), QJsonObject{{"clientes", QJsonArray{}}});
    EXPECT_EQ(productList->model()->rowCount(), 0);
    EXPECT_EQ(customerList->model()->rowCount(), 0);
    // The refused kpis keeps the card at its earlier value while the other two answers are
    // applied.
    EXPECT_EQ(sales->value(), fmt::money(10));
}

TEST(CompactPager, PagesOfACountAndButtonsAtTheEnds)
{
    CompactPager pager(50);
    QSignalSpy changed(&pager, &CompactPager::pageChanged);
    pager.setCount(120);
    // 120 rows at 50 per page gives 3 pages: 50, 50 and 20.
    EXPECT_EQ(pager.pages(), 3);
    // The text counts pages from 1 while page() counts from 0, so two clicks reach page() 2, shown
    // as "3 / 3".
    EXPECT_EQ(pager.text(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(pager.previousButton()->isEnabled());
    EXPECT_TRUE(pager.isVisibleTo(nullptr) || !pager.isHidden());
    pager.nextButton()->click();
    pager.nextButton()->click();
    EXPECT_EQ(pager.page(), 2);
    // The last page disables the next button, as the first page disables previous.
    EXPECT_FALSE(pager.nextButton()->isEnabled());
    EXPECT_EQ(changed.count(), 2);
    // Setting the count again goes back to page 0 even when the count is unchanged.
    pager.setCount(120); // a new load goes back to the first page
    EXPECT_EQ(pager.page(), 0);
    // 0 rows still give one page, 50 fill one page and 51 need two; the pager hides whenever there
    // is a single page.
    for (const auto &[count, pages] : {std::pair{0, 1}, std::pair{50, 1}, std::pair{51, 2}}) {
        pager.setCount(count);
        EXPECT_EQ(pager.pages(), pages) << count;
        EXPECT_EQ(pager.isHidden(), pages == 1) << count;
    }
}

TEST(StatCard, AClickableCardEmitsClickedAndShowsItIsActive)
{
    StatCard card(QStringLiteral("Grupo"), {}, Tone::Warning);
    QSignalSpy clicked(&card, &StatCard::clicked);
    QTest::mouseClick(&card, Qt::LeftButton);
    // Clicks are ignored until the card is made clickable.
    EXPECT_EQ(clicked.count(), 0); // not a choice unless made one
    card.setClickable(true);
    QTest::mouseClick(&card, Qt::LeftButton);
    QTest::keyClick(&card, Qt::Key_Space);
    // A mouse click and the space key each emit clicked once.
    EXPECT_EQ(clicked.count(), 2);
    card.setActive(true);
    // While active, the card's active property holds the tone's name; it is empty again after
    // setActive(false).
    EXPECT_EQ(card.property("active").toString(), QStringLiteral("warning"));
    card.setActive(false);
    EXPECT_TRUE(card.property("active").toString().isEmpty());
}
