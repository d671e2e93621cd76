// "Itens Críticos" and "Consulta Rápida" against a scripted session: the
// critical list's request, its sort by name, its filter tabs with counts,
// its empty texts and a failed load shown as an error; the lookup's search
// from two characters, the three commands of a pick, the card's lines, and
// a new pick that clears the last one and never shows its late answers.

#include "tests/support/listfixture.h"
#include "ui/inventory/criticalitemsview.h"
#include "ui/inventory/quicklookupview.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/jsonlistmodel.h"
#include "ui/shell/widgets/searchpicker.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::inventory::CriticalItemsView;
using orvala::inventory::QuickLookupView;

namespace {

// Command name of the critical list; calls are counted, read and answered by this exact name, so
// every check on the list's request goes through this constant.
const QString kCriticos = QStringLiteral("estoque.dashboard_criticos");

// Builds one critical row with the fields the list reads; estmin is fixed at 5, so only code,
// name, status and balance differ between rows.
QJsonObject item(int cod, const QString &nome, const char *status, double saldo)
{
    return {{QStringLiteral("codprd"), cod},
            {QStringLiteral("nome"), nome},
            {QStringLiteral("status"), status},
            {QStringLiteral("saldo_atual"), saldo},
            {QStringLiteral("estmin"), 5}};
}

// Calls the static sort on a raw array, so no view is needed. Letters compare first without case
// or accent, so "a" and "Á" tie and the plain lowercase form comes first; "abacate" and "Ação"
// follow as longer words ("b" < "c"), and "b" comes last. A plain code-point sort would put "Á"
// after "b".
TEST(CriticalItemsSort, ByNameThePtBrWay)
{
    const QJsonArray rows{item(1, QStringLiteral("b"), "zerado", 0), item(2, QStringLiteral("Á"), "zerado", 0),
                          item(3, QStringLiteral("a"), "zerado", 0), item(4, QStringLiteral("Ação"), "zerado", 0),
                          item(5, QStringLiteral("abacate"), "zerado", 0)};
    QStringList names;
    for (const QJsonValue &v : CriticalItemsView::sortedByName(rows))
        names << v.toObject().value(u"nome").toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("Á"), QStringLiteral("abacate"),
                                  QStringLiteral("Ação"), QStringLiteral("b")}));
}

// Critical-list fixture. The view is built only when a test calls start(), and the request it
// sends on opening is what each test then answers.
class CriticalItemsTest : public ListFixture
{
protected:
    // Settles after show so the opening request has gone out before a test counts calls.
    // watchModels is given the view only once it is shown and settled.
    void start()
    {
        view = std::make_unique<CriticalItemsView>(h.catalogue);
        view->resize(1000, 700);
        view->show();
        settle();
        watchModels(view.get());
    }
    // Finds the empty-state label by its object name inside the paged list, not in the view.
    QString emptyText() const { return find<QLabel>(view->list(), "listEmpty")->text(); }
    std::unique_ptr<CriticalItemsView> view;
};

