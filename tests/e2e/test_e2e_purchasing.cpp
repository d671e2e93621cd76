// The Purchasing views against the real demo server: each list loads its
// first page and opens a record with everything it shows.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/purchasing/inboundnfedialog.h"
#include "ui/purchasing/inboundnfeview.h"
#include "ui/purchasing/purchasedialog.h"
#include "ui/purchasing/purchaseordersview.h"
#include "ui/purchasing/purchasingdashboardview.h"
#include "ui/purchasing/quotationdialog.h"
#include "ui/purchasing/quotationsview.h"
#include "ui/purchasing/supplierdetailpanel.h"
#include "ui/purchasing/suppliersview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/lazytabs.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// Fixture that adds two helpers to the logged-in session shared by the Purchasing tests.
class EndToEndPurchasing : public test::LoggedInSession
{
protected:
    // Collects the text of every label visible within page. It is used only as the failure message
    // when a tab never finishes loading.
    static QStringList texts(QWidget *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>()) {
            if (l->isVisibleTo(page))
                out << l->text();
        }
        return out;
    }
    // Returns true once the list has stopped loading and holds at least one row. A list that loads
    // empty, or never finishes, yields false when spinUntil gives up.
    static bool loaded(PagedList *list)
    {
        return spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; });
    }
};

} // namespace

TEST_F(EndToEndPurchasing, SuppliersListAndTheTabsOfASuppliersDetail)
{
    purchasing::SuppliersView view(catalogue);
    PagedList *list = view.list();
    ASSERT_TRUE(loaded(list)) << list->errorText().toStdString();
    // A full first page must be exactly kPageSize rows. The total, at least 60, comes from the
    // server's count rather than from the rows held.
    EXPECT_EQ(list->model()->rowsHeld(), purchasing::SuppliersView::kPageSize);
    EXPECT_GE(list->total(), 60);
    // Opening the first row's detail is expected to produce a SupplierDetailPanel; the cast gives
    // null for any other widget.
    list->toggleDetail(0);
    auto *panel = qobject_cast<purchasing::SupplierDetailPanel *>(list->detail());
    ASSERT_NE(panel, nullptr);
    // Only the addresses and contacts tabs are exercised. For each one, the wait follows the tab
    // selection and prints the page's visible labels on timeout.
    for (int tab : {purchasing::SupplierDetailPanel::Enderecos, purchasing::SupplierDetailPanel::Contatos}) {
        panel->tabs()->setCurrentIndex(tab);
        ASSERT_TRUE(spinUntil([&] { return panel->isLoaded(tab); }))
            << texts(panel->page(tab)).join(u'|').toStdString();
        // A child named detailError would mean the tab showed a load failure rather than data.
        EXPECT_EQ(panel->page(tab)->findChild<QWidget *>(QStringLiteral("detailError")), nullptr);
    }
}

TEST_F(EndToEndPurchasing, PurchaseOrdersListAndAPurchasesDialog)
{
    purchasing::PurchaseOrdersView view(catalogue);
    PagedList *list = view.list();
    ASSERT_TRUE(loaded(list)) << list->errorText().toStdString();
    EXPECT_EQ(list->model()->rowsHeld(), purchasing::PurchaseOrdersView::kPageSize);
    // Opening the row creates the view's dialog. The wait also ends on a slot error, so a failed
    // load stops early and its text is reported.
    list->openRow(0);
    purchasing::PurchaseDialog *dialog = view.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return dialog->isLoaded() || dialog->slot()->hasError(); }));
    EXPECT_FALSE(dialog->slot()->hasError()) << dialog->slot()->errorText().toStdString();
    // The purchase shown must have at least one item row and a non-empty status.
    EXPECT_GT(dialog->items()->model()->rowCount(), 0);
    EXPECT_FALSE(dialog->statusText().isEmpty());
}

TEST_F(EndToEndPurchasing, QuotationsListAndAComparisonOfOffers)
{
    purchasing::QuotationsView view(catalogue);
    PagedList *list = view.list();
    ASSERT_TRUE(loaded(list)) << list->errorText().toStdString();
    EXPECT_EQ(list->model()->rowsHeld(), purchasing::QuotationsView::kPageSize);
    list->openRow(0);
    purchasing::QuotationDialog *dialog = view.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return dialog->isLoaded() || dialog->slot()->hasError(); }));
    EXPECT_FALSE(dialog->slot()->hasError()) << dialog->slot()->errorText().toStdString();
    // A quotation with no entries would leave nothing to compare, so at least one offer is
    // required.
    EXPECT_FALSE(dialog->entries().isEmpty());
}

TEST_F(EndToEndPurchasing, InboundDocumentsListAndADocumentWithItsManifestations)
{
    purchasing::InboundNfeView view(catalogue);
    PagedList *list = view.list();
    ASSERT_TRUE(loaded(list)) << list->errorText().toStdString();
    EXPECT_EQ(list->model()->rowsHeld(), purchasing::InboundNfeView::kPageSize);
    list->openRow(0);
    purchasing::InboundNfeDialog *dialog = view.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return dialog->isLoaded() || dialog->slot()->hasError(); }));
    EXPECT_FALSE(dialog->slot()->hasError()) << dialog->slot()->errorText().toStdString();
    // Both the tab set and the XML toggle are checked after the load and before the Manifestacoes
    // tab is selected and waited for.
    ASSERT_NE(dialog->tabs(), nullptr);
    ASSERT_NE(dialog->xmlToggle(), nullptr);
    dialog->tabs()->tabs()->setCurrentIndex(purchasing::InboundNfeDialog::Manifestacoes);
    ASSERT_TRUE(spinUntil([&] { return dialog->tabs()->isLoaded(purchasing::InboundNfeDialog::Manifestacoes); }));
}

TEST_F(EndToEndPurchasing, TheDashboardLoadsItsNineCommands)
{
    // The dashboard takes a theme manager. A local one outlives the view because it is declared
    // first.
    theme::ThemeManager themes;
    purchasing::PurchasingDashboardView view(catalogue, themes);
    view.resize(1280, 900);
    view.show();
    // The runs() > 0 condition stops the wait from passing before the first batch starts, when
    // isLoading is still false.
    ASSERT_TRUE(spinUntil([&] { return view.frame()->batch()->runs() > 0 && !view.frame()->isLoading(); }));
    EXPECT_TRUE(view.frame()->connectionError().isEmpty()) << view.frame()->connectionError().toStdString();
    // Every load slot in the dashboard is checked, and each failing one reports its own error
    // text.
    for (LoadSlot *slot : view.findChildren<LoadSlot *>())
        EXPECT_FALSE(slot->hasError()) << slot->errorText().toStdString();
    // The empty-state label stays hidden only when the commands returned something to show.
    EXPECT_FALSE(view.findChild<QLabel *>(QStringLiteral("dashboardEmpty"))->isVisibleTo(&view));
}
