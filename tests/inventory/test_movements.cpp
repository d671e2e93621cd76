// The stock movements view against a scripted session: the list's requests
// per date and page, the sale rows, failures that keep the rows, the form's
// rules, its balance line and product picker (newest answer only).

#include "tests/support/listfixture.h"
#include "tests/support/spin.h"
#include "ui/inventory/movementdialog.h"
#include "ui/inventory/movementsview.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/jsonlistmodel.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/searchpicker.h"
#include "ui/shell/widgets/toasthost.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

// Method name of the movement list request; the list assertions below read the parameters of its
// latest call, so one constant keeps them in step.
const QString kList = QStringLiteral("estoque.mvlistar");

// Builds one list row with a fixed date, product 7 and location 2, varying only the code, the
// entry and exit quantities and the sale link. A non-null sale makes it a sale row, which the view
// tags and locks, while the null default leaves an ordinary movement; entsdanome is empty so its
// dash placeholder can be checked.
QJsonObject movement(int cod, double in, double out, const QJsonValue &sale = QJsonValue::Null)
{
    return QJsonObject{{"cod", cod},     {"dtacad", "2026-03-05"}, {"codprd", 7},      {"prodnome", "Café 500g"},
                       {"codlcstq", 2},  {"locnome", "Loja"},      {"entsdanome", ""}, {"qtdent", in},
                       {"qtdesda", out}, {"histcmp", "Contagem"},  {"lote", "L1"},     {"codvnd", sale}};
}

// Fixture that builds the view inside a shown top-level window, so dialogs and visibility checks
// behave as they do on screen, and answers the view's start-up lookups so each test begins from a
// loaded form.
class MovementsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Zero debounce makes the product picker ask as soon as a key arrives, so the picker case
        // needs only a short spin; TearDown passes -1 back because the setting is static and would
        // otherwise carry into other suites.
        SearchPicker::setDebounceForTesting(0);
        window.resize(1280, 800);
        // The toast host and the view are both children of the window, which deletes them when the
        // fixture ends; the raw pointers are never deleted by hand.
        toasts = new ToastHost(&window);
        view = new MovementsView(h.catalogue, toasts, &window);
        view->resize(1200, 700);
        window.show();
        watchModels(view);
        // Answering the locations and movement types fills the form's selects; location 2,
        // location 3 and type 4 are the values the form tests pick later.
        h.okLast(QStringLiteral("estoque.loclistar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 2}, {"nome", "Loja"}},
                                       QJsonObject{{"cod", 3}, {"nome", "Depósito"}}}}});
        h.okLast(QStringLiteral("tpmv.listar"), {{"items", QJsonArray{QJsonObject{{"id", 4}, {"nome", "Perda"}}}}});
    }
    void TearDown() override { SearchPicker::setDebounceForTesting(-1); }

    // Answers the newest list request with one page of rows and the grand total that the pager
    // divides by the page size.
    void answerList(const QJsonArray &rows, int total) { h.okLast(kList, {{"items", rows}, {"total", total}}); }
    // Opens the form with an empty row, meaning a new movement, and lets queued events run so the
    // dialog exists before it is returned.
    MovementDialog *openNew()
    {
        view->openForm({});
        settle();
        return view->dialog();
    }

    QWidget window;
    ToastHost *toasts = nullptr;
    MovementsView *view = nullptr;
};

