/*
 * Checks the sales report screen in two ways: the pure figure helpers in report (shares, running
 * sums, ABC classes, tones, order totals), and SalesReportsView driven through a ViewHarness that
 * records each command sent and lets the test answer, refuse or fail it. The fixture pins today to
 * 10 March 2024, so period presets and the default month resolve the same on every run. Each
 * report test selects a kind, generates, answers the recorded calls in order with okLast, and then
 * reads the stat cards, labels and table model by object name. The order report pages through
 * pdv.listarVendas 500 rows at a time and shows a result only once the pages are done.
 */
#include "tests/support/viewharness.h"
#include "ui/sales/reportfigures.h"
#include "ui/sales/salesreportsview.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/reportarea.h"
#include "ui/shell/widgets/reportprinter.h"
#include "ui/shell/widgets/statcard.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::SalesReportsView;
namespace report = orvala::sales::report;

namespace {

// Each case pins shares to half a point, running sums to 0.001, and the class string. In these
// cases a row is A while its running sum is at most 80, B at 90 and 91, and C at 96 and 100, so a
// lone row at 100 is C.
TEST(ReportFigures, SharesRunningSumsAndClassesInCents)
{
    // values are the inputs, shares and running are percentages per row, and classes joins each
    // row's abc letter in order.
    const struct
    {
        QList<double> values;
        QList<double> shares;
        QList<double> running;
        QString classes;
    } cases[] = {
        // The third reaches exactly 80 %: class A.
        {{40.70, 24.20, 23.10, 12.10, 9.90}, {37, 22, 21, 11, 9}, {37, 59, 80, 91, 100}, QStringLiteral("AAABC")},
        {{70, 20, 6, 4}, {70, 20, 6, 4}, {70, 90, 96, 100}, QStringLiteral("ABCC")},
        {{500}, {100}, {100}, QStringLiteral("C")},
        {{0, 0}, {0, 0}, {0, 0}, QStringLiteral("AA")},
        {{50, 50}, {50, 50}, {50, 100}, QStringLiteral("AC")},
        {{std::numeric_limits<double>::quiet_NaN(), 10}, {0, 100}, {0, 100}, QStringLiteral("AC")},
        {{}, {}, {}, QString()},
    };
    for (const auto &c : cases) {
        const QList<report::RankShare> s = report::rankShares(c.values);
        ASSERT_EQ(s.size(), c.values.size());
        QString classes;
        for (qsizetype i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].share, c.shares[i], 0.5) << i;
            EXPECT_NEAR(s[i].running, c.running[i], 0.001) << i;
            // A NaN input or a zero total must still give a finite share: the NaN case expects 0
            // for that row, and the zero-sum case expects 0 for both rows.
            EXPECT_TRUE(std::isfinite(s[i].share));
            classes += s[i].abc;
        }
        EXPECT_EQ(classes, c.classes);
    }
    // One tone per class letter; the rankings test reads the same Success and Muted back through
    // the model's ToneRole.
    EXPECT_EQ(report::abcTone(u'A'), Tone::Success);
    EXPECT_EQ(report::abcTone(u'B'), Tone::Warning);
    EXPECT_EQ(report::abcTone(u'C'), Tone::Muted);
    // The pinned results: 30 with 5 gives 100, 12.5 with 2 gives 25, and a NaN value gives 0
    // rather than a NaN length.
    EXPECT_DOUBLE_EQ(report::barLength(30, 5), 100);
    EXPECT_DOUBLE_EQ(report::barLength(12.5, 2), 25);
    EXPECT_DOUBLE_EQ(report::barLength(std::numeric_limits<double>::quiet_NaN(), 2), 0);
    // An empty seller name becomes the fixed placeholder, and a given name passes through
    // unchanged.
    EXPECT_EQ(report::sellerName(QString()), QStringLiteral("(sem vendedor)"));
    EXPECT_EQ(report::sellerName(QStringLiteral("Ana")), QStringLiteral("Ana"));

    // With no rows the count is 0 and ticket tests false.
    const report::OrderTotals none = report::orderTotals({});
    EXPECT_EQ(none.orders, 0);
    EXPECT_FALSE(none.ticket);
    // Three rows are counted, including the third whose vlrtotliq is the string x and adds no
    // value. Items sum 2 + absent + 1 = 3, and statuses keep first-seen order: F twice, then A
    // once.
    const report::OrderTotals t = report::orderTotals(QJsonArray{
        QJsonObject{{"stavnd", "F"}, {"vlrtotliq", 0.1}, {"qtditns", 2}},
        QJsonObject{{"stavnd", "A"}, {"vlrtotliq", 0.2}},
        QJsonObject{{"stavnd", "F"}, {"vlrtotliq", "x"}, {"qtditns", 1}},
    });
    EXPECT_EQ(t.orders, 3);
    EXPECT_DOUBLE_EQ(t.value, 0.3); // in cents: no 0.30000000000000004
    EXPECT_DOUBLE_EQ(t.items, 3);
    EXPECT_EQ(t.statuses, (QList<std::pair<QString, int>>{{QStringLiteral("F"), 2}, {QStringLiteral("A"), 1}}));
    // Chip tones: F is success, A is info, and an unlisted status such as L is neutral.
    EXPECT_EQ(report::chipTone(QStringLiteral("F")), Tone::Success);
    EXPECT_EQ(report::chipTone(QStringLiteral("A")), Tone::Info);
    EXPECT_EQ(report::chipTone(QStringLiteral("L")), Tone::Neutral);
}

