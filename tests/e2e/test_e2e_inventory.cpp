// The product catalogue against the real demo server: a new product with a
// photo, a price and a balance adjustment, through the views.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/loggedinsession.h"
#include "tests/support/spin.h"
#include "ui/inventory/producteditor.h"
#include "ui/inventory/productpricespanel.h"
#include "ui/inventory/productstockpanel.h"
#include "ui/inventory/productsview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

// Fixture that sets the product editor's close delay to 0 before the logged-in session is set up,
// and passes -1 back to it in TearDown.
class EndToEndInventory : public test::LoggedInSession
{
protected:
    void SetUp() override
    {
        inventory::ProductEditor::setCloseDelayForTesting(0);
        LoggedInSession::SetUp();
    }
    void TearDown() override { inventory::ProductEditor::setCloseDelayForTesting(-1); }
};

} // namespace

TEST_F(EndToEndInventory, ANewProductWithPhotoGetsAPriceAndAnAdjustedBalance)
{
    inventory::ProductsView view(catalogue, nullptr);
    view.resize(1280, 800);
    view.show();
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    // The demo data holds more than 500 products.
    EXPECT_GT(list->total(), 500);

    // A new product with a photo.
    view.openEditor(0);
    inventory::ProductEditor *editor = view.editor();
    ASSERT_NE(editor, nullptr);
    auto *unit = editor->findChild<LookupSelect *>(QStringLiteral("productUnidade"));
    ASSERT_TRUE(spinUntil([&] { return unit->count() > 1; }));
    // Picks the first unit after index 0, using the value the selector stores under the
    // Qt::UserRole + 1 role.
    unit->setValue(QJsonValue::fromVariant(unit->itemData(1, Qt::UserRole + 1)));
    editor->findChild<QLineEdit *>(QStringLiteral("productNome"))->setText(QStringLiteral("Produto E2E Ração Ômega"));
    QTemporaryDir dir;
    // A 900x600 half-transparent ARGB image, saved as PNG.
    QImage image(900, 600, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 40, 128));
    const QString photo = dir.filePath(QStringLiteral("foto.png"));
    ASSERT_TRUE(image.save(photo));
    editor->choosePhotoFile(photo);
    // Photo preparation runs in the background, so the save waits until it has finished and
    // reported no error.
    ASSERT_TRUE(spinUntil([&] { return !editor->isPreparingPhoto(); }));
    ASSERT_TRUE(editor->errorText().isEmpty()) << editor->errorText().toStdString();
    editor->save();
    // Saving has succeeded once the editor is gone or hidden; otherwise its error text is shown.
    ASSERT_TRUE(spinUntil([&] { return view.editor() == nullptr || !view.editor()->isVisible(); }))
        << (view.editor() ? view.editor()->errorText().toStdString() : std::string());

    // Found by name, accents and case aside.
    list->findChild<QLineEdit *>(QStringLiteral("listSearch"))->setText(QStringLiteral("racao omega"));
    // Exactly one product must match, both in the total and in the rows held.
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->total() == 1 && list->model()->rowsHeld() == 1; }));
    // JSON numbers arrive as doubles, so the code is read as a double and then cast to an integer.
    const qint64 cod = static_cast<qint64>(list->model()->rowAt(0).value(u"cod").toDouble());
    ASSERT_GT(cod, 0);
    const QJsonObject record =
        command(catalogue.produtoObter(cod)).value(u"data").toObject().value(u"produto").toObject();
    // The stored image is expected as a JPEG data URL, even though the file chosen was a PNG.
    EXPECT_TRUE(record.value(u"img").toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));

    // Its editor: a default price, then the balance adjusted to 7,5.
    ASSERT_TRUE(spinUntil([&] { return view.editor() == nullptr; }));
    view.openEditor(cod);
    editor = view.editor();
    // An enabled submit button is used as the sign that the product has finished loading.
    ASSERT_TRUE(spinUntil([&] { return editor->submitButton()->isEnabled(); }));
    editor->tabs()->setCurrentIndex(inventory::ProductEditor::Precos);
    inventory::ProductPricesPanel *prices = editor->pricesPanel();
    ASSERT_TRUE(spinUntil([&] { return !prices->list()->isLoading(); }));
    prices->openNew();
    prices->field(QStringLiteral("vlrprc"))->setValue(19.9);
    prices->save();
    // One price row, saved without a price table, is listed under "Padrão (sem tabela)".
    ASSERT_TRUE(spinUntil([&] { return prices->list()->model()->rowsHeld() == 1 && !prices->list()->isLoading(); }))
        << prices->errorText().toStdString();
    EXPECT_EQ(json::text(prices->list()->model()->rowAt(0), "nometbprc"), QStringLiteral("Padrão (sem tabela)"));

    editor->tabs()->setCurrentIndex(inventory::ProductEditor::Estoque);
    inventory::ProductStockPanel *stock = editor->stockPanel();
    // currentTotal is empty until the stock has loaded; a new product starts at 0.
    ASSERT_TRUE(spinUntil([&] { return stock->currentTotal().has_value(); }));
    EXPECT_EQ(*stock->currentTotal(), 0);
    // "7,5" uses a comma for the decimal, meaning 7.5.
    stock->desiredField()->setText(QStringLiteral("7,5"));
    stock->motiveField()->setText(QStringLiteral("Contagem"));
    stock->apply();
    ASSERT_TRUE(spinUntil([&] { return !stock->successText().isEmpty() || !stock->errorText().isEmpty(); }));
    EXPECT_EQ(stock->successText(), QStringLiteral("Saldo ajustado com sucesso!")) << stock->errorText().toStdString();
    // Comparing the optional with 7.5 is false while it is empty, so this waits for a loaded
    // value.
    ASSERT_TRUE(spinUntil([&] { return stock->currentTotal() == 7.5; }));
    ASSERT_EQ(stock->locations().size(), 1);
    EXPECT_EQ(json::text(stock->locations().first().toObject(), "locnome"), QStringLiteral("Depósito Central"));
}