TEST_F(MovementsTest, AsksFiftyAPageWithDatesOnlyWhenSet)
{
    // The first page goes out with pagina 1 and limite 50 and no date keys, while locations are
    // asked with limite 200.
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"pagina", 1}, {"limite", 50}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.loclistar")), (QJsonObject{{"pagina", 1}, {"limite", 200}}));
    QJsonArray rows;
    // Rows alternate: an even i is an exit of 1.5 and an odd i an entry of 2, so row 0 has no
    // entry and shows a dash under qtdent.
    for (int i = 0; i < 50; ++i)
        rows.append(movement(100 - i, i % 2 ? 2 : 0, i % 2 ? 0 : 1.5));
    answerList(rows, 120);
    // 120 rows at 50 a page gives ceil(120 / 50) = 3 pages.
    EXPECT_EQ(label(view, "listPage"), QStringLiteral("Pág 1 / 3"));
    // The ISO date comes back as day/month/year, quantities use the comma decimal so 1.5 reads
    // 1,5, and an empty name shows a dash.
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("dtacad")), QStringLiteral("05/03/2026"));
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("qtdent")), QStringLiteral("—"));
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("qtdesda")), QStringLiteral("1,5"));
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("entsdanome")), QStringLiteral("—"));

    // loadPage takes a zero-based index, so index 1 sends pagina 2.
    view->list()->loadPage(1);
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"pagina", 2}, {"limite", 50}}));
    answerList(rows, 120);
    EXPECT_EQ(label(view, "listPage"), QStringLiteral("Pág 2 / 3"));

    // The first two date fields act as start and end. Once both are set, the request carries
    // dtainicio and dtafim and restarts at pagina 1; clearing both drops the keys rather than
    // sending them empty.
    auto dates = view->findChildren<DateField *>();
    ASSERT_GE(dates.size(), 2);
    dates[0]->setIso(QStringLiteral("2026-03-01"));
    settle();
    dates[1]->setIso(QStringLiteral("2026-03-31"));
    settle();
    EXPECT_EQ(h.lastParams(kList),
              (QJsonObject{{"pagina", 1}, {"limite", 50}, {"dtainicio", "2026-03-01"}, {"dtafim", "2026-03-31"}}));
    dates[0]->clearDate();
    dates[1]->clearDate();
    settle();
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"pagina", 1}, {"limite", 50}}));
}

TEST_F(MovementsTest, SaleRowsAreTaggedAndHaveNoActions)
{
    // Row 0 is an exit linked to sale 77, and row 1 is a plain entry.
    answerList({movement(1, 0, 2, 77), movement(2, 3, 0)}, 2);
    // The sale code is put before the product name, so the link shows in the list itself.
    EXPECT_EQ(cell(view->list(), 0, QStringLiteral("prodnome")), QStringLiteral("VND #77 · Café 500g"));
    EXPECT_EQ(cell(view->list(), 1, QStringLiteral("prodnome")), QStringLiteral("Café 500g"));
    // runAction returns false when the row offers no such action, and a sale row offers neither
    // edit nor delete.
    EXPECT_FALSE(view->list()->runAction(QStringLiteral("edit"), 0));
    EXPECT_FALSE(view->list()->runAction(QStringLiteral("delete"), 0));
    // Calling deleteMovement directly, past the missing button, still sends nothing and sets the
    // list's error line instead.
    view->deleteMovement(view->list()->model()->rowAt(0));
    EXPECT_EQ(h.count(QStringLiteral("estoque.mvexcluir")), 0);
    EXPECT_EQ(view->list()->errorText(), QStringLiteral("Não é possível excluir movimentos vinculados a vendas."));
    // The plain row does open the form; turning off the discard question lets reject close it
    // without a confirmation box blocking the test.
    EXPECT_TRUE(view->list()->runAction(QStringLiteral("edit"), 1));
    settle();
    ASSERT_NE(view->dialog(), nullptr);
    view->dialog()->setAskBeforeDiscarding(false);
    view->dialog()->reject();
}

TEST_F(MovementsTest, FailedLoadAndRefusedDeleteKeepTheRows)
{
    // After the first page loads, a refused reload keeps the two rows on screen and only sets the
    // error line, and an empty refusal message falls back to the generic text.
    answerList({movement(1, 1, 0), movement(2, 0, 1)}, 2);
    view->list()->reload();
    h.refuse(h.indexOf(kList), QString());
    EXPECT_EQ(view->list()->errorText(), QStringLiteral("Erro ao carregar"));
    EXPECT_EQ(view->list()->model()->rowCount(), 2);

    // The delete request carries only the row's code; the server's refusal text is shown as it
    // came, and the rows stay.
    view->deleteMovement(view->list()->model()->rowAt(1));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.mvexcluir")), (QJsonObject{{"cod", 2}}));
    h.refuse(h.indexOf(QStringLiteral("estoque.mvexcluir")),
             QStringLiteral("Saldo insuficiente em Loja: disponível 0"));
    EXPECT_EQ(view->list()->errorText(), QStringLiteral("Saldo insuficiente em Loja: disponível 0"));
    EXPECT_EQ(view->list()->model()->rowCount(), 2);
    // Counting list requests before a successful delete shows that it is followed by exactly one
    // reload of the current page.
    const int lists = h.count(kList);
    view->deleteMovement(view->list()->model()->rowAt(1));
    h.okLast(QStringLiteral("estoque.mvexcluir"));
    EXPECT_EQ(h.count(kList), lists + 1) << "the current page reloads";
}

