// The list block's options for ledgers: figures in the heading, the compact
// page bar, the selection's summary and row clicks that tick, the footer's
// tone, a page emptied by an action, and a form whose primary button waits
// for what it needs.

#include "tests/support/listfixture.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QFont>
#include <QJsonArray>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// The harness records each command as service and action joined by a dot, so this key matches what
// the spec's fetch sends.
const QString kCommand = QStringLiteral("coisa.listar");

QJsonArray rows(int first, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"id", first + i}, {"nome", QStringLiteral("coisa %1").arg(first + i)}, {"vlr", 1.5}});
    return out;
}

ListSpec ledgerSpec()
{
    ListSpec o;
    o.title = QStringLiteral("Coisas");
    o.emptyText = QStringLiteral("Nenhuma coisa encontrada");
    o.fetch = [](CommandCatalogue &c, const QJsonObject &p) {
        return c.send(QStringLiteral("coisa"), QStringLiteral("listar"), p);
    };
    o.rowsField = QStringLiteral("itens");
    o.idField = QStringLiteral("id");
    o.paging = ListSpec::Paging::PageLimit;
    o.compactPager = true;
    o.selectable = true;
    o.rowClickSelects = true;
    // The summary gets the selected ids in the order they were ticked and joins them with '+'. The
    // heading figure reads "soma" from the whole answer, not from the rows.
    o.selectionSummary = [](const QStringList &ids, const JsonTableModel &) {
        return QStringLiteral("%1 ids").arg(ids.join(u'+'));
    };
    o.headerTotals = [](const QJsonObject &data) {
        return QList<std::pair<QString, Tone>>{
            {QStringLiteral("Soma: %1").arg(data.value("soma").toInt()), Tone::Danger}};
    };
    o.footer = [](const ListFooterContext &) { return std::pair{QStringLiteral("Saldo:"), QStringLiteral("-1")}; };
    o.footerTone = [](const ListFooterContext &) { return Tone::Danger; };
    o.columns = {JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"))};
    return o;
}

class LedgerListTest : public ListFixture
{
protected:
    void SetUp() override
    {
        list = std::make_unique<PagedList>(h.catalogue, ledgerSpec());
        watchModels(list.get());
        // Each test starts with one request already pending, which answer() then replies to.
        list->reload();
    }
    void answer(const QJsonArray &items, int total, int soma = 0)
    {
        // Always answers the most recent listar request, with the rows, the total and the heading
        // figure.
        h.okLast(kCommand, {{"itens", items}, {"total", total}, {"soma", soma}});
    }
    std::unique_ptr<PagedList> list;
};

TEST_F(LedgerListTest, HeadingFiguresCompactPagerFooterToneAndTicks)
{
    // 51 in total at 50 per page makes two pages, which the compact pager shows as "1 / 2".
    // Tone::Danger reaches the widgets as the "danger" property.
    answer(rows(1, 50), 51, 7);
    EXPECT_EQ(label(list.get(), "listHeaderTotal0"), QStringLiteral("Soma: 7"));
    EXPECT_EQ(find<QLabel>(list.get(), "listHeaderTotal0")->property("tone").toString(), QStringLiteral("danger"));
    EXPECT_EQ(label(list.get(), "listPage"), QStringLiteral("1 / 2"));
    EXPECT_EQ(find<QPushButton>(list.get(), "listPrev")->text(), QStringLiteral("‹"));
    EXPECT_EQ(find<QLabel>(list.get(), "listFooterValue")->property("tone").toString(), QStringLiteral("danger"));

    // A click on a row ticks it, a second one unticks it; the summary follows.
    const QModelIndex second = list->model()->index(1, 1);
    // The clicked signal is emitted directly, so no mouse event is involved.
    Q_EMIT list->table()->clicked(second);
    Q_EMIT list->table()->clicked(list->model()->index(0, 1));
    EXPECT_EQ(list->selectedIds(), (QStringList{"2", "1"}));
    // The count comes first and the summary's text follows after " · ".
    EXPECT_EQ(label(list.get(), "listSelectionCount"), QStringLiteral("2 selecionado(s) · 2+1 ids"));
    Q_EMIT list->table()->clicked(second);
    EXPECT_EQ(list->selectedIds(), (QStringList{"1"}));
}

TEST_F(LedgerListTest, APageEmptiedByAnActionGivesWayToTheLastPageWithRows)
{
    // loadPage counts from zero while pagina counts from one: 101 rows at 50 per page put the
    // single last row on index 2.
    answer(rows(1, 50), 101);
    list->loadPage(2);
    answer(rows(101, 1), 101);
    list->loadPage(2); // after an action moved the last row away
    // The page comes back empty with 100 in total, which is two pages. The list asks again for
    // pagina 2, the last page with rows, and lands on index 1.
    answer({}, 100);
    EXPECT_EQ(h.lastParams(kCommand).value("pagina"), QJsonValue(2));
    answer(rows(51, 50), 100);
    EXPECT_EQ(list->page(), 1);
    EXPECT_FALSE(shown(list.get(), "listEmpty"));
    // Nothing left at all: the empty text, on the first page.
    list->loadPage(1);
    // An empty answer with a total of zero is not retried, which is why only five requests were
    // sent: reload, two loads of page 2, the retry and page 1.
    answer({}, 0);
    EXPECT_TRUE(shown(list.get(), "listEmpty"));
    EXPECT_EQ(h.count(kCommand), 5);
}

TEST(FormDialogSubmit, WaitsForWhatItNeedsAndForTheAnswer)
{
    QWidget parent;
    FormDialog dialog(QStringLiteral("Baixa"), {}, QStringLiteral("Confirmar"), &parent);
    dialog.setSubmitAllowed(false);
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
    dialog.setSubmitAllowed(true);
    EXPECT_TRUE(dialog.submitButton()->isEnabled());
    dialog.setBusy(true);
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
    dialog.setSubmitAllowed(false);
    // Submit is enabled only when it is both allowed and not busy, and clearing busy does not
    // switch the allowed flag back on.
    dialog.setBusy(false);
    EXPECT_FALSE(dialog.submitButton()->isEnabled()); // the end of a send does not override it
}

} // namespace