// Builds count rows numbered from first + 1, each worth 10.10 with one item and an empty seller;
// overall index k is F when k is a multiple of 3, else A. For 1234 rows that gives 412 F (indices
// 0, 3, …, 1233), 822 A and 12463.40 in total.
QJsonArray orders(int count, int first = 0)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{"cod", first + i + 1},
                                {"data_pedido", "2024-02-10T10:00:00"},
                                {"nomecli", "Cliente"},
                                {"nomevend", ""},
                                {"stavnd", (first + i) % 3 == 0 ? "F" : "A"},
                                {"qtditns", 1},
                                {"vlrtotliq", 10.10}});
    }
    return rows;
}

class SalesReportsTest : public ::testing::Test
{
protected:
    // Pins today before the view is built, so the picker and the rankings' default month use that
    // date; the destructor clears the pin so later tests see the real date.
    SalesReportsTest()
    {
        fmt::setTodayForTesting(QDate(2024, 3, 10));
        view = std::make_unique<SalesReportsView>(h.catalogue);
        view->resize(1200, 900);
    }
    ~SalesReportsTest() override { fmt::setTodayForTesting({}); }

    // Readers by object name: a label's text, the value of stat card reportBoxN, a model cell as
    // text, and the error box's text.
    QString label(const char *name) const { return view->findChild<QLabel *>(QLatin1StringView(name))->text(); }
    QString box(int i) const { return view->findChild<StatCard *>(QStringLiteral("reportBox%1").arg(i))->value(); }
    QString cell(int row, int column) const { return view->model()->index(row, column).data().toString(); }
    QString errorText() const { return view->findChild<LoadErrorBox *>(QStringLiteral("reportError"))->errorText(); }

    // h is declared before view, so the view built from h.catalogue is destroyed first.
    ViewHarness h;
    std::unique_ptr<SalesReportsView> view;
};

} // namespace