TEST_F(CriticalItemsTest, FiltersTheRowsReceivedAndCountsThem)
{
    start();
    ASSERT_EQ(h.count(kCriticos), 1);
    EXPECT_EQ(h.lastParams(kCriticos),
              (QJsonObject{{QStringLiteral("tipo"), QStringLiteral("todos")}, {QStringLiteral("limit"), 500}}));
    // Rows arrive as b, Á, a and are shown as a, Á, b, the order the sort test above checks.
    h.okLast(kCriticos, {{QStringLiteral("criticos"), QJsonArray{item(1, QStringLiteral("b"), "zerado", 0),
                                                                 item(2, QStringLiteral("Á"), "critico", 2),
                                                                 item(3, QStringLiteral("a"), "critico", 1)}}});
    PagedList *list = view->list();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(cell(list, 0, QStringLiteral("nome")), QStringLiteral("a"));
    EXPECT_EQ(cell(list, 2, QStringLiteral("nome")), QStringLiteral("b"));
    // A row without categoria shows a dash, and the raw status zerado is shown as the label
    // "Zerado".
    EXPECT_EQ(cell(list, 0, QStringLiteral("categoria")), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 2, QStringLiteral("status")), QStringLiteral("Zerado"));
    // The summary counts every row received, whatever the current tab.
    EXPECT_EQ(find<QLabel>(list, "listSummary")->text(), QStringLiteral("3 produto(s) com estoque abaixo do mínimo"));
    const char *labels[][2] = {
        {"todos", "Todos (3)"}, {"zerado", "Zerado (1)"}, {"negativo", "Negativo (0)"}, {"critico", "Abaixo mín. (2)"}};
    for (const auto &l : labels)
        EXPECT_EQ(list->tabLabel(QLatin1String(l[0])), QString::fromUtf8(l[1]));

    // The critico tab keeps its 2 rows. The negativo tab keeps none, and that shows the filter's
    // own empty text, not the text for no critical items at all.
    list->setCurrentTab(QStringLiteral("critico"));
    settle();
    EXPECT_EQ(list->model()->rowCount(), 2);
    list->setCurrentTab(QStringLiteral("negativo"));
    settle();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(emptyText(), QStringLiteral("Nenhum item neste filtro"));
    EXPECT_EQ(h.count(kCriticos), 1); // the filters ask nothing

    // The refresh button asks again; the filter stays.
    find<QPushButton>(list, "listRefresh")->click();
    settle();
    EXPECT_EQ(h.count(kCriticos), 2);
    // After an empty answer the label reads "Nenhum item crítico encontrado" even under the
    // negativo tab. Which empty text shows depends on whether any rows were received, and the tab
    // chosen before the refresh is kept.
    h.okLast(kCriticos, {{QStringLiteral("criticos"), QJsonArray()}});
    EXPECT_EQ(emptyText(), QStringLiteral("Nenhum item crítico encontrado"));
    EXPECT_EQ(list->currentTab(), QStringLiteral("negativo"));
}

// A failed first load shows the failure text and keeps the empty label hidden, so "nothing
// critical" is never shown when nothing was loaded.
TEST_F(CriticalItemsTest, AFailedLoadShowsTheErrorNeverNoCriticalItems)
{
    start();
    // The failure is given to the index of the only critical request sent so far; kFailure is the
    // text this failure is expected to show.
    h.fail(h.indexOf(kCriticos));
    PagedList *list = view->list();
    EXPECT_EQ(list->errorText(), kFailure);
    EXPECT_FALSE(find<QLabel>(list, "listEmpty")->isVisibleTo(list));

    // Rows received, then a refusal: the rows stay under the message.
    find<QPushButton>(list, "listRefresh")->click();
    settle();
    // One row is loaded, so the second refresh below has data to keep when it is refused.
    h.okLast(kCriticos, {{QStringLiteral("criticos"), QJsonArray{item(1, QStringLiteral("x"), "zerado", 0)}}});
    find<QPushButton>(list, "listRefresh")->click();
    settle();
    // A refusal with an empty message shows the fallback "Erro", and the row from the previous
    // load stays in the model under it.
    h.refuse(h.indexOf(kCriticos), QString());
    EXPECT_EQ(list->errorText(), QStringLiteral("Erro"));
    EXPECT_EQ(list->model()->rowCount(), 1);
}

