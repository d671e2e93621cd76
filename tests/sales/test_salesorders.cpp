/*
 * Tests the paged sales-orders list. Each load sends pdv.listarVendas with a page size of 50 and
 * an offset. A status tab adds the status and today's dates, and a search adds the text exactly as
 * typed. The fixture fixes today at 7 Mar 2025 and builds the view; the view sends the first list
 * call before any test body runs, so h.params(0) is that call. Tests answer calls by index, then
 * check cells, labels and the page footer. They also sort a column, page forward, and open an
 * order's items as a detail below its row.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/orderitemspanel.h"
#include "ui/sales/salesordersview.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::OrderItemsPanel;
using orvala::sales::SalesOrdersView;

namespace {

// The list command. An order's items are loaded with pdv.listarItens.
const char *const kListar = "pdv.listarVendas";

// One order row as the list answers it. Dates, seller and item count are fixed; only the code,
// status, net value and client vary.
QJsonObject order(int cod, const char *status, double value, const QString &client = QStringLiteral("Cliente"))
{
    return QJsonObject{{"cod", cod},         {"stavnd", status},      {"data_pedido", "2025-03-07T10:00:00"},
                       {"nomecli", client},  {"nomevend", "Vera"},    {"qtditns", 2},
                       {"vlrtotliq", value}, {"dtafch", "2025-03-08"}};
}

// Wraps the rows together with the total across all pages; the total drives the summary and the
// page count.
QJsonObject orders(const QJsonArray &rows, int total)
{
    return QJsonObject{{"vendas", rows}, {"total", total}};
}

class SalesOrdersTest : public ListFixture
{
protected:
    void SetUp() override
    {
        fmt::setTodayForTesting(QDate(2025, 3, 7));
        view = std::make_unique<SalesOrdersView>(h.catalogue, nullptr);
        watchModels(view.get());
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }

    JsonTableModel *model() const { return view->list()->model(); }
    // Cells are read by model column; the tests use 0 code, 1 status, 2 order date, 3 client, 6
    // net value and 7 closing date.
    QString cell(int row, int column) const { return model()->data(model()->index(row, column)).toString(); }
    QString label(const char *name) const { return view->findChild<QLabel *>(QLatin1StringView(name))->text(); }
    bool shown(const char *name) const
    {
        return view->findChild<QWidget *>(QLatin1StringView(name))->isVisibleTo(view.get());
    }
    QTabBar *tabs() const { return view->findChild<QTabBar *>(QStringLiteral("listTabs")); }
    QLineEdit *search() const { return view->findChild<QLineEdit *>(QStringLiteral("listSearch")); }

    std::unique_ptr<SalesOrdersView> view;
};

} // namespace

// The initial call sends only paging, and the date fields stay hidden. Tab 1 adds status A and
// today as both start and end, and shows the date fields. Back on tab 0 the dates are no longer
// sent. Each change of search text sends its own call without Enter, and the text is sent
// untrimmed.
TEST_F(SalesOrdersTest, SendsStatusAndTodaysDatesOnlyOnAStatusTabAndTheSearchAsTyped)
{
    ASSERT_EQ(h.count(kListar), 1);
    EXPECT_EQ(h.params(0), obj(R"({"limite":50,"offset":0})"));
    EXPECT_EQ(search()->placeholderText(), QStringLiteral("Busca em todos os status (Enter)…"));
    EXPECT_FALSE(shown("listStartDate"));

    tabs()->setCurrentIndex(1); // "Abertos"
    EXPECT_EQ(h.lastParams(kListar),
              obj(R"({"limite":50,"offset":0,"status":"A","dtainicio":"2025-03-07","dtafim":"2025-03-07"})"));
    EXPECT_EQ(search()->placeholderText(), QStringLiteral("Cliente, nº pedido ou obs…"));
    EXPECT_TRUE(shown("listStartDate"));

    tabs()->setCurrentIndex(0); // "Todos": no dates, whatever the fields hold
    search()->setText(QStringLiteral("maria  "));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":50,"offset":0,"busca":"maria  "})"));
    EXPECT_EQ(h.count(kListar), 4); // shown, two tab changes, one keystroke change
}

// Status codes are matched regardless of case: "a" reads Aberto, "L" reads Lixeira and "f" has the
// success tone. The unknown code "x" is shown as given. An empty client or a missing closing date
// shows a dash, and markup in names stays literal. The footer sums the page, 100.5 + 20 + 10 =
// 130.50, and uses the singular for one order.
TEST_F(SalesOrdersTest, ShowsBadgesDatesPlainNamesAndThePageTotal)
{
    QJsonObject odd = order(9, "x", 10);
    odd.remove("dtafch");
    odd.insert("nomecli", "");
    h.ok(0, orders({order(1, "a", 100.5, QStringLiteral("<b>x</b>")), order(2, "L", 20), odd}, 3));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Aberto"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Lixeira"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("x"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("07/03/2025"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("—"));
    EXPECT_EQ(cell(0, 6), QStringLiteral("R$ 100,50"));
    EXPECT_EQ(cell(2, 7), QStringLiteral("—"));
    EXPECT_EQ(label("listSummary"), QStringLiteral("1–3 de 3"));
    EXPECT_EQ(label("listFooter"), QStringLiteral("Total desta página (3 pedidos)"));
    EXPECT_EQ(label("listFooterValue"), QStringLiteral("R$ 130,50"));
    EXPECT_EQ(SalesOrdersView::statuses().tone(QStringLiteral("f")), Tone::Success);

    view->list()->reload();
    h.ok(1, orders({order(1, "F", 1)}, 1));
    EXPECT_EQ(label("listFooter"), QStringLiteral("Total desta página (1 pedido)"));
}

// Clicking header 6 sorts the page by net value as numbers (95, 900, 10000), not as text, and
// marks that header with an arrow. The next page asks only for offset 50, yet it arrives sorted
// too: 3 before 7, so order 52 comes first. With a total of 120 the summary reads 51–100 even
// though only two rows came back, and there are 3 pages of 50.
TEST_F(SalesOrdersTest, SortingByNetValueOrdersThePageNumericallyAndHoldsForTheNextPage)
{
    h.ok(0, orders({order(1, "A", 900), order(2, "A", 10000), order(3, "A", 95)}, 120));
    view->findChild<QTableView *>(QStringLiteral("listTable"))->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("2"));
    EXPECT_EQ(model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Valor Líq. ↑"));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));

    view->findChild<QPushButton *>(QStringLiteral("listNext"))->click();
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":50,"offset":50})"));
    h.okLast(kListar, orders({order(51, "A", 7), order(52, "A", 3)}, 120));
    EXPECT_EQ(cell(0, 0), QStringLiteral("52"));
    EXPECT_EQ(label("listSummary"), QStringLiteral("51–100 de 120"));
    EXPECT_EQ(label("listPage"), QStringLiteral("Página 2 de 3"));
}

// A failed call shows kFailure and no empty state. A refusal without a message shows the orders
// fallback text and keeps the one row loaded before it. Only a successful empty answer hides the
// error and shows the none-found texts.
TEST_F(SalesOrdersTest, FailuresKeepTheRowsAndOnlyAnEmptyAnswerSaysNoneFound)
{
    h.fail(0);
    EXPECT_EQ(label("listError"), kFailure);
    EXPECT_FALSE(shown("listEmpty"));

    view->list()->reload();
    h.ok(1, orders({order(1, "A", 5)}, 1));
    view->list()->reload();
    h.refuse(2, QString());
    EXPECT_EQ(label("listError"), QStringLiteral("Erro ao carregar pedidos"));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_FALSE(shown("listEmpty"));

    view->list()->reload();
    h.ok(3, orders({}, 0));
    EXPECT_FALSE(shown("listError"));
    EXPECT_TRUE(shown("listEmpty"));
    EXPECT_EQ(label("listEmpty"), QStringLiteral("Nenhum pedido encontrado"));
    EXPECT_EQ(label("listSummary"), QStringLiteral("Nenhum pedido"));
}

// Typing two letters sends one call per keystroke, calls 1 and 2 after the initial call 0. The
// answers come back newest first, and only the rows of call 2, the newest, are kept.
TEST_F(SalesOrdersTest, AnOlderSearchAnsweringLateIsDropped)
{
    QTest::keyClicks(search(), QStringLiteral("jo"));
    ASSERT_EQ(h.count(kListar), 3);
    h.ok(2, orders({order(2, "A", 1, QStringLiteral("João"))}, 1));
    h.ok(1, orders({order(1, "A", 1, QStringLiteral("Joana")), order(3, "A", 1)}, 2));
    h.ok(0, orders({}, 0));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 3), QStringLiteral("João"));
}

// Clicking order 11 sends pdv.listarItens with its code and shows a loading text. An empty barcode
// falls back to codprod, the quantity is joined to its unit, a zero discount shows a dash, and the
// total is 20 + 10.5. Refusing the second order's items shows the items fallback without reloading
// the list. A tab change closes the detail and leaves expanded at kNoRow.
TEST_F(SalesOrdersTest, AnOrdersItemsOpenUnderItsRowAndATabChangeClosesThem)
{
    h.ok(0, orders({order(11, "A", 5), order(12, "A", 6)}, 2));
    auto *table = view->findChild<QTableView *>(QStringLiteral("listTable"));
    table->clicked(model()->index(0, 0));
    EXPECT_EQ(h.lastParams(QStringLiteral("pdv.listarItens")), obj(R"({"codvnd":11})"));
    auto *panel = qobject_cast<OrderItemsPanel *>(view->list()->detail());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->statusText(), QStringLiteral("Carregando itens…"));
    const QJsonArray items{
        QJsonObject{{"nome", "Arroz"},
                    {"codbrras", ""},
                    {"codprod", "P-7"},
                    {"qtde", 2},
                    {"unidade", "UN"},
                    {"vlrunit", 10},
                    {"vlrdsc", 0},
                    {"vlrtot", 20}},
        QJsonObject{{"nome", "Feijão"},
                    {"codbrras", "789"},
                    {"codprod", "P-8"},
                    {"qtde", 1.5},
                    {"unidade", "KG"},
                    {"vlrunit", 8},
                    {"vlrdsc", 1.5},
                    {"vlrtot", 10.5}},
    };
    h.okLast(QStringLiteral("pdv.listarItens"), QJsonObject{{"itens", items}});
    JsonTableModel *itemsModel = panel->items();
    EXPECT_EQ(itemsModel->data(itemsModel->index(0, 1)).toString(), QStringLiteral("P-7"));
    EXPECT_EQ(itemsModel->data(itemsModel->index(1, 1)).toString(), QStringLiteral("789"));
    EXPECT_EQ(itemsModel->data(itemsModel->index(1, 2)).toString(), QStringLiteral("1,5 KG"));
    EXPECT_EQ(itemsModel->data(itemsModel->index(0, 4)).toString(), QStringLiteral("—"));
    EXPECT_EQ(itemsModel->data(itemsModel->index(1, 4)).toString(), QStringLiteral("R$ 1,50"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("orderItemsTotal"))->text(), QStringLiteral("Total  R$ 30,50"));
    auto *edit = panel->findChild<QPushButton *>(QStringLiteral("orderEditButton"));
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Em breve"));

    table->clicked(model()->index(2, 0)); // order 12 (row 1 is the detail)
    auto *second = qobject_cast<OrderItemsPanel *>(view->list()->detail());
    ASSERT_NE(second, nullptr);
    h.refuse(h.indexOf(QStringLiteral("pdv.listarItens")), QString());
    EXPECT_EQ(second->statusText(), QStringLiteral("Erro ao carregar itens"));
    EXPECT_EQ(h.count(kListar), 1);

    tabs()->setCurrentIndex(2);
    EXPECT_EQ(view->list()->detail(), nullptr);
    EXPECT_EQ(model()->expanded(), JsonTableModel::kNoRow);
}
