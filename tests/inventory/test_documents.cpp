// The stock documents view against a scripted session: the list's
// parameters per filter and page, the actions each status allows, the items
// of the current selection only, the item form's quantity rules, the shared
// busy flag, and refusals that keep what is shown.

#include "tests/support/listfixture.h"
#include "tests/support/spin.h"
#include "ui/inventory/documentstatus.h"
#include "ui/inventory/documentsview.h"
#include "ui/inventory/newdocumentdialog.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/toasthost.h"

#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

// The document list command and the command for one document's items.
const QString kList = QStringLiteral("estoque.doclistar");
const QString kItems = QStringLiteral("estoque.docitens");

// A document row with a fixed location (cod 2, Loja) and number. Status varies, and so does the
// type, which is E by default. cmphist is empty, so the nomehistp fallback shows.
QJsonObject document(int cod, const QString &status, const QString &type = QStringLiteral("E"))
{
    return QJsonObject{
        {"cod", cod},    {"dtacad", "2026-03-05 10:00"}, {"staentsda", type}, {"codlcstq", 2},      {"locnome", "Loja"},
        {"cmphist", ""}, {"nomehistp", "Inventário"},    {"numdoc", "NF-1"},  {"staabrfch", status}};
}

// An item row with unit UN and an empty lot.
QJsonObject item(int cod, const QString &name, double qtde)
{
    return QJsonObject{{"cod", cod}, {"nome", name}, {"und", "UN"}, {"qtde", qtde}, {"lote", ""}};
}

class DocumentsTest : public ListFixture
{
protected:
    // The toast host and view are children of window, which deletes them when the fixture ends.
    // The last location-list call is answered with Loja (cod 2), which the new-document dialog
    // later selects.
    void SetUp() override
    {
        SearchPicker::setDebounceForTesting(0);
        window.resize(1280, 800);
        toasts = new ToastHost(&window);
        view = new DocumentsView(h.catalogue, toasts, &window);
        view->resize(1250, 760);
        window.show();
        watchModels(view);
        h.okLast(QStringLiteral("estoque.loclistar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 2}, {"nome", "Loja"}}}}});
    }
    // Sets the debounce back to -1 so the zero delay set in SetUp is not left in place for later
    // tests.
    void TearDown() override { SearchPicker::setDebounceForTesting(-1); }
    // Answers the latest list call with the given rows and a total that may be larger than the
    // page.
    void answerList(const QJsonArray &rows, int total) { h.okLast(kList, {{"items", rows}, {"total", total}}); }
    // Selects `doc` and answers its items.
    void selectWith(const QJsonObject &doc, const QJsonArray &items)
    {
        view->select(doc);
        h.okLast(kItems, {{"items", items}});
    }

    QWidget window;
    ToastHost *toasts = nullptr;
    DocumentsView *view = nullptr;
};

TEST_F(DocumentsTest, AsksWithTheMonthSoFarAndEachFilter)
{
    // Today comes from fmt::todayIso, so the expected range uses the same date source as the view.
    const QDate today = QDate::fromString(fmt::todayIso(), Qt::ISODate);
    const QString first = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
    // First load: page size 50, offset 0, from the first day of the current month to today.
    EXPECT_EQ(h.lastParams(kList),
              (QJsonObject{{"limite", 50}, {"offset", 0}, {"dtaini", first}, {"dtafim", today.toString(Qt::ISODate)}}));
    QJsonArray rows;
    for (int i = 0; i < 50; ++i)
        rows.append(document(200 - i, QStringLiteral("F")));
    answerList(rows, 120);
    // 120 documents at 50 per page give 3 pages, since 120/50 rounds up to 3.
    EXPECT_EQ(label(view->list(), "listPage"), QStringLiteral("Pág 1/3 · 120 docs"));
    // An empty cmphist shows nomehistp, and the timestamp is shown as a date only.
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("cmphist")), QStringLiteral("Inventário"));
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("dtacad")), QStringLiteral("05/03/2026"));
    // Page index 1 is asked with offset 50.
    view->list()->loadPage(1);
    EXPECT_EQ(h.lastParams(kList).value("offset").toInt(), 50);

    // Tab index 2 sends staentsda S and combo index 2 sends staabrfch F; a filter change starts
    // again at offset 0.
    view->findChild<QTabBar *>()->setCurrentIndex(2);
    settle();
    view->findChild<QComboBox *>()->setCurrentIndex(2);
    settle();
    QJsonObject sent = h.lastParams(kList);
    EXPECT_EQ(sent.value("staentsda").toString(), QStringLiteral("S"));
    EXPECT_EQ(sent.value("staabrfch").toString(), QStringLiteral("F"));
    EXPECT_EQ(sent.value("offset").toInt(), 0);
    // Index 0 on both controls means no filter, and the keys are left out of the request rather
    // than sent empty.
    view->findChild<QTabBar *>()->setCurrentIndex(0);
    settle();
    view->findChild<QComboBox *>()->setCurrentIndex(0);
    settle();
    sent = h.lastParams(kList);
    EXPECT_FALSE(sent.contains("staentsda"));
    EXPECT_FALSE(sent.contains("staabrfch"));
}

