// The books end to end: a title settled in "Contas a Receber" or "Contas a
// Pagar", its posting found in the bank statement, the settlement undone,
// against the real demo server.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/finance/reconciliationview.h"
#include "ui/finance/settlementdialog.h"
#include "ui/finance/statementview.h"
#include "ui/finance/titlesview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/filedropzone.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/toasthost.h"

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// Fixture for the finance tests, built on LoggedInSession, whose `catalogue` and `server` the
// tests use; its helpers are static, so each one works only on the widgets passed to it.
class EndToEndBooks : public test::LoggedInSession
{
protected:
    // A list counts as loaded only when no request is running and no error text is set, so a
    // failed load never passes a wait that uses this.
    static bool loaded(PagedList *list) { return !list->isLoading() && list->errorText().isEmpty(); }
    // Answers the yes/no question open under `parent` with "Sim".
    static bool confirm(QWidget *parent)
    {
        QMessageBox *box = nullptr;
        // spinUntil polls until the dialog named "confirmDialog" exists under `parent`; if it
        // never shows up, the helper returns false and clicks nothing.
        if (!spinUntil([&] { return (box = parent->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))); }))
            return false;
        box->findChild<QAbstractButton *>(QStringLiteral("confirmYes"))->click();
        return true;
    }
    // The statement's rows for `search`, once loaded.
    static QJsonArray statementRows(finance::StatementView &statement, const QString &search)
    {
        // The search text is set and then the list is reloaded explicitly, so the rows returned
        // belong to this search.
        PagedList *list = statement.list();
        list->findChild<QLineEdit *>(QStringLiteral("listSearch"))->setText(search);
        list->reload();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void; on a timeout this returns whatever rows the list holds.
        EXPECT_TRUE(spinUntil([&] { return loaded(list); }));
        return list->model()->rows();
    }
};

} // namespace

// Runs the same test once per side, with the parameter "C" or "D" (see the instantiation below).
class EndToEndBooksSide : public EndToEndBooks, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(EndToEndBooksSide, SettleFindThePostingInTheStatementAndUndo)
{
    const QString side = QString::fromLatin1(GetParam());
    // The side picks the field names: "C" reads the list total tot_vlrc and the statement column
    // vlrc, "D" reads tot_vlrd and vlrd.
    const QString total = side == u"C" ? QStringLiteral("tot_vlrc") : QStringLiteral("tot_vlrd");
    const QString flow = side == u"C" ? QStringLiteral("vlrc") : QStringLiteral("vlrd");
    finance::TitlesView titles(catalogue, nullptr, side);
    titles.resize(1280, 800);
    PagedList *list = titles.list();
    // Waits for the first page to hold rows and for titles.accounts() to be filled before any tab
    // is switched.
    ASSERT_TRUE(spinUntil([&] {
        return loaded(list) && list->model()->rowsHeld() > 0 && !titles.accounts().isEmpty();
    })) << list->errorText().toStdString();
    list->findChild<QTabBar *>(QStringLiteral("listTabs"))->setCurrentIndex(1); // "Pendentes"
    ASSERT_TRUE(spinUntil([&] { return loaded(list) && list->model()->rowsHeld() > 0; }));
    // The open total taken from the list's last response, before the settlement; the end of the
    // test expects the same figure back.
    const double openBefore = list->lastData().value(total).toDouble();
    const QJsonObject title = list->model()->rows().first().toObject();
    const QString ndoc = json::text(title, "ndoc");
    const double balance = title.value(u"vlrsld").toDouble();
    ASSERT_FALSE(ndoc.isEmpty());
    ASSERT_GT(balance, 0);
    // Marks the first pending title as selected before openSettlement is called.
    list->model()->setSelected(title, true);

    // Settle it with one posting of its whole balance.
    finance::SettlementDialog *dialog = titles.openSettlement();
    ASSERT_NE(dialog, nullptr);
    auto *history = dialog->findChild<LookupSelect *>(QStringLiteral("postingHistory"));
    auto *form = dialog->findChild<LookupSelect *>(QStringLiteral("postingForm"));
    // Index 1 is set on each selector below, so each must hold at least two entries first.
    ASSERT_TRUE(spinUntil([&] { return history->count() > 1 && form->count() > 1; }));
    dialog->findChild<LookupSelect *>(QStringLiteral("postingAccount"))->setCurrentIndex(1);
    history->setCurrentIndex(1);
    form->setCurrentIndex(1);
    // The balance is written with two decimals and a comma, for example 1234.5 becomes "1234.50"
    // and then "1234,50".
    dialog->findChild<QLineEdit *>(QStringLiteral("postingValue"))
        ->setText(QString::number(balance, 'f', 2).replace(u'.', u','));
    ASSERT_TRUE(dialog->addPosting()) << dialog->boxMessage().toStdString();
    // QPointer turns null if the dialog is deleted after submitting, so the wait below and its
    // message never touch a freed dialog.
    QPointer<finance::SettlementDialog> guard(dialog);
    dialog->submitButton()->click();
    ASSERT_TRUE(spinUntil([&] { return guard.isNull() || !guard->isVisible(); }))
        << (guard ? guard->errorText().toStdString() : std::string());
    ASSERT_TRUE(spinUntil([&] { return loaded(list); }));
    // Settling the whole balance lowers the open total by exactly that balance, within half a
    // cent.
    EXPECT_NEAR(list->lastData().value(total).toDouble(), openBefore - balance, 0.005);

