/*
 * Drives the price-tables list view through the fixture's command harness. Each test lets the view
 * send its calls, answers them with canned JSON through h, and checks the parameters sent, the
 * cells shown and the status labels. The fixture builds the view inside a shown window and settles
 * events before any test body runs, so the first list call is already waiting. Clicking a row
 * opens a rules panel as the list's detail, which sends its own rules call that the tests answer
 * separately. Clicking the same row again, or another row, closes that panel.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/pricerulespanel.h"
#include "ui/sales/pricetablesview.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QFont>
#include <QIcon>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::PriceRulesPanel;
using orvala::sales::PriceTablesView;

namespace {

// The two command names the view sends: the first loads the tables and the second loads the rules
// of one table. Counts and parameters are checked per name.
const QString kList = QStringLiteral("tbprc.listar");
const QString kRules = QStringLiteral("tbprc.formulas");

// Builds one table row in the shape the list call answers with. The defaults give no maximum
// discount, no products and no weight flag, so a test sets only the fields it checks.
QJsonObject table(int cod, const QString &name, double updvlr, const QString &tipvlr, const QJsonValue &tipfnc,
                  double dscmax = 0, int products = 0, bool weight = false)
{
    return QJsonObject{{"cod", cod},       {"nome", name},     {"updvlr", updvlr},   {"tipvlr", tipvlr},
                       {"tipfnc", tipfnc}, {"dscmax", dscmax}, {"calcpeso", weight}, {"qtd_produtos", products}};
}

// SetUp runs before each test, so every test starts with exactly one list call sent and not yet
// answered.
class PriceTablesTest : public ListFixture
{
protected:
    void SetUp() override
    {
        view = new PriceTablesView(h.catalogue, &window);
        window.resize(1100, 800);
        view->resize(1100, 800);
        window.show();
        // Events are processed before the models are watched, so the initial show and first load
        // have already happened when watching starts.
        settle();
        watchModels(view);
    }
    PagedList *list() const { return view->list(); }
    QString cell(int row, const QString &field) const { return ListFixture::cell(list(), row, field); }
    QLineEdit *search() const { return find<QLineEdit>(view, "listSearch"); }
    // Answers the latest list call with the rows wrapped under "items", the key the view reads.
    void answerTables(const QJsonArray &rows) { h.okLast(kList, QJsonObject{{"items", rows}}); }
    // Returns the list's detail cast to a rules panel. The result is null when the click closed
    // the detail.
    PriceRulesPanel *openRules(int viewRow)
    {
        // Emits the clicked signal directly for an index of the list's model. The row is a view
        // row, so an open detail shifts every row below it down by one.
        find<QTableView>(view, "listTable")->clicked(list()->model()->index(viewRow, 0));
        settle();
        return qobject_cast<PriceRulesPanel *>(list()->detail());
    }

    // The window is the view's Qt parent and deletes the view with the fixture. The raw view
    // pointer is never deleted on its own.
    QWidget window;
    PriceTablesView *view = nullptr;
};

} // namespace

// Only Enter, the refresh button and clearing the field send a list call. The typed term "  atac "
// is sent trimmed as "atac", refresh repeats the last term, and a blank term sends {} rather than
// an empty "busca".
TEST_F(PriceTablesTest, SearchesOnlyOnEnterRefreshAndClearWithBlanksAsAnEmptyObject)
{
    // The call sent on show carries no parameters. The model shows five placeholder rows, and the
    // summary stays empty until the call is answered.
    ASSERT_EQ(h.count(kList), 1);
    EXPECT_EQ(h.lastParams(kList), QJsonObject());
    EXPECT_EQ(list()->model()->placeholderRows(), 5);
    EXPECT_EQ(label(view, "listSummary"), QString()) << "no count while loading";
    answerTables({table(1, QStringLiteral("Varejo"), 0, QStringLiteral("C"), 1)});

    QTest::keyClicks(search(), QStringLiteral("  atac "));
    settle();
    EXPECT_EQ(h.count(kList), 1) << "typing alone does not load";
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"busca", "atac"}}));
    answerTables({});
    find<QPushButton>(view, "listRefresh")->click();
    // Three calls so far: the initial load, the Enter search and the refresh.
    EXPECT_EQ(h.count(kList), 3);
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"busca", "atac"}}));
    answerTables({});

    search()->setText(QStringLiteral("   "));
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(h.lastParams(kList), QJsonObject()) << "blanks send an empty object";
    answerTables({});
    // Clearing the text reloads without Enter, which is the fifth call, and it carries no search
    // term.
    search()->clear(); // the clear button
    EXPECT_EQ(h.count(kList), 5);
    EXPECT_EQ(h.lastParams(kList), QJsonObject());
}

// Direction "C" gives an up arrow and the success tone; any other direction gives a down arrow and
// the danger tone. Kind 1 formats as a percentage and kind 2 as money. Adjustments of 0 and -2
// both show a dash and the neutral tone. A zero discount shows a dash, 1234 products show as
// "1.234", and the weight flag shows a check.
TEST_F(PriceTablesTest, ColumnsShowTheAdjustmentByDirectionAndKindAndTheCounts)
{
    answerTables({
        table(1, QStringLiteral("Varejo"), 5, QStringLiteral("C"), 1, 5, 1234, true),
        table(2, QStringLiteral("Atacado"), 5, QStringLiteral("D"), 2, 0, 0),
        table(3, QStringLiteral("Promoção"), 0, QStringLiteral("C"), 1),
        table(4, QStringLiteral("Outra"), -2, QStringLiteral("D"), 1),
        table(5, QStringLiteral("<b>Texto</b>"), 7.5, QStringLiteral("X"), QStringLiteral("1")),
    });
    // The summary counts the rows of the answer.
    EXPECT_EQ(label(view, "listSummary"), QStringLiteral("5 tabela(s)"));
    const struct
    {
        int row;
        QString adjustment;
        Tone tone;
        QString discount;
        QString products;
        QString weight;
    } cases[] = {
        {0, QStringLiteral("↑ 5,00%"), Tone::Success, QStringLiteral("5,00%"), QStringLiteral("1.234"),
         QStringLiteral("✓")},
        {1, QStringLiteral("↓ R$ 5,00"), Tone::Danger, QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("—")},
        {2, QStringLiteral("—"), Tone::Neutral, QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("—")},
        {3, QStringLiteral("—"), Tone::Neutral, QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("—")},
        // Any direction but "C" is a decrease; the kind as text "1" is still a percentage.
        {4, QStringLiteral("↓ 7,50%"), Tone::Danger, QStringLiteral("—"), QStringLiteral("0"), QStringLiteral("—")},
    };
    // The tone is read from the model's tone role at the adjustment column. An invalid variant is
    // taken as neutral, so rows that carry no tone still match Tone::Neutral.
    const int adjustment = column(list()->model(), QStringLiteral("updvlr"));
    for (const auto &c : cases) {
        EXPECT_EQ(cell(c.row, QStringLiteral("updvlr")), c.adjustment) << c.row;
        const QVariant tone =
            list()->model()->data(list()->model()->index(c.row, adjustment), JsonTableModel::ToneRole);
        EXPECT_EQ(tone.isValid() ? tone.toInt() : int(Tone::Neutral), int(c.tone)) << c.row;
        EXPECT_EQ(cell(c.row, QStringLiteral("dscmax")), c.discount) << c.row;
        EXPECT_EQ(cell(c.row, QStringLiteral("qtd_produtos")), c.products) << c.row;
        EXPECT_EQ(cell(c.row, QStringLiteral("calcpeso")), c.weight) << c.row;
    }
    // The display text keeps the markup characters exactly as they were given.
    EXPECT_EQ(cell(4, QStringLiteral("nome")), QStringLiteral("<b>Texto</b>"));
    const int products = column(list()->model(), QStringLiteral("qtd_produtos"));
    // Row 0 has products, so its products cell carries a non-null icon in the decoration role.
    EXPECT_FALSE(list()->model()->data(list()->model()->index(0, products), Qt::DecorationRole).value<QIcon>().isNull())
        << "the package mark";

    // A search with no results switches the summary and the empty-state label to their none-found
    // texts.
    search()->setText(QStringLiteral("zzz"));
    QTest::keyClick(search(), Qt::Key_Return);
    answerTables({});
    EXPECT_EQ(label(view, "listSummary"), QStringLiteral("Nenhuma tabela"));
    EXPECT_TRUE(shown(view, "listEmpty"));
    EXPECT_EQ(label(view, "listEmpty"), QStringLiteral("Nenhuma tabela de preço encontrada"));
}

// One table is loaded first, so each failure hits a list that already has a row. The error label
// shows the refusal's message, "Erro ao carregar" when the refusal has no message, or kFailure
// when the call fails. In every case the row stays and the empty state stays hidden.
TEST_F(PriceTablesTest, AFailedLoadShowsTheErrorAndKeepsTheTables)
{
    answerTables({table(1, QStringLiteral("Varejo"), 0, QStringLiteral("C"), 1)});
    const struct
    {
        bool refused;
        QString message;
        QString shown;
    } cases[] = {
        {true, QStringLiteral("Sem permissão"), QStringLiteral("Sem permissão")},
        {true, QString(), QStringLiteral("Erro ao carregar")},
        {false, QString(), kFailure},
    };
    for (const auto &c : cases) {
        find<QPushButton>(view, "listRefresh")->click();
        if (c.refused)
            h.refuse(h.indexOf(kList), c.message);
        else
            h.fail(h.indexOf(kList));
        EXPECT_EQ(label(view, "listError"), c.shown);
        EXPECT_TRUE(shown(view, "listError"));
        EXPECT_EQ(cell(0, QStringLiteral("nome")), QStringLiteral("Varejo"));
        EXPECT_FALSE(shown(view, "listEmpty"));
    }
}

TEST_F(PriceTablesTest, ARowOpensItsRulesAndAnotherRowClosesIt)
{
    answerTables({table(7, QStringLiteral("Varejo"), 0, QStringLiteral("C"), 1),
                  table(8, QStringLiteral("Atacado"), 0, QStringLiteral("C"), 1)});
    // The chevron is taken to be the last model column. It reads ▸ while a row is closed and ▾
    // while its rules are open.
    const int chevron = static_cast<int>(list()->model()->columns().size()) - 1;
    EXPECT_EQ(list()->model()->data(list()->model()->index(0, chevron)).toString(), QStringLiteral("▸"));
    PriceRulesPanel *panel = openRules(0);
    ASSERT_NE(panel, nullptr);
    // Opening row 0 sends the rules call with that table's cod, 7. The panel shows its loading
    // text until the call is answered.
    EXPECT_EQ(h.lastParams(kRules), (QJsonObject{{"cod", 7}}));
    EXPECT_EQ(panel->statusText(), QStringLiteral("Carregando regras..."));
    EXPECT_EQ(list()->model()->data(list()->model()->index(0, chevron)).toString(), QStringLiteral("▾"));
    // Three rules: the first has full names, the second has empty form and term names, and the
    // third has neither field and gives its kind as the number 1 instead of the text "1".
    h.okLast(kRules, QJsonObject{{"formulas", QJsonArray{QJsonObject{{"id", 1},
                                                                     {"nomefrm", "Cartão de crédito"},
                                                                     {"nomeprz", "30/60/90"},
                                                                     {"tipvlr", "Acréscimo"},
                                                                     {"tipvlr_cod", "C"},
                                                                     {"tipfnc_cod", "1"},
                                                                     {"updvlr", 3.5},
                                                                     {"dscmax", 2},
                                                                     {"calcesp", false}},
                                                         QJsonObject{{"id", 2},
                                                                     {"nomefrm", ""},
                                                                     {"nomeprz", ""},
                                                                     {"tipvlr", "Desconto"},
                                                                     {"tipvlr_cod", "D"},
                                                                     {"tipfnc_cod", "2"},
                                                                     {"updvlr", 1.5},
                                                                     {"dscmax", 0},
                                                                     {"calcesp", true}},
                                                         QJsonObject{{"id", 3},
                                                                     {"tipvlr", "Acréscimo"},
                                                                     {"tipvlr_cod", "C"},
                                                                     {"tipfnc_cod", 1},
                                                                     {"updvlr", 4}}}}});
    EXPECT_EQ(panel->statusText(), QString());
    JsonTableModel *rules = panel->rules();
    // Each row reads: form, term, direction arrow with label, value formatted by kind, discount (a
    // dash for zero), and "Sim" or a dash for calcesp. Empty or absent names read "Qualquer", and
    // the numeric kind 1 still formats as a percentage.
    const QStringList expected[] = {
        {"Cartão de crédito", "30/60/90", "↑ Acréscimo", "3,50%", "2,00%", "—"},
        {"Qualquer", "Qualquer", "↓ Desconto", "R$ 1,50", "—", "Sim"},
        {"Qualquer", "Qualquer", "↑ Acréscimo", "4,00%", "—", "—"},
    };
    for (int r = 0; r < 3; ++r) {
        QStringList row;
        for (int c = 0; c < rules->columnCount(); ++c)
            row << rules->data(rules->index(r, c)).toString();
        EXPECT_EQ(row, expected[r]) << r;
    }
    // Only the "Qualquer" placeholder cells are italic; real names are not.
    EXPECT_TRUE(rules->data(rules->index(1, 0), Qt::FontRole).value<QFont>().italic()) << "\"Qualquer\" in italics";
    EXPECT_FALSE(rules->data(rules->index(0, 0), Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(rules->data(rules->index(0, 2), JsonTableModel::ToneRole).toInt(), int(Tone::Success));
    EXPECT_EQ(rules->data(rules->index(1, 2), JsonTableModel::ToneRole).toInt(), int(Tone::Danger));

    // Another table: the first closes, and its late answer is dropped.
    PriceRulesPanel *second = openRules(2); // row 1 is the open detail
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(h.lastParams(kRules), (QJsonObject{{"cod", 8}}));
    EXPECT_EQ(list()->model()->expanded(), 1);
    EXPECT_EQ(list()->model()->data(list()->model()->index(0, chevron)).toString(), QStringLiteral("▸"));
}

// Each case opens row 0 and answers its rules call in one of four ways: empty, refused with a
// message, refused without one, or failed. It then checks the panel's text, that the rules table
// is hidden and that the list error is untouched. Finally it clicks row 0 again, so the next case
// starts from a closed row with a new panel.
TEST_F(PriceTablesTest, RulesLoadingFailuresAndNoRulesShowInTheOpenRow)
{
    answerTables({table(7, QStringLiteral("Varejo"), 0, QStringLiteral("C"), 1)});
    const struct
    {
        int kind; // 0 ok without rules, 1 refused, 2 call failed
        QString message;
        QString shown;
    } cases[] = {
        {0, {}, QStringLiteral("Nenhuma regra de ajuste cadastrada para esta tabela.")},
        {1, QStringLiteral("Tabela de preço não encontrada"), QStringLiteral("Tabela de preço não encontrada")},
        {1, {}, QStringLiteral("Erro ao carregar")},
        {2, {}, kFailure},
    };
    for (const auto &c : cases) {
        PriceRulesPanel *panel = openRules(0);
        ASSERT_NE(panel, nullptr);
        const int at = h.indexOf(kRules);
        if (c.kind == 0)
            h.ok(at, QJsonObject{{"formulas", QJsonArray()}});
        else if (c.kind == 1)
            h.refuse(at, c.message);
        else
            h.fail(at);
        EXPECT_EQ(panel->statusText(), c.shown);
        EXPECT_FALSE(panel->table()->isVisibleTo(panel));
        EXPECT_EQ(label(view, "listError"), QString()) << "the list itself did not fail";
        // Row 0 is still the table row here, because the detail opens below it.
        openRules(0); // clicking again closes it
        EXPECT_EQ(list()->detail(), nullptr);
    }
}
