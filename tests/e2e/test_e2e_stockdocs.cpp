// A stock entry document against the real demo server, through the view:
// created, filled with a product found by search, finalised (the balance at
// its location grows by the quantity) and undone (the balance is back).

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "tests/support/viewharness.h"
#include "ui/inventory/documentsview.h"
#include "ui/inventory/newdocumentdialog.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/jsonlistmodel.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/searchpicker.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

class EndToEndStockDocuments : public test::LoggedInSession
{
protected:
    // The debounce is set to zero before the fixture logs in, so the picker searches as soon as
    // text is edited. TearDown restores it with -1.
    void SetUp() override
    {
        SearchPicker::setDebounceForTesting(0);
        LoggedInSession::SetUp();
    }
    void TearDown() override { SearchPicker::setDebounceForTesting(-1); }

    double balance(qint64 product, qint64 location)
    {
        const Result<QJsonValue> r = await(catalogue.estoqueSaldo(product, location));
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        return r.value.toObject().value(u"data").toObject().value(u"saldo").toDouble();
    }
};

} // namespace

TEST_F(EndToEndStockDocuments, CreateFillFinaliseAndUndoADocument)
{
    QWidget window;
    window.resize(1280, 800);
    // The view is parented to the window, which deletes it.
    auto *view = new inventory::DocumentsView(catalogue, nullptr, &window);
    view->resize(1250, 760);
    window.show();
    PagedList *list = view->list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->errorText().isEmpty(); }))
        << list->errorText().toStdString();
    // The total before creation; creating a document must raise it by exactly one.
    const int before = list->total();

    // Created at a location, with a number.
    view->openNewDialog();
    inventory::NewDocumentDialog *dialog = view->newDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_GT(dialog->locationSelect()->count(), 1);
    dialog->locationSelect()->setCurrentIndex(2);
    // The location id is read back from the chosen entry, so the balance checks use the document's
    // own location.
    const qint64 location = static_cast<qint64>(dialog->locationSelect()->value().toDouble());
    dialog->numberEdit()->setText(QStringLiteral("NF-E2E-001"));
    dialog->submitButton()->click();
    // Success means the dialog has gone and the list has reloaded with one more row. Otherwise the
    // view's error is printed.
    ASSERT_TRUE(spinUntil([&] { return !view->newDialog() && !list->isLoading() && list->total() == before + 1; }))
        << view->errorText().toStdString();
    QJsonObject created;
    // The new row is found by its number. A newly created document has status A.
    for (const QJsonValue &row : list->model()->rows()) {
        if (row.toObject().value(u"numdoc").toString() == u"NF-E2E-001")
            created = row.toObject();
    }
    ASSERT_FALSE(created.isEmpty());
    EXPECT_EQ(created.value(u"staabrfch").toString(), QStringLiteral("A"));

    // Filled with a product found by search.
    view->select(created);
    ASSERT_TRUE(spinUntil([&] { return !view->itemsSlot()->isLoading(); }));
    view->itemButton()->click();
    view->picker()->edit()->setText(QStringLiteral("arroz"));
    // setText does not emit textEdited, so the signal is emitted by hand to start the search.
    Q_EMIT view->picker()->edit()->textEdited(QStringLiteral("arroz"));
    ASSERT_TRUE(spinUntil([&] { return view->picker()->matches()->rowCount() > 0; }));
    // The product code is taken from the first match before it is picked, for the balance queries.
    const qint64 product = static_cast<qint64>(view->picker()->matches()->rowAt(0).value(u"cod").toDouble());
    view->picker()->pick(0);
    // The quantity is typed with a comma as the decimal mark, "2,5", which the finalise check
    // expects to add as 2.5.
    view->quantityEdit()->setText(QStringLiteral("2,5"));
    view->lotEdit()->setText(QStringLiteral("E2E"));
    // The starting balance is read after the fields are filled but before the item is added.
    const double start = balance(product, location);
    view->addButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !view->isBusy() && view->items()->model()->rowCount() == 1; }))
        << view->errorText().toStdString();
    EXPECT_TRUE(view->finaliseButton()->isEnabled());

    // Finalised: the balance grows by 2.5 at the document's location.
    view->finaliseButton()->click();
    // Finalising asks for confirmation. Once it is answered yes, the wait ends when the view is
    // idle, nothing is selected and the list has reloaded.
    ASSERT_TRUE(test::answerConfirmation(view, true));
    ASSERT_TRUE(spinUntil([&] { return !view->isBusy() && view->selected().isEmpty() && !list->isLoading(); }))
        << view->errorText().toStdString();
    EXPECT_TRUE(view->errorText().isEmpty()) << view->errorText().toStdString();
    EXPECT_DOUBLE_EQ(balance(product, location), start + 2.5);
    QJsonObject finalised;
    for (const QJsonValue &row : list->model()->rows()) {
        if (row.toObject().value(u"numdoc").toString() == u"NF-E2E-001")
            finalised = row.toObject();
    }
    // A finalised document has status F.
    ASSERT_EQ(finalised.value(u"staabrfch").toString(), QStringLiteral("F"));

    // Undone: the balance is back and the document is open again.
    view->select(finalised);
    ASSERT_TRUE(spinUntil([&] { return !view->itemsSlot()->isLoading(); }));
    // The undo button must be visible for the selected finalised document.
    ASSERT_TRUE(view->undoButton()->isVisibleTo(view));
    view->undoButton()->click();
    ASSERT_TRUE(test::answerConfirmation(view, true));
    ASSERT_TRUE(spinUntil([&] { return !view->isBusy() && view->selected().isEmpty() && !list->isLoading(); }));
    EXPECT_DOUBLE_EQ(balance(product, location), start);
    bool reopened = false;
    // The document counts as reopened only if its row is back with status A.
    for (const QJsonValue &row : list->model()->rows())
        reopened |= row.toObject().value(u"numdoc").toString() == u"NF-E2E-001"
                    && row.toObject().value(u"staabrfch").toString() == u"A";
    EXPECT_TRUE(reopened);
}