TEST_F(DocumentsTest, ActionsFollowTheStatusTable)
{
    struct Case
    {
        const char *status;
        bool item, finalise, undo, remove;
        const char *label;
    };
    // Each status with the actions it allows. The unknown status X is labelled Aberto but allows
    // none of them, so the label alone does not grant actions.
    const Case cases[] = {{"A", true, true, false, true, "Aberto"},
                          {"F", false, false, true, false, "Finalizado"},
                          {"C", false, false, false, false, "Cancelado"},
                          {"L", false, false, false, false, "Liberado"},
                          {"X", false, false, false, false, "Aberto"}};
    QJsonArray rows;
    for (const Case &c : cases)
        rows.append(document(static_cast<int>(rows.size()) + 1, QString::fromLatin1(c.status)));
    answerList(rows, 5);
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        selectWith(rows[i].toObject(), {item(1, QStringLiteral("Café"), 2)});
        EXPECT_EQ(view->itemButton()->isVisibleTo(view), c.item) << c.status;
        EXPECT_EQ(view->finaliseButton()->isVisibleTo(view), c.finalise) << c.status;
        EXPECT_EQ(view->undoButton()->isVisibleTo(view), c.undo) << c.status;
        EXPECT_EQ(cell(view->list(), i, QStringLiteral("staabrfch")), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(label(view, "documentBadge"), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(documentActions(QString::fromLatin1(c.status)).remove, c.remove) << c.status;
        // Items can be removed only while open.
        EXPECT_EQ(view->items()->runAction(QStringLiteral("remove"), 0), c.item) << c.status;
        if (c.item)
            answerConfirmation(view, false);
    }
    // An open document without items cannot be finalised.
    selectWith(rows[0].toObject(), {});
    // Finalising needs at least one item; the button stays visible but disabled.
    EXPECT_FALSE(view->finaliseButton()->isEnabled());
}

TEST_F(DocumentsTest, ItemsShowOnlyForTheCurrentSelectionAndFailuresKeepThem)
{
    answerList({document(1, QStringLiteral("A")), document(2, QStringLiteral("A"))}, 2);
    // Two selections are made before either answer arrives. The index of each items request is
    // taken right after its selection.
    view->select(document(1, QStringLiteral("A")));
    const int first = h.indexOf(kItems);
    view->select(document(2, QStringLiteral("A")));
    const int second = h.indexOf(kItems);
    EXPECT_EQ(h.params(second), (QJsonObject{{"cod", 2}}));
    // The answer for document 1 arrives after document 2 was selected and must be dropped.
    h.ok(first, {{"items", QJsonArray{item(1, QStringLiteral("Antigo"), 1)}}});
    EXPECT_EQ(view->items()->model()->rowsHeld(), 0) << "the late answer for the older selection is dropped";
    h.ok(second, {{"items", QJsonArray{item(5, QStringLiteral("Café"), 1234.5)}}});
    ASSERT_EQ(view->items()->model()->rowsHeld(), 1);
    // The name is joined with its unit, the quantity uses pt-BR separators, and the empty lot
    // shows a dash.
    EXPECT_EQ(cell(view->items(), 0, QStringLiteral("nome")), QStringLiteral("Café (UN)"));
    EXPECT_EQ(cell(view->items(), 0, QStringLiteral("qtde")), QStringLiteral("1.234,5"));
    EXPECT_EQ(cell(view->items(), 0, QStringLiteral("lote")), QStringLiteral("—"));

    // A failed reload keeps the rows and shows why; a refused removal too.
    ASSERT_TRUE(view->items()->runAction(QStringLiteral("remove"), 0));
    QString asked;
    ASSERT_TRUE(answerConfirmation(view, true, &asked));
    EXPECT_EQ(asked, QStringLiteral("Remover Café?"));
    // A refused removal shows the server's message as given.
    h.refuse(h.indexOf(QStringLiteral("estoque.docitemdel")), QStringLiteral("Documento não está aberto"));
    EXPECT_EQ(view->errorText(), QStringLiteral("Documento não está aberto"));
    // A failed items reload keeps the one row already held and shows the failure text.
    h.fail(h.indexOf(kItems));
    EXPECT_EQ(view->items()->model()->rowsHeld(), 1);
    EXPECT_EQ(view->errorText(), kFailure);
}

TEST_F(DocumentsTest, ItemQuantityIsReadThePtBrWayBeforeSending)
{
    answerList({document(3, QStringLiteral("A"))}, 1);
    selectWith(document(3, QStringLiteral("A")), {});
    view->itemButton()->click();
    EXPECT_TRUE(view->addPanel()->isVisibleTo(view));
    // Adding with no product and no quantity only shows the error.
    view->addButton()->click();
    EXPECT_EQ(view->errorText(), QStringLiteral("Selecione produto e informe quantidade"));

    // The picker asks from two characters with limite 20.
    QTest::keyClicks(view->picker()->edit(), QStringLiteral("c"));
    // One character sends no search, even after the spin.
    spinFor(20);
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 0);
    QTest::keyClicks(view->picker()->edit(), QStringLiteral("a"));
    spinFor(20);
    // This picker asks with limite 20, not the quick lookup's 10.
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")), (QJsonObject{{"busca", "ca"}, {"limite", 20}}));
    h.okLast(QStringLiteral("produto.listar"), {{"items", QJsonArray{QJsonObject{{"cod", 9}, {"nome", "Café"}}}}});
    view->picker()->pick(0);

    // Zero, a negative number and text are all rejected with the same message, and no add is sent.
    for (const char *bad : {"0", "-3", "abc"}) {
        view->quantityEdit()->setText(QString::fromLatin1(bad));
        view->addButton()->click();
        EXPECT_EQ(view->errorText(), QStringLiteral("Quantidade deve ser maior que zero")) << bad;
    }
    EXPECT_EQ(h.count(QStringLiteral("estoque.docitemadd")), 0);
    // "2,5" is read with a comma decimal as 2.5. codentsdaprd is the selected document's cod, 3.
    view->quantityEdit()->setText(QStringLiteral("2,5"));
    view->lotEdit()->setText(QStringLiteral("L7"));
    view->addButton()->click();
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.docitemadd")),
              (QJsonObject{{"codentsdaprd", 3}, {"codprd", 9}, {"qtde", 2.5}, {"lote", "L7"}}));
    // One busy flag: nothing else starts meanwhile.
    EXPECT_TRUE(view->isBusy());
    EXPECT_FALSE(view->addButton()->isEnabled());
    // Calling addItem directly while busy sends nothing more; the count stays 1.
    view->addItem();
    EXPECT_EQ(h.count(QStringLiteral("estoque.docitemadd")), 1);
    const int loads = h.count(kItems);
    // A successful add clears the busy flag, reloads the items once, hides the panel and empties
    // the quantity.
    h.okLast(QStringLiteral("estoque.docitemadd"));
    EXPECT_FALSE(view->isBusy());
    EXPECT_EQ(h.count(kItems), loads + 1);
    EXPECT_FALSE(view->addPanel()->isVisibleTo(view));
    EXPECT_TRUE(view->quantityEdit()->text().isEmpty());
}