// Lookup fixture. The constructor sets the picker's debounce to 0, so a search goes out as soon as
// events settle. The destructor sets it back to -1, so the zero delay is not left in place for
// other fixtures.
class QuickLookupTest : public ListFixture
{
protected:
    QuickLookupTest() { SearchPicker::setDebounceForTesting(0); }
    ~QuickLookupTest() override { SearchPicker::setDebounceForTesting(-1); }
    void start()
    {
        view = std::make_unique<QuickLookupView>(h.catalogue);
        view->resize(1000, 700);
        view->show();
        settle();
        watchModels(view.get());
    }
    // Clears the field first so each call types the whole text anew. keyClicks sends key events,
    // so the picker reacts as it would to a user typing.
    void type(const QString &text)
    {
        QLineEdit *edit = view->picker()->edit();
        edit->clear();
        QTest::keyClicks(edit, text);
        settle();
    }
    // Offers one match and picks it.
    void pickProduct(int cod, const QString &nome)
    {
        // Types three characters, which passes the two-character minimum. It then answers that
        // search with a single product and picks row 0, which sends the pick's three requests.
        type(nome.left(3));
        h.okLast(QStringLiteral("produto.listar"),
                 {{QStringLiteral("items"),
                   QJsonArray{QJsonObject{{QStringLiteral("cod"), cod}, {QStringLiteral("nome"), nome}}}}});
        view->picker()->pick(0);
        settle();
    }
    // Answers the latest call of each of the pick's three commands. The balance row has an empty
    // location name, 10 in and 7.5 out. The movement row has 0 entered and 2 out.
    void answerPick(int cod, const QJsonObject &produto, double total)
    {
        h.okLast(QStringLiteral("produto.obter"), {{QStringLiteral("produto"), produto}});
        h.okLast(QStringLiteral("estoque.saldo"),
                 {{QStringLiteral("saldo_total"), total},
                  {QStringLiteral("por_local"), QJsonArray{QJsonObject{{QStringLiteral("codlcstq"), 3},
                                                                       {QStringLiteral("locnome"), QString()},
                                                                       {QStringLiteral("total_entrada"), 10},
                                                                       {QStringLiteral("total_saida"), 7.5},
                                                                       {QStringLiteral("saldo"), total}}}}});
        h.okLast(QStringLiteral("estoque.mvlistar"),
                 {{QStringLiteral("items"),
                   QJsonArray{QJsonObject{{QStringLiteral("cod"), cod * 10},
                                          {QStringLiteral("dtacad"), QStringLiteral("2024-03-05T10:00:00")},
                                          {QStringLiteral("qtdent"), 0},
                                          {QStringLiteral("qtdesda"), 2}}}}});
    }
    std::unique_ptr<QuickLookupView> view;
};

// One character keeps the hint and sends nothing. Two characters send produto.listar with busca
// and limite 10.
TEST_F(QuickLookupTest, SearchesFromTwoCharactersAndShowsThePick)
{
    start();
    EXPECT_TRUE(view->hintShown());
    type(QStringLiteral("a"));
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 0);
    EXPECT_TRUE(view->hintShown());
    type(QStringLiteral("ar"));
    ASSERT_EQ(h.count(QStringLiteral("produto.listar")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")),
              (QJsonObject{{QStringLiteral("busca"), QStringLiteral("ar")}, {QStringLiteral("limite"), 10}}));

    // The name holds tag-like text, and the field and card are expected to show it exactly as
    // written.
    pickProduct(7, QStringLiteral("Arroz <b>5kg</b>"));
    EXPECT_EQ(view->picker()->edit()->text(), QStringLiteral("Arroz <b>5kg</b>"));
    // "ar" sent one search and pickProduct's "Arr" sent the second. Writing the picked name into
    // the field must not send a third.
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 2); // setting the name asks nothing more
    // The view stays loading from the pick until the answers below arrive.
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.obter")), (QJsonObject{{QStringLiteral("cod"), 7}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.saldo")),
              (QJsonObject{{QStringLiteral("codprd"), 7}, {QStringLiteral("codlcstq"), 0}}));
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.mvlistar")),
              (QJsonObject{{QStringLiteral("codprd"), 7}, {QStringLiteral("limite"), 10}}));

    // A cost of 0 still gives the line "Custo: R$ 0,00", so zero is not treated as missing. The
    // total -2.5 is shown as "-2,5".
    answerPick(7,
               {{QStringLiteral("cod"), 7},
                {QStringLiteral("nome"), QStringLiteral("Arroz <b>5kg</b>")},
                {QStringLiteral("categoria"), QStringLiteral("Mercearia")},
                {QStringLiteral("vlrcusto"), 0}},
               -2.5);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->cardLines(),
              (QStringList{QStringLiteral("Arroz <b>5kg</b>"), QStringLiteral("#7"),
                           QStringLiteral("Categoria: Mercearia"), QStringLiteral("Custo: R$ 0,00")}));
    EXPECT_EQ(view->totalText(), QStringLiteral("-2,5"));
    // The empty location name falls back to "Local" followed by codlcstq, here 3.
    EXPECT_EQ(cell(view->balanceModel(), 0, QStringLiteral("locnome")), QStringLiteral("Local 3"));
    EXPECT_EQ(cell(view->balanceModel(), 0, QStringLiteral("total_saida")), QStringLiteral("7,5"));
    EXPECT_EQ(cell(view->movementModel(), 0, QStringLiteral("dtacad")), QStringLiteral("05/03/2024"));
    // With qtdent 0 and qtdesda 2, the entry column shows "-2", so an exit is shown as a negative
    // quantity there. The ISO timestamp above is shown as day/month/year without the time.
    EXPECT_EQ(cell(view->movementModel(), 0, QStringLiteral("qtdent")), QStringLiteral("-2"));
    // Movement rows carry no locnome, so the column shows a dash.
    EXPECT_EQ(cell(view->movementModel(), 0, QStringLiteral("locnome")), QStringLiteral("—"));

    // The clear button empties everything.
    view->picker()->edit()->clear();
    // Once the field is cleared, both tables are empty, the card is hidden and the hint is back.
    settle();
    EXPECT_EQ(view->balanceModel()->rowCount(), 0);
    EXPECT_EQ(view->movementModel()->rowCount(), 0);
    EXPECT_FALSE(view->cardPanel()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->hintShown());
}