TEST_F(SalesReportsTest, TheOrderReportFetchesEveryPageBeforeTotalling)
{
    view->show();
    // Generating with no report selected must send nothing.
    view->findChild<QPushButton *>(QStringLiteral("reportGenerate"))->click();
    EXPECT_TRUE(h.sends().isEmpty()) << "nothing without a report";
    view->findChild<QPushButton *>(QStringLiteral("reportOrders"))->click();
    view->period()->setCurrentIndex(1); // "Mês Anterior" in March 2024: February of a leap year
    view->findChild<QPushButton *>(QStringLiteral("reportGenerate"))->click();
    EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("reportGenerate"))->text(), QStringLiteral("Gerando..."));
    ASSERT_EQ(h.count(QStringLiteral("pdv.listarVendas")), 1);
    // The first page asks for the whole of February 2024 (29 days), every status, and 500 rows
    // from offset 0.
    EXPECT_EQ(h.lastParams(QStringLiteral("pdv.listarVendas")),
              obj(R"({"dtainicio":"2024-02-01","dtafim":"2024-02-29","status":"","limite":500,"offset":0})"));

    // A full page of 500 against a total of 1234 asks for the next page at offset 500 and shows
    // nothing yet.
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(500)}, {"total", 1234}});
    EXPECT_FALSE(view->resultShown()) << "no partial result";
    EXPECT_EQ(h.lastParams(QStringLiteral("pdv.listarVendas"))[QStringLiteral("offset")].toInt(), 500);
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(500, 500)}, {"total", 1234}});
    EXPECT_EQ(h.lastParams(QStringLiteral("pdv.listarVendas"))[QStringLiteral("offset")].toInt(), 1000);
    // The third page brings 234 rows; 500 + 500 + 234 = 1234, so fetching stops after three calls.
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(234, 1000)}, {"total", 1234}});
    EXPECT_EQ(h.count(QStringLiteral("pdv.listarVendas")), 3);

    ASSERT_TRUE(view->resultShown());
    // The cards show 1234 orders with a thousands dot, 1234 × 10.10 = 12463.40, and a ticket of
    // 12463.40 / 1234 = 10.10.
    EXPECT_EQ(box(0), QStringLiteral("1.234"));
    EXPECT_EQ(box(1), fmt::money(12463.40));
    EXPECT_EQ(box(2), fmt::money(10.10));
    EXPECT_EQ(view->model()->rowCount(), 1234);
    EXPECT_EQ(label("reportPeriodText"), QStringLiteral("Período: Mês Anterior"));
    // 412 F and 822 A, as counted from orders().
    EXPECT_EQ(label("reportChips"), QStringLiteral("Finalizado: 412   ·   Aberto: 822"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("10/02/2024"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("—"));
    EXPECT_TRUE(label("reportNote").isEmpty());
    EXPECT_TRUE(view->findChild<QPushButton *>(QStringLiteral("reportPrint"))->isVisibleTo(view.get()));

    // The printed form: the same rows, black on white, on pages.
    const print::Report printed = view->printedReport();
    ASSERT_FALSE(printed.blocks().isEmpty());
    EXPECT_EQ(printed.blocks().last().table.rows.size(), 1234);
    // The printed footer counts the same 1234 orders as the screen.
    EXPECT_EQ(printed.blocks().last().table.footer.first(), QStringLiteral("TOTAL (1.234 pedidos)"));

    // The header keeps the period the result was generated for.
    view->period()->setCurrentIndex(2);
    EXPECT_EQ(label("reportPeriodText"), QStringLiteral("Período: Mês Anterior"));
}

TEST_F(SalesReportsTest, AFetchThatStopsShortNeverShowsAPartialSumAsTheTotal)
{
    view->select(SalesReportsView::Kind::Orders);
    view->generate();
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(500)}, {"total", 1234}});
    // The second page brings only 200 of the 500 asked for, so fetching stops at 700 of 1234. The
    // count card keeps the server's total, while value and ticket show dashes instead of a sum
    // over 700 rows.
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(200, 500)}, {"total", 1234}});
    ASSERT_TRUE(view->resultShown());
    EXPECT_EQ(label("reportNote"), QStringLiteral("Exibindo 700 de 1.234 pedidos"));
    EXPECT_EQ(box(0), QStringLiteral("1.234"));
    EXPECT_EQ(box(1), QStringLiteral("—"));
    EXPECT_EQ(box(2), QStringLiteral("—"));

    // A failure in the middle of the pages shows no result.
    view->generate();
    h.okLast(QStringLiteral("pdv.listarVendas"), {{"vendas", orders(500)}, {"total", 1234}});
    // A failure after the first page discards that page: no result is shown, and the error box
    // carries the harness's failure text.
    h.fail(h.indexOf(QStringLiteral("pdv.listarVendas")));
    EXPECT_FALSE(view->resultShown());
    EXPECT_EQ(errorText(), kFailure);
}