namespace {

TEST(JsonColumnBold, OnlyTheRowsItNamesAreBold)
{
    JsonColumn due(QStringLiteral("Vencimento"), QStringLiteral("dtavnc"));
    // The bold rule is asked for each row, so the same column is bold in one row and has no font
    // in the next.
    due.bold = [](const QJsonObject &r) { return r.value("late").toBool(); };
    JsonTableModel model({due, JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"))});
    model.setRows(QJsonArray{QJsonObject{{"dtavnc", "2026-03-14"}, {"late", true}},
                             QJsonObject{{"dtavnc", "2026-03-16"}, {"late", false}}});
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::FontRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::FontRole).isValid()); // a column without the rule
}

} // namespace

TEST(PagedListTabs, LabelsCountTheirRowsWithoutChangingTheFilter)
{
    ViewHarness h;
    ListSpec spec;
    spec.title = QStringLiteral("Coisas");
    spec.rowsField = QStringLiteral("itens");
    spec.paging = ListSpec::Paging::Unpaged;
    spec.tabs = {{QStringLiteral("todos"), QStringLiteral("Todos"), {}},
                 {QStringLiteral("zerado"), QStringLiteral("Zerado"), {}}};
    spec.columns = {JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"))};
    PagedList list(h.catalogue, spec);
    list.setCurrentTab(QStringLiteral("zerado"));
    list.setTabLabel(QStringLiteral("todos"), QStringLiteral("Todos (12)"));
    // A label for an id that is not among the tabs is ignored, and reading it back gives an empty
    // string.
    list.setTabLabel(QStringLiteral("nenhum"), QStringLiteral("ignorado"));
    EXPECT_EQ(list.tabLabel(QStringLiteral("todos")), QStringLiteral("Todos (12)"));
    EXPECT_EQ(list.tabLabel(QStringLiteral("zerado")), QStringLiteral("Zerado"));
    EXPECT_EQ(list.tabLabel(QStringLiteral("nenhum")), QString());
    EXPECT_EQ(list.currentTab(), QStringLiteral("zerado"));
    // Switching the tab and relabelling tabs send no listar request.
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 0);
}
