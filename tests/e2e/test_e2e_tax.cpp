// The tax rule screens against the real demo server: a rule created, changed
// and deleted from the Sales screen, and opened in the Inventory editor.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/inventory/producttaxeditor.h"
#include "ui/inventory/producttaxview.h"
#include "ui/sales/taxruleeditor.h"
#include "ui/sales/taxrulesview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

class EndToEndTax : public test::LoggedInSession
{
protected:
    // The row of `list` named `name` (-1: none).
    static int rowNamed(PagedList *list, const QString &name)
    {
        for (int r = 0; r < list->model()->rowsHeld(); ++r) {
            if (json::text(list->model()->rowAt(r), "nome") == name)
                return r;
        }
        return -1;
    }

    // Waits for the confirmDialog box under `parent` and clicks its confirmYes button. Returns
    // false if the box never appears.
    static bool answerYes(QWidget *parent)
    {
        QMessageBox *box = nullptr;
        if (!spinUntil([&] { return (box = parent->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))); }))
            return false;
        box->findChild<QAbstractButton *>(QStringLiteral("confirmYes"))->click();
        return true;
    }
};

TEST_F(EndToEndTax, SalesScreenCreatesChangesAndDeletesARule)
{
    sales::TaxRulesView view(catalogue, nullptr);
    view.resize(1300, 800);
    view.show();
    PagedList *list = view.rules();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    // The lookups must be loaded before the editor opens, so the cfop selector can offer 5102.
    ASSERT_TRUE(spinUntil([&] { return !view.lookups().cfop.isEmpty() && !view.lookups().csticms.isEmpty(); }));
    const int before = list->model()->rowsHeld();

    view.openEditor();
    sales::TaxRuleEditor *editor = view.editor();
    ASSERT_TRUE(editor);
    const QString name = QStringLiteral("E2E Revenda 12%");
    editor->findChild<QLineEdit *>(QStringLiteral("field_nome"))->setText(name);
    editor->findChild<QLineEdit *>(QStringLiteral("field_icms"))->setText(QStringLiteral("12,5"));
    auto *cfop = editor->findChild<LookupSelect *>(QStringLiteral("field_cfop"));
    // isUnlisted being false means 5102 is among the loaded options, not just an entered value.
    cfop->setValue(5102);
    ASSERT_FALSE(cfop->isUnlisted());
    editor->submitButton()->click();
    // The editor closes and the list reloads with the new name. If the editor is still open, its
    // error text goes into the failure message.
    ASSERT_TRUE(spinUntil([&] { return !view.editor() && !list->isLoading() && rowNamed(list, name) >= 0; }))
        << (view.editor() ? view.editor()->errorText().toStdString() : std::string());
    EXPECT_EQ(list->model()->rowsHeld(), before + 1);
    int row = rowNamed(list, name);
    QJsonObject stored = list->model()->rowAt(row);
    // The "12,5" typed into the field is stored as 12.5. Fields left unset come back null.
    EXPECT_EQ(stored.value(u"icms").toDouble(), 12.5);
    EXPECT_EQ(stored.value(u"cfop").toInt(), 5102);
    EXPECT_TRUE(stored.value(u"cfop_f").isNull());
    EXPECT_TRUE(stored.value(u"tribicms_st").isNull());

    // Renamed: its codes stay.
    ASSERT_TRUE(list->runAction(QStringLiteral("edit"), row));
    editor = view.editor();
    ASSERT_TRUE(editor);
    const QString renamed = QStringLiteral("E2E Revenda 12,5%");
    editor->findChild<QLineEdit *>(QStringLiteral("field_nome"))->setText(renamed);
    editor->submitButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !view.editor() && !list->isLoading() && rowNamed(list, renamed) >= 0; }));
    row = rowNamed(list, renamed);
    stored = list->model()->rowAt(row);
    EXPECT_EQ(stored.value(u"cfop").toInt(), 5102);
    EXPECT_EQ(stored.value(u"icms").toDouble(), 12.5);

    // After the delete is confirmed, the row is gone and the count is back to what it was before
    // creation.
    list->deleteRow(row);
    ASSERT_TRUE(answerYes(&view));
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && rowNamed(list, renamed) < 0; }));
    EXPECT_EQ(list->model()->rowsHeld(), before);

    // A rule in use is refused with its count, and stays.
    int used = -1;
    // Picks the first held rule used by at least one product. Deleting it is refused with a
    // message that starts with the usage text, and the row count stays the same.
    for (int r = 0; r < list->model()->rowsHeld() && used < 0; ++r) {
        if (list->model()->rowAt(r).value(u"total_produtos").toInt() > 0)
            used = r;
    }
    ASSERT_GE(used, 0);
    list->deleteRow(used);
    ASSERT_TRUE(answerYes(&view));
    ASSERT_TRUE(spinUntil([&] { return !list->errorText().isEmpty(); }));
    EXPECT_TRUE(list->errorText().startsWith(QStringLiteral("Tributação usada por")))
        << list->errorText().toStdString();
    EXPECT_EQ(list->model()->rowsHeld(), before);
}

TEST_F(EndToEndTax, InventoryEditorLoadsAndSavesARuleUnchanged)
{
    inventory::ProductTaxView view(catalogue, nullptr);
    view.resize(1200, 800);
    view.show();
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }));
    // The first page holds the total or the page size, whichever is smaller.
    EXPECT_EQ(list->model()->rowsHeld(), std::min(list->total(), inventory::ProductTaxView::kPageSize));
    const QJsonObject first = list->model()->rowAt(0);
    list->openRow(0);
    inventory::ProductTaxEditor *editor = view.editor();
    ASSERT_TRUE(editor);
    // The submit button is enabled only once the rule has loaded into the editor. The name field
    // must match the chosen row.
    ASSERT_TRUE(spinUntil([&] { return editor->submitButton()->isEnabled(); })) << editor->errorText().toStdString();
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("field_nome"))->text(), json::text(first, "nome"));
    editor->submitButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !view.editor(); }));
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading(); }));
    const QJsonObject after = list->model()->rowAt(0);
    // Saving without changes must leave each listed field of the first row equal to its value
    // before.
    for (const char *field : {"nome", "cfop", "cfop_f", "tribicms", "icms", "cstpis", "cstipi", "total_produtos"})
        EXPECT_EQ(after.value(QLatin1String(field)), first.value(QLatin1String(field))) << field;
}

} // namespace