// Each new pick clears what the last pick showed as soon as it starts. An answer to an earlier
// pick's request must never reach the card.
TEST_F(QuickLookupTest, ANewPickClearsTheLastAndDropsItsLateAnswers)
{
    start();
    pickProduct(1, QStringLiteral("Primeiro"));
    answerPick(1, {{QStringLiteral("cod"), 1}, {QStringLiteral("nome"), QStringLiteral("Primeiro")}}, 5);
    // ASSERT so the clearing checks below start from a filled balance table.
    ASSERT_EQ(view->balanceModel()->rowCount(), 1);

    // Second pick: the first's card and tables go at once; the first pick's
    // answers to a third request never show.
    pickProduct(2, QStringLiteral("Segundo"));
    // The tables and total are already empty before any answer to the second pick arrives.
    EXPECT_EQ(view->balanceModel()->rowCount(), 0);
    EXPECT_EQ(view->movementModel()->rowCount(), 0);
    EXPECT_EQ(view->totalText(), QString());
    // Takes the index of a produto.obter call before the third pick. It is answered only after the
    // third pick is made, and the card must still end up with the third product.
    const int firstObter = h.indexOf(QStringLiteral("produto.obter"));
    pickProduct(3, QStringLiteral("Terceiro"));
    h.ok(firstObter, {{QStringLiteral("produto"),
                       QJsonObject{{QStringLiteral("cod"), 2}, {QStringLiteral("nome"), QStringLiteral("Segundo")}}}});
    // The card's first line is the third product's name, so the earlier answer given at firstObter
    // was dropped.
    answerPick(3, {{QStringLiteral("cod"), 3}, {QStringLiteral("nome"), QStringLiteral("Terceiro")}}, 1);
    EXPECT_EQ(view->cardLines().value(0), QStringLiteral("Terceiro"));

    // A failed call: the loading ends, nothing of the pick is shown, the
    // message is.
    pickProduct(4, QStringLiteral("Quarto"));
    // produto.obter succeeds, but estoque.saldo fails. The card stays empty even though the
    // product is known, so nothing of a pick shows unless all three requests succeed.
    h.okLast(QStringLiteral("produto.obter"),
             {{QStringLiteral("produto"),
               QJsonObject{{QStringLiteral("cod"), 4}, {QStringLiteral("nome"), QStringLiteral("Quarto")}}}});
    h.fail(h.indexOf(QStringLiteral("estoque.saldo")));
    h.okLast(QStringLiteral("estoque.mvlistar"), {{QStringLiteral("items"), QJsonArray()}});
    // Loading ends once the last of the three calls returns, whether or not one of them failed,
    // and the failure text is shown.
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->cardLines().value(0), QString());
    EXPECT_EQ(view->errorText(), kFailure);
}

} // namespace