TEST_F(MovementsTest, FormRefusesWhatItCannotSendAndReadsPtBrQuantities)
{
    // Validation runs in order, product then location then quantity, and each click stops at the
    // first missing value without sending.
    MovementDialog *d = openNew();
    ASSERT_NE(d, nullptr);
    d->submitButton()->click();
    EXPECT_EQ(d->errorText(), QStringLiteral("Selecione o produto"));
    d->chooseProduct(7, QStringLiteral("Café 500g"));
    d->submitButton()->click();
    EXPECT_EQ(d->errorText(), QStringLiteral("Selecione o local de estoque"));
    d->locationSelect()->setValue(2);
    // Each typed quantity is read as pt-BR, where the dot groups thousands and the comma is the
    // decimal, so 1.234,5 becomes 1234.5. Zero, a negative, text and an empty field are all
    // refused with the same message, and a sent value of 0 in the table marks that refusal.
    struct Case
    {
        const char *typed;
        double sent; // 0: refused
    };
    const Case cases[] = {{"0", 0}, {"-3", 0}, {"abc", 0}, {"", 0}, {"1.234,5", 1234.5}, {"0,001", 0.001}};
    for (const Case &c : cases) {
        d->quantityEdit()->setText(QString::fromUtf8(c.typed));
        const int before = h.count(QStringLiteral("estoque.mvnovo"));
        d->submitButton()->click();
        settle();
        if (c.sent == 0) {
            EXPECT_EQ(d->errorText(), QStringLiteral("Quantidade deve ser maior que zero")) << c.typed;
            EXPECT_EQ(h.count(QStringLiteral("estoque.mvnovo")), before) << c.typed;
            continue;
        }
        // An accepted quantity goes out as qtdent because the form starts as an entry; refusing
        // each send keeps the dialog open, so the next case reuses it.
        ASSERT_EQ(h.count(QStringLiteral("estoque.mvnovo")), before + 1) << c.typed;
        EXPECT_DOUBLE_EQ(h.lastParams(QStringLiteral("estoque.mvnovo")).value("qtdent").toDouble(), c.sent);
        h.refuse(h.indexOf(QStringLiteral("estoque.mvnovo")), QStringLiteral("Saldo insuficiente"));
        EXPECT_EQ(d->errorText(), QStringLiteral("Saldo insuficiente")) << "the form stays open with the message";
    }
    // An exit with a type; switching the direction clears the type.
    d->exitButton()->click();
    // With the exit button pressed, the quantity moves to qtdesda and qtdent is 0; empty history
    // and lot are still sent as empty strings.
    d->typeSelect()->setValue(4);
    d->quantityEdit()->setText(QStringLiteral("2"));
    EXPECT_EQ(d->params(), (QJsonObject{{"codprd", 7},
                                        {"codlcstq", 2},
                                        {"idtpmv", 4},
                                        {"qtdent", 0},
                                        {"qtdesda", 2},
                                        {"histcmp", ""},
                                        {"lote", ""}}));
    // Going back to entry resets the type select to 0, and params then omits idtpmv rather than
    // sending 0.
    d->entryButton()->click();
    EXPECT_EQ(d->typeSelect()->value().toInteger(), 0);
    EXPECT_FALSE(d->params().contains(QStringLiteral("idtpmv")));
    d->submitButton()->click();
    // The count is taken after the click, so the one extra list request comes from the successful
    // answer, which closes the dialog and reloads at page 1.
    const int lists = h.count(kList);
    h.okLast(QStringLiteral("estoque.mvnovo"));
    EXPECT_EQ(view->dialog(), nullptr);
    EXPECT_EQ(h.count(kList), lists + 1);
    EXPECT_EQ(h.lastParams(kList).value("pagina").toInt(), 1);
}