TEST_F(DocumentsTest, FinaliseAndUndoAskFirstAndRefusalsKeepTheSelection)
{
    answerList({document(4, QStringLiteral("A")), document(5, QStringLiteral("F"))}, 2);
    selectWith(document(4, QStringLiteral("A")), {item(1, QStringLiteral("Café"), 1)});
    // Finalising asks for confirmation first and sends the document cod only after a yes.
    view->finaliseButton()->click();
    QString asked;
    ASSERT_TRUE(answerConfirmation(view, true, &asked));
    EXPECT_EQ(asked, QStringLiteral("Finalizar e baixar no estoque?"));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.docfinalizar")), (QJsonObject{{"cod", 4}}));
    // The button stays disabled while the finalise call is pending.
    EXPECT_FALSE(view->finaliseButton()->isEnabled());
    h.refuse(h.indexOf(QStringLiteral("estoque.docfinalizar")),
             QStringLiteral("Saldo insuficiente em Loja: disponível 0"));
    // The refusal's message is shown verbatim, and document 4 stays selected.
    EXPECT_EQ(view->errorText(), QStringLiteral("Saldo insuficiente em Loja: disponível 0"));
    EXPECT_EQ(view->selected().value("cod").toInt(), 4);

    // A refused delete keeps the selection; a successful one clears it.
    view->deleteDocument(document(4, QStringLiteral("A")));
    // A refused delete keeps document 4 selected and shows the message.
    h.refuse(h.indexOf(QStringLiteral("estoque.docexcluir")), QStringLiteral("Documento não está aberto"));
    EXPECT_EQ(view->errorText(), QStringLiteral("Documento não está aberto"));
    EXPECT_EQ(view->selected().value("cod").toInt(), 4);
    view->deleteDocument(document(4, QStringLiteral("A")));
    // A successful delete clears the selection and brings back the hint.
    h.okLast(QStringLiteral("estoque.docexcluir"));
    EXPECT_TRUE(view->selected().isEmpty());
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("documentHint"))->isVisibleTo(view));

    selectWith(document(5, QStringLiteral("F")), {item(2, QStringLiteral("Chá"), 1)});
    ASSERT_TRUE(view->undoButton()->isVisibleTo(view));
    ASSERT_TRUE(view->undoButton()->isEnabled());
    ASSERT_FALSE(view->isBusy());
    // The finalised document offers undo. After confirmation, success clears the selection and
    // reloads the list once.
    view->undoButton()->click();
    ASSERT_TRUE(answerConfirmation(view, true, &asked));
    EXPECT_EQ(asked, QStringLiteral("Desfazer a finalização deste documento?"));
    const int lists = h.count(kList);
    h.okLast(QStringLiteral("estoque.docdesfin"));
    EXPECT_TRUE(view->selected().isEmpty());
    EXPECT_EQ(h.count(kList), lists + 1);
}

