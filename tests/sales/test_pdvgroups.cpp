/*
 * Tests the screen that lists point-of-sale groups and switches their "pdvfood" flag. The whole
 * list is loaded once, on first show, and counted on three stat cards; the text filter narrows
 * rows on screen without sending anything. Each switch runs per group, so several can be in
 * flight, and changes its row and the counts in place, with a toast for each result. A failed load
 * keeps the rows and cards, shows the reason in both a toast and the list error, and names a
 * migration when a column is missing.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/pdvgroupsview.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/toasthost.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::PdvGroupsView;

namespace {

const QString kList = QStringLiteral("pdv.listarGruposAdmin");
const QString kSwitch = QStringLiteral("pdv.ativarGrupo");

// "pdvfood" is the flag the cards count as visible or hidden.
QJsonObject group(int cod, const QString &name, bool visible, int products)
{
    return QJsonObject{{"cod", cod}, {"nome", name}, {"pdvfood", visible}, {"total_produtos", products}};
}

class PdvGroupsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // The toast host and the view are children of the window, so they are deleted with it when
        // the fixture ends.
        toasts = new ToastHost(&window);
        view = new PdvGroupsView(h.catalogue, toasts, &window);
        view->resize(1000, 800);
        watchModels(view);
        window.resize(1000, 800);
        window.show(); // loads on first show; toasts count only while shown
        settle();
    }
    // Answers the newest list request with four groups: three visible and one hidden, two of them
    // with no products.
    void answerGroups()
    {
        h.okLast(kList, QJsonObject{{"grupos", QJsonArray{group(1, QStringLiteral("Bebidas"), true, 57),
                                                          group(2, QStringLiteral("Açougue"), true, 0),
                                                          group(3, QStringLiteral("Sazonais"), false, 0),
                                                          group(4, QStringLiteral("Padaria"), true, 31)}}});
    }
    QString card(const char *name) const { return find<StatCard>(view, name)->value(); }
    QString cell(int row, const QString &field) const { return ListFixture::cell(view->list(), row, field); }
    // Counts the rows left after filtering, not the whole list.
    int rows() const { return view->list()->model()->rowsHeld(); }

    QWidget window;
    ToastHost *toasts = nullptr;
    PdvGroupsView *view = nullptr;
};

} // namespace

TEST_F(PdvGroupsTest, CountsTheWholeListAndFiltersOnScreenOnly)
{
    ASSERT_EQ(h.count(kList), 1);
    // The list request carries no parameters.
    EXPECT_EQ(h.lastParams(kList), QJsonObject());
    answerGroups();
    EXPECT_EQ(card("pdvGroupsTotal"), QStringLiteral("4"));
    EXPECT_EQ(card("pdvGroupsVisible"), QStringLiteral("3"));
    EXPECT_EQ(card("pdvGroupsHidden"), QStringLiteral("1"));
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(cell(0, QStringLiteral("total_produtos")), QStringLiteral("57"));
    EXPECT_EQ(cell(1, QStringLiteral("total_produtos")), QStringLiteral("0 (sem produtos)"));

    auto *filter = find<QLineEdit>(view, "pdvGroupsFilter");
    // The filter ignores case and matches accented text, and the cards keep counting all four
    // groups.
    filter->setText(QStringLiteral("BEB"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, QStringLiteral("nome")), QStringLiteral("Bebidas"));
    EXPECT_EQ(card("pdvGroupsTotal"), QStringLiteral("4")); // counts stay on the whole list
    filter->setText(QStringLiteral("çou"));
    EXPECT_EQ(cell(0, QStringLiteral("nome")), QStringLiteral("Açougue"));
    filter->setText(QStringLiteral("xyz"));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(label(view->list(), "listEmpty"), QStringLiteral("Nenhum grupo encontrado para \"xyz\""));
    EXPECT_EQ(h.count(kList), 1); // the filter sends nothing
}

// Two switches in flight, each with its own busy row; the flag after success
// is the one sent; a refusal and a failed call leave the row as it was.
TEST_F(PdvGroupsTest, SwitchesRunPerRowAndChangeTheRowInPlace)
{
    answerGroups();
    // The argument is the group's code, as the "codgrupo" sent shows. The flag sent is the
    // opposite of the row's current one.
    view->toggle(1);
    view->toggle(3);
    view->toggle(1); // already running: nothing more is sent
    ASSERT_EQ(h.count(kSwitch), 2);
    EXPECT_TRUE(view->isSwitching(1));
    EXPECT_TRUE(view->isSwitching(3));
    const int hideBebidas = h.indexOf(kSwitch, 0);
    const int showSazonais = h.indexOf(kSwitch, 1);
    EXPECT_EQ(h.params(hideBebidas), (QJsonObject{{"codgrupo", 1}, {"pdvfood", false}}));
    EXPECT_EQ(h.params(showSazonais), (QJsonObject{{"codgrupo", 3}, {"pdvfood", true}}));

    // Success flips the Sazonais row and recounts the cards to 4 visible and 0 hidden without
    // reloading the list.
    h.ok(showSazonais, QJsonObject{{"cod", 3}, {"pdvfood", true}});
    EXPECT_FALSE(view->isSwitching(3));
    EXPECT_TRUE(view->isSwitching(1));
    EXPECT_EQ(cell(2, QStringLiteral("pdvfood")), QStringLiteral("✓ Visível no PDV"));
    EXPECT_EQ(card("pdvGroupsVisible"), QStringLiteral("4"));
    EXPECT_EQ(card("pdvGroupsHidden"), QStringLiteral("0"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("\"Sazonais\" ativado no PDV"));
    EXPECT_EQ(h.count(kList), 1); // no reload

    // A refusal clears the busy state, toasts the server's message and leaves the row's flag as it
    // was.
    h.refuse(hideBebidas, QStringLiteral("Grupo não encontrado"));
    EXPECT_FALSE(view->isSwitching(1));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Grupo não encontrado"));
    EXPECT_EQ(cell(0, QStringLiteral("pdvfood")), QStringLiteral("✓ Visível no PDV"));

    view->toggle(1);
    h.fail(h.indexOf(kSwitch));
    EXPECT_EQ(toasts->texts().last(), kFailure);
    EXPECT_EQ(card("pdvGroupsVisible"), QStringLiteral("4"));

    view->toggle(1);
    h.refuse(h.indexOf(kSwitch), QString());
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Erro ao atualizar grupo"));

    view->toggle(1);
    // An answer with no body still flips the row, because the flag applied is the one that was
    // sent.
    h.ok(h.indexOf(kSwitch));
    EXPECT_EQ(cell(0, QStringLiteral("pdvfood")), QStringLiteral("✕ Oculto no PDV"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("\"Bebidas\" desativado no PDV"));
}

// The row's own button: a drawn text button that runs the switch.
TEST_F(PdvGroupsTest, TheRowButtonSwitchesItsGroup)
{
    answerGroups();
    QTableView *table = view->list()->table();
    // The row buttons are in the last column.
    const int actions = static_cast<int>(view->list()->model()->columns().size()) - 1;
    const QModelIndex index = view->list()->model()->index(2, actions);
    auto *delegate = qobject_cast<ListDelegate *>(table->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The delegate works out the button rectangles from the cell rectangle and the row. The hidden
    // Sazonais row gets one button, wide enough for its "Ativar" text beside the icon.
    const QList<QRect> rects = delegate->actionRects(
        table->visualRect(index), index.data(JsonTableModel::RowObjectRole).toJsonObject(), table->fontMetrics());
    ASSERT_EQ(rects.size(), 1);
    EXPECT_GT(rects.first().width(), ListDelegate::kIconSize); // "Ativar" beside the icon
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rects.first().center());
    ASSERT_EQ(h.count(kSwitch), 1);
    EXPECT_EQ(h.lastParams(kSwitch), (QJsonObject{{"codgrupo", 3}, {"pdvfood", true}}));
}

TEST_F(PdvGroupsTest, AFailedLoadSaysWhyKeepsTheRowsAndNamesTheMigration)
{
    answerGroups();
    // Each kind of failed load must put the same text in the toast and in the list error. The
    // missing-column failure is turned into an instruction to run the migration.
    const struct
    {
        const char *name;
        std::function<void(int)> reply;
        QString said;
    } cases[] = {
        {"refused", [&](int i) { h.refuse(i, QStringLiteral("Sem permissão")); }, QStringLiteral("Sem permissão")},
        {"refused without a message", [&](int i) { h.refuse(i, {}); }, QStringLiteral("Erro ao carregar grupos")},
        {"failed", [&](int i) { h.fail(i); }, kFailure},
        {"column missing",
         [&](int i) { h.answer(i, Result<QJsonValue>::failure(QStringLiteral("no such column: c.pdvfood"))); },
         QStringLiteral("Execute a migration add_ctaprd_pdvfood.sql no banco de dados antes de usar esta tela.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view->reload();
        c.reply(h.indexOf(kList));
        EXPECT_EQ(toasts->texts().last(), c.said);
        EXPECT_EQ(label(view->list(), "listError"), c.said);
        // The groups on screen and their counts come from the earlier answer and are kept through
        // every kind of failure.
        EXPECT_EQ(rows(), 4); // the groups on screen stay
        EXPECT_EQ(card("pdvGroupsTotal"), QStringLiteral("4"));
    }
}