    // Its posting is in the statement, pending, on the title's side, of that amount.
    finance::StatementView statement(catalogue, nullptr);
    ASSERT_TRUE(spinUntil([&] { return loaded(statement.list()); }));
    QJsonArray rows = statementRows(statement, ndoc);
    QJsonObject posting;
    // Keeps the last row found with status "A"; rows in any other status are skipped.
    for (const QJsonValue &row : rows) {
        if (json::text(row.toObject(), "status") == u"A")
            posting = row.toObject();
    }
    ASSERT_FALSE(posting.isEmpty()) << ndoc.toStdString();
    EXPECT_NEAR(posting.value(flow).toDouble(), balance, 0.005);

    // Undo the settlement from the titles ("Baixados" tab): the posting is
    // cancelled and the balance is open again.
    list->findChild<QTabBar *>(QStringLiteral("listTabs"))->setCurrentIndex(2);
    list->findChild<QLineEdit *>(QStringLiteral("listSearch"))->setText(ndoc);
    // On the "Baixados" tab, searching by ndoc must bring back the same title, matched by its id.
    ASSERT_TRUE(spinUntil([&] { return loaded(list) && list->model()->findId(json::text(title, "id")) >= 0; }));
    list->model()->setSelected(list->model()->rows().at(list->model()->findId(json::text(title, "id"))).toObject(),
                               true);
    list->findChild<QPushButton *>(QStringLiteral("listBulk_undo"))->click();
    ASSERT_TRUE(confirm(&titles));
    // The undo has worked once the title no longer appears in the "Baixados" list.
    ASSERT_TRUE(spinUntil([&] { return loaded(list) && list->model()->findId(json::text(title, "id")) < 0; }))
        << list->errorText().toStdString();
    rows = statementRows(statement, ndoc);
    bool cancelled = false;
    // The undo counts as done only if the same posting, matched by id, now has status "C".
    for (const QJsonValue &row : rows)
        cancelled =
            cancelled
            || (row.toObject().value(u"id") == posting.value(u"id") && json::text(row.toObject(), "status") == u"C");
    EXPECT_TRUE(cancelled);
    list->findChild<QLineEdit *>(QStringLiteral("listSearch"))->clear();
    // Back on "Pendentes" with no search, the title is listed again and the open total returns to
    // its value from before the settlement.
    list->findChild<QTabBar *>(QStringLiteral("listTabs"))->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([&] { return loaded(list) && list->model()->findId(json::text(title, "id")) >= 0; }));
    EXPECT_NEAR(list->lastData().value(total).toDouble(), openBefore, 0.005);
}

// Instantiates the side test twice, once for "C" and once for "D".
INSTANTIATE_TEST_SUITE_P(ReceivablesAndPayables, EndToEndBooksSide, ::testing::Values("C", "D"));

TEST_F(EndToEndBooks, ReconcileTheSampleStatement)
{
    using Group = finance::ReconciliationView::Group;
    QTemporaryDir dir;
    QProcess writer;
    // Runs the demo server binary only to write its sample statements into the temporary
    // directory, allowing up to 60 seconds.
    writer.start(QStringLiteral(ORVALA_DEMO_SERVER_PATH),
                 {QStringLiteral("--data"), server.dataFile(), QStringLiteral("--write-statements"), dir.path()});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    finance::ReconciliationView view(catalogue, nullptr);
    view.resize(1280, 800);
    QComboBox *account = view.accountBox();
    // findText returns -1 when the text is absent, and > 0 also rules out index 0, so this waits
    // for the account to be listed as a real choice.
    ASSERT_TRUE(spinUntil([&] { return account->findText(QStringLiteral("Sicoob — C/C 33.210-0")) > 0; }));
    account->setCurrentIndex(account->findText(QStringLiteral("Sicoob — C/C 33.210-0")));
    view.dropZone()->takeFile(dir.filePath(QStringLiteral("extrato-sicoob.ofx")));
    ASSERT_TRUE(spinUntil([&] { return view.compareButton()->isEnabled(); })) << view.errorText().toStdString();
    EXPECT_TRUE(view.infoText().startsWith(QStringLiteral("55 transação(ões) lidas"))) << view.infoText().toStdString();

    // The three card values as strings, in this order: matches, bank only, books only.
    const auto counts = [&view] {
        return QStringList{view.groupCard(Group::Matches)->value(), view.groupCard(Group::Bank)->value(),
                           view.groupCard(Group::Books)->value()};
    };
    // A compare or import has finished when the view is idle and holds a non-empty result.
    const auto settled = [&view] { return !view.isBusy() && !view.result().isEmpty(); };
    view.compare();
    ASSERT_TRUE(spinUntil(settled)) << view.errorText().toStdString();
    // 45 matches plus 10 bank-only entries account for all 55 transactions read; 5 entries exist
    // only in the books.
    EXPECT_EQ(counts(), (QStringList{"45", "10", "5"}));

    view.importAll();
    // Importing turns the 10 bank-only entries into matches, so the counts become 45 + 10 = 55, 0,
    // 5.
    ASSERT_TRUE(spinUntil([&] { return settled() && counts().at(1) == u"0"; })) << view.errorText().toStdString();
    EXPECT_EQ(counts(), (QStringList{"55", "0", "5"}));

    view.reconcileAll();
    // The view must go busy at once, or the wait below could pass on the result left over from
    // before.
    ASSERT_TRUE(view.isBusy());
    ASSERT_TRUE(spinUntil(settled)) << view.errorText().toStdString();
    EXPECT_EQ(counts(), (QStringList{"55", "0", "5"}));
    for (const QJsonValue &pair : view.result().value(u"matches").toArray())
        EXPECT_EQ(pair[u"sistema"][u"status"].toString(), QStringLiteral("F"));
    EXPECT_TRUE(view.errorText().isEmpty()) << view.errorText().toStdString();
}
