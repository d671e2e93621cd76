// The Sales analyses against the real demo server: the dashboard's eleven
// commands, the issued NF-e list with its grand total and details, and each
// report generated for a period with data.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/sales/issuednfeview.h"
#include "ui/sales/salesdashboardview.h"
#include "ui/sales/salesreportsview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/statcard.h"

#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// Adds nothing to the logged-in session. It only gives the Sales tests a suite name of their own.
class EndToEndSales : public test::LoggedInSession
{
protected:
};

} // namespace

TEST_F(EndToEndSales, TheDashboardLoadsItsElevenCommands)
{
    theme::ThemeManager themes;
    sales::SalesDashboardView view(catalogue, themes);
    view.resize(1280, 900);
    view.show();
    // Requiring runs() > 0 keeps the wait from ending before the first batch has started.
    ASSERT_TRUE(spinUntil([&] { return view.frame()->batch()->runs() > 0 && !view.frame()->isLoading(); }));
    EXPECT_TRUE(view.frame()->connectionError().isEmpty()) << view.frame()->connectionError().toStdString();
    for (LoadSlot *slot : view.findChildren<LoadSlot *>())
        EXPECT_FALSE(slot->hasError()) << slot->errorText().toStdString();
    // The demo data has sales in the current month, so an orders card showing "0" would mean a
    // command returned no data.
    EXPECT_NE(view.findChild<StatCard *>(QStringLiteral("cardOrders"))->value(), QStringLiteral("0"))
        << "\"Mês Atual\" has sales";
    // Exactly three stat cards sit under hourBoxes. The third card's value must end with the "vnd"
    // suffix.
    const QList<StatCard *> hours = view.findChild<QWidget *>(QStringLiteral("hourBoxes"))->findChildren<StatCard *>();
    ASSERT_EQ(hours.size(), 3);
    EXPECT_TRUE(hours[2]->value().endsWith(QStringLiteral("vnd"))) << hours[2]->value().toStdString();
}

TEST_F(EndToEndSales, TheIssuedNfeListShowsItsGrandTotalAndANotesDetails)
{
    sales::IssuedNfeView view(catalogue);
    view.resize(1280, 800);
    view.show();
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    // Index 1 is the period tab set to today. Selecting it reloads the list, so the test waits
    // again and then checks the error text and the rows separately.
    view.findChild<QTabBar *>(QStringLiteral("listTabs"))->setCurrentIndex(1); // "Período": today
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading(); }));
    EXPECT_TRUE(list->errorText().isEmpty()) << list->errorText().toStdString();
    ASSERT_GT(list->model()->rowsHeld(), 0);
    // The header total label for the first column set must read as a currency total.
    EXPECT_TRUE(view.findChild<QLabel *>(QStringLiteral("listHeaderTotal0"))
                    ->text()
                    .startsWith(QStringLiteral("Total geral: R$")));
    list->toggleDetail(0);
    auto *fields = view.findChild<DetailSection *>(QStringLiteral("nfeFields"));
    ASSERT_NE(fields, nullptr);
    // An NF-e access key has 44 digits, so any other length means the field holds something else.
    EXPECT_EQ(fields->value(QStringLiteral("Chave NF-e")).size(), 44);
}

TEST_F(EndToEndSales, EveryReportGeneratesForThisYear)
{
    sales::SalesReportsView view(catalogue);
    view.resize(1280, 900);
    view.show();
    // Index 2 selects the current year, a period in which the demo data has records for every
    // report kind.
    view.period()->setCurrentIndex(2); // "Este Ano"
    for (const auto kind : {sales::SalesReportsView::Kind::Orders, sales::SalesReportsView::Kind::Customers,
                            sales::SalesReportsView::Kind::Products, sales::SalesReportsView::Kind::Sellers}) {
        view.select(kind);
        // The loop waits for generation to end before selecting the next kind, so reports never
        // overlap. A missing result prints the error box text.
        view.generate();
        ASSERT_TRUE(spinUntil([&] { return !view.isGenerating(); }));
        EXPECT_TRUE(view.resultShown())
            << view.findChild<LoadErrorBox *>(QStringLiteral("reportError"))->errorText().toStdString();
        EXPECT_GT(view.model()->rowCount(), 0);
    }
}