TEST_F(DocumentsTest, NewDocumentNeedsALocationAndReloadsTheFirstPage)
{
    view->openNewDialog();
    settle();
    NewDocumentDialog *d = view->newDialog();
    ASSERT_NE(d, nullptr);
    // Submitting with no location puts the error in both the dialog and the view, and no create is
    // sent.
    d->submitButton()->click();
    EXPECT_EQ(d->errorText(), QStringLiteral("Selecione o local de estoque"));
    EXPECT_EQ(view->errorText(), QStringLiteral("Selecione o local de estoque"));
    EXPECT_EQ(h.count(QStringLiteral("estoque.doccriar")), 0);
    d->exitButton()->click();
    // Location 2 is the one answered in SetUp. The type sent is S although no type was chosen
    // here.
    d->locationSelect()->setValue(2);
    d->numberEdit()->setText(QStringLiteral("NF-9"));
    d->submitButton()->click();
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.doccriar")),
              (QJsonObject{{"staentsda", "S"}, {"codlcstq", 2}, {"cmphist", ""}, {"numdoc", "NF-9"}}));
    EXPECT_TRUE(view->isBusy());
    // An empty refusal shows "Erro" in the dialog and clears the busy flag, so the form can be
    // submitted again.
    h.refuse(h.indexOf(QStringLiteral("estoque.doccriar")), QString());
    EXPECT_EQ(d->errorText(), QStringLiteral("Erro"));
    EXPECT_FALSE(view->isBusy());
    d->submitButton()->click();
    const int lists = h.count(kList);
    // Success closes the dialog, reloads the list from offset 0 and clears the selection.
    h.okLast(QStringLiteral("estoque.doccriar"), {{"cod", 77}});
    EXPECT_EQ(view->newDialog(), nullptr);
    EXPECT_EQ(h.count(kList), lists + 1);
    EXPECT_EQ(h.lastParams(kList).value("offset").toInt(), 0);
    EXPECT_TRUE(view->selected().isEmpty());
}

} // namespace