TEST_F(SalesReportsTest, RankingsSharesLimitsAndFailures)
{
    view->select(SalesReportsView::Kind::Customers);
    view->generate();
    // From the pinned date: year 2024, month 3, and up to 100 customers.
    EXPECT_EQ(h.lastParams(QStringLiteral("dashboard.top_clientes")), obj(R"({"ano":2024,"mes":3,"limit":100})"));
    h.okLast(QStringLiteral("dashboard.top_clientes"),
             {{"clientes", QJsonArray{QJsonObject{{"cliente", "Ana"}, {"total", 50}},
                                      QJsonObject{{"cliente", "Bia"}, {"total", 50}}}}});
    ASSERT_TRUE(view->resultShown());
    // Two totals of 50 give rank 1º and a share of 50 % in column 3. Column 4 holds the running
    // sum, 50 % (class A, Success tone) and then 100 % (class C, Muted), as in the rankShares case
    // of two 50s.
    EXPECT_EQ(cell(0, 0), QStringLiteral("1º"));
    EXPECT_EQ(cell(0, 3), fmt::percentage(50, 1));
    EXPECT_EQ(cell(0, 4), fmt::percentage(50, 1));
    EXPECT_EQ(cell(1, 4), fmt::percentage(100, 1));
    EXPECT_EQ(view->model()->index(0, 4).data(JsonTableModel::ToneRole).toInt(), static_cast<int>(Tone::Success));
    EXPECT_EQ(view->model()->index(1, 4).data(JsonTableModel::ToneRole).toInt(), static_cast<int>(Tone::Muted));
    EXPECT_EQ(box(2), fmt::money(50));
    // Printed, each total stands under its own column.
    EXPECT_EQ(view->printedReport().blocks().last().table.footer,
              (QStringList{"TOTAL", "", fmt::money(100), "100%", ""}));

    // Another report hides the result; a refusal without a message has its text.
    view->select(SalesReportsView::Kind::Sellers);
    // Selecting another kind hides the previous result at once.
    EXPECT_FALSE(view->resultShown());
    view->generate();
    // A refusal with an empty message falls back to a fixed text and shows no result.
    h.refuse(h.indexOf(QStringLiteral("dashboard.performance_vendedores")), QString());
    EXPECT_EQ(errorText(), QStringLiteral("Erro ao gerar relatório"));
    EXPECT_FALSE(view->resultShown());

    // Sellers summing 0: shares 0, never NaN; an unnamed seller.
    view->generate();
    // A single seller with 0 orders and value 0 sums to 0; its share is 0 and the footer holds a
    // dash.
    h.okLast(QStringLiteral("dashboard.performance_vendedores"),
             {{"vendedores", QJsonArray{QJsonObject{{"vendedor", ""}, {"total_pedidos", 0}, {"valor_total", 0}}}}});
    ASSERT_TRUE(view->resultShown());
    EXPECT_EQ(cell(0, 1), QStringLiteral("(sem vendedor)"));
    EXPECT_EQ(cell(0, 5), fmt::percentage(0, 1));
    EXPECT_TRUE(label("reportFooter").contains(QStringLiteral("—")));

    // A product ranking that fills its limit says its shares are relative.
    view->select(SalesReportsView::Kind::Products);
    view->generate();
    QJsonArray products;
    // Exactly kProductLimit rows (200, as the note reads) with totals falling from 1000 to 801;
    // filling the limit brings the note that shares and classes are relative.
    for (int i = 0; i < SalesReportsView::kProductLimit; ++i)
        products.append(QJsonObject{{"produto", QStringLiteral("P%1").arg(i)}, {"total_vendido", 1000 - i}});
    h.okLast(QStringLiteral("dashboard.vendas_produto"), {{"produtos", products}});
    EXPECT_EQ(label("reportNote"), QStringLiteral("Percentuais e classes relativos aos 200 produtos listados"));
    // Ranked by total, the first row is class A and the last, whose running sum reaches 100 %, is
    // class C.
    EXPECT_EQ(cell(0, 0), QStringLiteral("A"));
    EXPECT_EQ(cell(199, 0), QStringLiteral("C"));

    // "Limpar": nothing selected, nothing shown.
    view->findChild<QPushButton *>(QStringLiteral("reportClear"))->click();
    EXPECT_EQ(view->selected(), SalesReportsView::Kind::None);
    EXPECT_FALSE(view->resultShown());
    EXPECT_FALSE(view->printArea()->hasReport());
}