TEST_F(MovementsTest, EditedExitSendsItsKeyAndSwitchesToEntry)
{
    answerList({movement(9, 0, 3.5)}, 1);
    // Opening an existing exit row loads its code and its 3.5 exit, and the submit text becomes
    // Salvar.
    view->openForm(view->list()->model()->rowAt(0));
    settle();
    MovementDialog *d = view->dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isEntry());
    EXPECT_EQ(d->submitButton()->text(), QStringLiteral("Salvar"));
    QJsonObject p = d->params();
    EXPECT_EQ(p.value("cod").toInt(), 9);
    EXPECT_EQ(p.value("qtdent").toDouble(), 0);
    EXPECT_EQ(p.value("qtdesda").toDouble(), 3.5);
    // Switching to entry moves the 3.5 from qtdesda into qtdent rather than clearing it. Because
    // the row has a code, submit uses mvalterar, not mvnovo.
    d->entryButton()->click();
    p = d->params();
    EXPECT_EQ(p.value("qtdent").toDouble(), 3.5);
    EXPECT_EQ(p.value("qtdesda").toDouble(), 0);
    d->submitButton()->click();
    EXPECT_EQ(h.count(QStringLiteral("estoque.mvalterar")), 1);
    d->setAskBeforeDiscarding(false);
    d->reject();
}

TEST_F(MovementsTest, BalanceLineShowsOnlyTheAnswerForTheCurrentChoice)
{
    MovementDialog *d = openNew();
    ASSERT_NE(d, nullptr);
    // The balance is asked only once both a product and a location are chosen; edited is emitted
    // after setValue, as a user's pick would do.
    d->chooseProduct(7, QStringLiteral("Café"));
    EXPECT_EQ(h.count(QStringLiteral("estoque.saldo")), 0) << "no location yet";
    d->locationSelect()->setValue(2);
    Q_EMIT d->locationSelect()->edited(2);
    const int first = h.indexOf(QStringLiteral("estoque.saldo"));
    ASSERT_GE(first, 0);
    EXPECT_EQ(h.params(first), (QJsonObject{{"codprd", 7}, {"codlcstq", 2}}));
    // Another location before the answer: the first answer is dropped.
    d->locationSelect()->setValue(3);
    Q_EMIT d->locationSelect()->edited(3);
    const int second = h.indexOf(QStringLiteral("estoque.saldo"));
    // The answer to the first request arrives after the location has changed, so it is ignored and
    // the line stays hidden despite its 99.
    h.ok(first, {{"saldo", 99}});
    EXPECT_FALSE(d->balanceLabel()->isVisibleTo(d));
    // Only the answer for location 3 is shown, and a zero balance takes the danger tone, as
    // format::balanceTone(0) gives.
    h.ok(second, {{"saldo", 0}});
    EXPECT_TRUE(d->balanceLabel()->isVisibleTo(d));
    EXPECT_EQ(d->balanceLabel()->text(), QStringLiteral("Saldo atual neste local: 0"));
    EXPECT_EQ(d->balanceLabel()->property("tone").toString(), QStringLiteral("danger"));
    // A new product hides it at once; a refusal leaves it hidden.
    d->chooseProduct(8, QStringLiteral("Chá"));
    EXPECT_FALSE(d->balanceLabel()->isVisibleTo(d));
    h.refuse(h.indexOf(QStringLiteral("estoque.saldo")), QStringLiteral("Produto 8 não encontrado"));
    EXPECT_FALSE(d->balanceLabel()->isVisibleTo(d));
    d->clearProduct();
    EXPECT_EQ(d->product(), 0);

    // The picker asks with limite 10 from one character and picks.
    QTest::keyClicks(d->picker()->edit(), QStringLiteral("c"));
    // spinFor gives the event loop time for the picker's zero-delay timer to fire, after which a
    // single character sends busca with limite 10.
    spinFor(20);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")), (QJsonObject{{"busca", "c"}, {"limite", 10}}));
    h.okLast(QStringLiteral("produto.listar"),
             {{"items", QJsonArray{QJsonObject{{"cod", 5}, {"nome", "Café"}, {"codbrras", "789"}}}}});
    // Each match is shown as its name and barcode joined by a middle dot.
    EXPECT_EQ(d->picker()->matches()->index(0).data().toString(), QStringLiteral("Café · 789"));
    d->picker()->pick(0);
    EXPECT_EQ(d->product(), 5);
    // Picking product 5 while location 3 is still chosen asks for its balance right away.
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.saldo")), (QJsonObject{{"codprd", 5}, {"codlcstq", 3}}));
    d->setAskBeforeDiscarding(false);
    d->reject();
}

} // namespace
