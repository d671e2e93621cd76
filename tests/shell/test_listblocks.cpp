/*
 * Exercises the list screen built from a ListSpec. A fixture builds a four-column spec whose fetch
 * sends coisa.listar, creates a PagedList on the harness catalogue and answers its requests with
 * rows shaped like the spec's columns. Each test drives the list through reload, clicks, keys or
 * direct model calls, then feeds replies through the harness h and checks the request parameters,
 * the model, labels and header geometry. Tests therefore order their calls as reload or click,
 * then the reply, then the assertions. Standalone tests cover CodeTable lookups and the delegate's
 * share fraction.
 */
#include "tests/support/listfixture.h"
#include "tests/support/xlsxread.h"
#include "ui/shell/widgets/codetable.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/listdelegate.h"
#include "ui/shell/widgets/listexporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace orvala;
using namespace orvala::test;

namespace {

// Builds one row with the four keys the spec's columns read. numero defaults to an empty string
// and valor to zero, so a row made from just cod and nome still carries every key.
QJsonObject row(int cod, const QString &nome, const QString &numero = {}, double valor = 0)
{
    return QJsonObject{{"cod", cod}, {"nome", nome}, {"numero", numero}, {"valor", valor}};
}

// Produces rows cod first to first+count-1, each with nome "Cliente i", numero as the text of i
// and valor i*10. For example, rows(1, 3) gives cods 1, 2, 3 with valores 10, 20, 30, and a count
// of zero yields an empty array.
QJsonArray rows(int first, int count)
{
    QJsonArray out;
    for (int i = first; i < first + count; ++i)
        out.append(row(i, QStringLiteral("Cliente %1").arg(i), QString::number(i), i * 10.0));
    return out;
}

class ListBlocks : public ListFixture
{
protected:
    // Returns a fresh spec per call so each test can change fields before handing it to make.
    // rowsField "itens" must match the key answer puts rows under, and the column order (code,
    // name, code, money) fixes header sections 0 to 3 as the width test checks them.
    ListSpec spec()
    {
        ListSpec s;
        s.title = QStringLiteral("Coisas");
        s.noneText = QStringLiteral("Nenhuma coisa");
        s.emptyText = QStringLiteral("Nenhuma coisa encontrada");
        s.errorFallback = QStringLiteral("Erro ao carregar coisas");
        s.fetch = [](CommandCatalogue &c, const QJsonObject &p) {
            return c.send(QStringLiteral("coisa"), QStringLiteral("listar"), p);
        };
        s.rowsField = QStringLiteral("itens");
        s.columns = {col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
                     col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                     col::code(QStringLiteral("Número"), QStringLiteral("numero")),
                     col::money(QStringLiteral("Valor"), QStringLiteral("valor"))};
        return s;
    }
    // Replaces any list the fixture holds, destroying the previous one, so a test can build a
    // second list after the first. The fixed 1000 by 700 size gives section sizes and action
    // rectangles a known viewport.
    PagedList *make(ListSpec s)
    {
        list = std::make_unique<PagedList>(h.catalogue, std::move(s));
        list->resize(1000, 700);
        watchModels(list.get());
        return list.get();
    }
    // Replies to the last coisa.listar through h.okLast with rows under itens and a total. A
    // negative total means the row count is used, so answer(rows(1, 5)) reports 5, while
    // answer(rows(1, 50), 120) tells the list more pages follow.
    void answer(const QJsonArray &items, int total = -1)
    {
        h.okLast(QStringLiteral("coisa.listar"),
                 QJsonObject{{"itens", items}, {"total", total < 0 ? int(items.size()) : total}});
    }
    QTableView *table() const { return list->table(); }
    QString shownName(int viewRow) const { return cell(list.get(), viewRow, QStringLiteral("nome")); }

    std::unique_ptr<PagedList> list;
};

} // namespace

TEST_F(ListBlocks, NamesStretchOtherColumnsFitTheirContentAndKeepTheirWidthWhilePaging)
{
    make(spec());
    list->show();
    list->reload();
    QJsonArray first = rows(1, 50);
    // Row index 3 carries an 18-digit number and a seven-digit amount, so the widths checked below
    // must come from content on this first page and not from the short Cliente rows.
    first[3] = row(4, QStringLiteral("Nome"), QStringLiteral("123456789012345678"), 1234567.89);
    answer(first, 120);
    QHeaderView *header = table()->horizontalHeader();
    // Stretch on section 1 with no stretched last section leaves the spare width to the names
    // alone.
    EXPECT_FALSE(header->stretchLastSection());
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Interactive); // the operator can resize
    const QFontMetrics metrics = table()->fontMetrics();
    // The longest number and the largest amount fit whole; the short code
    // column is no narrower than its header.
    EXPECT_GE(header->sectionSize(2), metrics.horizontalAdvance(QStringLiteral("123456789012345678")));
    EXPECT_GE(header->sectionSize(3), metrics.horizontalAdvance(QStringLiteral("R$ 1.234.567,89")));
    EXPECT_GE(header->sectionSize(0), header->fontMetrics().horizontalAdvance(QStringLiteral("Cód. ↕")));
    EXPECT_LT(header->sectionSize(0), header->sectionSize(2));
    // Kept to prove that the next page's shorter content does not shrink the number column.
    const int numberWidth = header->sectionSize(2);

    find<QPushButton>(list.get(), "listNext")->click();
    answer(rows(51, 50), 120);
    EXPECT_EQ(header->sectionSize(2), numberWidth);
    EXPECT_EQ(table()->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
}

TEST_F(ListBlocks, NumericTextSortsByValueNamesByPortugueseCollationAndAbsentShowsADash)
{
    make(spec());
    list->reload();
    answer(QJsonArray{row(1, QStringLiteral("Atacadão"), QStringLiteral("10")),
                      row(2, QStringLiteral("Açougue"), QStringLiteral("9")),
                      row(3, QStringLiteral("banana"), QStringLiteral("100")),
                      row(4, QStringLiteral("Ábaco"), QStringLiteral("-1")), QJsonObject{{"cod", 5}}});
    JsonTableModel *m = list->model();
    // Column 2 is numero. Ascending by value puts 9 before 10 and 100, which text order would not,
    // and the row without numero sorts first and shows the dash.
    m->sortBy(2, Qt::AscendingOrder);
    QStringList numbers;
    for (int r = 0; r < 5; ++r)
        numbers << cell(m, r, QStringLiteral("numero"));
    EXPECT_EQ(numbers, (QStringList{"—", "-1", "9", "10", "100"}));
    // Column 1 is nome. Á and Ç sort among plain A, and lowercase banana comes after Atacadão
    // rather than before every capital; cod 5 has no nome and comes first.
    m->sortBy(1, Qt::AscendingOrder);
    QStringList names;
    for (int r = 0; r < 5; ++r)
        names << shownName(r);
    EXPECT_EQ(names, (QStringList{"—", "Ábaco", "Açougue", "Atacadão", "banana"}));
}

TEST_F(ListBlocks, TheDetailStaysOpenAcrossAReloadWhileItsRowIsListed)
{
    ListSpec s = spec();
    int panels = 0;
    // Counts panel builds, which shows the panel being rebuilt after a reload rather than kept.
    s.detail = [&](const QJsonObject &) {
        ++panels;
        return new DetailPanel;
    };
    make(std::move(s));
    list->reload();
    answer(rows(1, 5));
    list->toggleDetail(2); // cod 3
    ASSERT_NE(list->detail(), nullptr);

    list->reload();
    // Cod 3 moves from row 2 to row 1; the expanded row follows that cod, and a second panel is
    // created for it.
    answer(QJsonArray{row(9, QStringLiteral("Nova")), row(3, QStringLiteral("Cliente 3"))});
    ASSERT_NE(list->detail(), nullptr);
    EXPECT_EQ(list->model()->expanded(), 1);
    EXPECT_EQ(panels, 2);

    list->reload();
    answer(QJsonArray{row(9, QStringLiteral("Nova"))}); // the row is gone
    EXPECT_EQ(list->detail(), nullptr);
    EXPECT_EQ(list->model()->expanded(), JsonTableModel::kNoRow);
}

TEST_F(ListBlocks, EnterOpensTheRowDeleteAsksFirstAndIconsRunTheirAction)
{
    ListSpec s = spec();
    QStringList ran;
    // Each action records its id and the row's nome in ran, so the assertions show which action a
    // key or click ran and on which row.
    RowAction edit{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")};
    edit.opens = true;
    edit.run = [&](const QJsonObject &r) { ran << u"edit " + r.value(u"nome").toString(); };
    RowAction remove{QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir"), Tone::Danger};
    remove.deletes = true;
    remove.run = [&](const QJsonObject &r) { ran << u"delete " + r.value(u"nome").toString(); };
    remove.confirmation = [](const QJsonObject &r) -> QString {
        return u"Excluir \"" + r.value(u"nome").toString() + u"\"?";
    };
    RowAction view{QStringLiteral("view"), QStringLiteral("eye"), QStringLiteral("Ver")};
    // Hides view for cod 2 only, which makes runAction on row 1 fail later while row 0 still shows
    // all three icons.
    view.visible = [](const QJsonObject &r) { return r.value(u"cod").toInt() != 2; };
    view.run = [&](const QJsonObject &r) { ran << u"view " + r.value(u"nome").toString(); };
    s.rowActions = {edit, remove, view};
    s.columns.append(col::actions());
    make(std::move(s));
    list->show();
    list->reload();
    answer(rows(1, 3));

    table()->setFocus();
    // Row 1 is cod 2. Enter runs the action flagged opens and Delete the one flagged deletes, both
    // on the current row.
    table()->setCurrentIndex(list->model()->index(1, 1));
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{"edit Cliente 2"});

    QTest::keyClick(table(), Qt::Key_Delete);
    QString question;
    // Declines the question. Its text comes from the delete action's confirmation built with the
    // row's nome.
    ASSERT_TRUE(answerConfirmation(list.get(), false, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir \"Cliente 2\"?"));
    EXPECT_EQ(ran.size(), 1); // "Não": nothing deleted
    QTest::keyClick(table(), Qt::Key_Delete);
    ASSERT_TRUE(answerConfirmation(list.get(), true));
    EXPECT_EQ(ran.last(), QStringLiteral("delete Cliente 2"));

    // A click on the third icon of row 1 (cod 1); row 2 hides that icon.
    const int actionsColumn = list->model()->columnCount() - 1;
    const QRect cellRect = table()->visualRect(list->model()->index(0, actionsColumn));
    // actionRect(cellRect, 2, 3) is the third of three icon slots in row 0's actions cell;
    // clicking its centre runs view for Cliente 1.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, ListDelegate::actionRect(cellRect, 2, 3).center());
    EXPECT_EQ(ran.last(), QStringLiteral("view Cliente 1"));
    EXPECT_FALSE(list->runAction(QStringLiteral("view"), 1));
    EXPECT_TRUE(table()->findChildren<QPushButton *>().isEmpty()); // no widget per row
}

TEST_F(ListBlocks, ABusyRowActionDoesNotRunAgainUntilItsRequestEnds)
{
    ListSpec s = spec();
    int runs = 0;
    QSet<int> busy;
    RowAction off{QStringLiteral("off"), QStringLiteral("x"), QStringLiteral("Desativar"), Tone::Danger};
    // Each run adds the row's cod to busy, and the busy callback reports that set back to the
    // list.
    off.run = [&](const QJsonObject &r) {
        ++runs;
        busy.insert(r.value(u"cod").toInt());
    };
    off.busy = [&](const QJsonObject &r) { return busy.contains(r.value(u"cod").toInt()); };
    s.rowActions = {off};
    s.columns.append(col::actions());
    make(std::move(s));
    list->show();
    list->reload();
    answer(rows(1, 2));

    const int actionsColumn = list->model()->columnCount() - 1;
    const QRect cellRect = table()->visualRect(list->model()->index(0, actionsColumn));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, ListDelegate::actionRect(cellRect, 0, 1).center());
    // The second click on the same icon finds cod 1 busy, so runs stays at 1.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, ListDelegate::actionRect(cellRect, 0, 1).center());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(list->runAction(QStringLiteral("off"), 0));
    EXPECT_TRUE(list->runAction(QStringLiteral("off"), 1)); // the other row is free
    busy.clear();
    // The set is emptied and the list refreshed before row 0 is expected to run again. runs ends
    // at 3: the first click, then row 1, then row 0.
    list->refreshRowActions();
    EXPECT_TRUE(list->runAction(QStringLiteral("off"), 0));
    EXPECT_EQ(runs, 3);
}

TEST_F(ListBlocks, SelectionKeepsTheTickOrderAcrossPagesAndFeedsTheBulkActions)
{
    ListSpec s = spec();
    s.selectable = true;
    QStringList bulk;
    // A plain bulk action only receives the selected ids, as strings.
    s.bulkActions = {{QStringLiteral("baixar"), QStringLiteral("Baixar"), [&](const QStringList &ids) { bulk = ids; }}};
    make(std::move(s));
    list->reload();
    answer(rows(1, 50), 60);
    JsonTableModel *m = list->model();
    // Selectable adds a tick column in front, so model column 0 is the check column and the spec's
    // columns shift right by one.
    EXPECT_EQ(m->columns().first().kind, ColumnKind::Check);
    auto *bulkButton = find<QPushButton>(list.get(), "listBulk_baixar");
    EXPECT_FALSE(bulkButton->isEnabled());

    // Ticks row 4 (cod 5) before row 1 (cod 2), then cod 51 on page 2. The bulk ids follow that
    // tick order, not row order, and survive the page change.
    m->setData(m->index(4, 0), Qt::Checked, Qt::CheckStateRole);
    m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    find<QPushButton>(list.get(), "listNext")->click();
    answer(rows(51, 10), 60);
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(label(list.get(), "listSelectionCount"), QStringLiteral("3 selecionado(s)"));
    bulkButton->click();
    EXPECT_EQ(bulk, (QStringList{"5", "2", "51"}));

    // One of the ten rows here (cod 51) is already ticked, so 2 from page 1 plus 10 gives 12.
    find<QCheckBox>(list.get(), "listSelectPage")->click(); // the ten rows of this page
    EXPECT_EQ(list->selectedIds().size(), 12);
    EXPECT_EQ(m->data(m->index(9, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    find<QPushButton>(list.get(), "listClearSelection")->click();
    EXPECT_TRUE(list->selectedIds().isEmpty());
    EXPECT_FALSE(find<QCheckBox>(list.get(), "listSelectPage")->isChecked());
}

// A bulk action the list sends itself: the question first, the ticked ids
// joined, a refusal or a failed call shown above the rows (the selection
// kept), and after success the server's message and the page read again.
TEST_F(ListBlocks, ASentBulkActionAsksSendsTheIdsAndShowsWhatTheServerSaid)
{
    ListSpec s = spec();
    s.selectable = true;
    QStringList toasts;
    s.bulkActions = {BulkAction::sending(
        QStringLiteral("baixar"), QStringLiteral("Baixar"), QStringLiteral("Baixar os selecionados?"),
        [](CommandCatalogue &c, const QJsonValue &ids) {
            return c.send(QStringLiteral("coisa"), QStringLiteral("baixar"), QJsonObject{{"ids", ids}});
        },
        [&](const QString &message) { toasts.append(message); })};
    make(std::move(s));
    list->reload();
    answer(rows(1, 10), 10);
    JsonTableModel *m = list->model();
    // Row 3 (cod 4) is ticked before row 0 (cod 1), which is why the sent ids read 4,1.
    m->setData(m->index(3, 0), Qt::Checked, Qt::CheckStateRole);
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    auto *button = find<QPushButton>(list.get(), "listBulk_baixar");

    button->click();
    QString question;
    ASSERT_TRUE(answerConfirmation(list.get(), false, &question));
    EXPECT_EQ(question, QStringLiteral("Baixar os selecionados?"));
    EXPECT_EQ(h.count(QStringLiteral("coisa.baixar")), 0); // "Não" sends nothing

    // Three ways the call can end badly, each with the text expected in listError. The loop checks
    // that none of them re-reads the page, clears the selection or adds a toast.
    const struct
    {
        const char *name;
        std::function<void(int)> reply;
        QString shown;
    } refusals[] = {
        {"refused", [&](int i) { h.refuse(i, QStringLiteral("Título já baixado")); },
         QStringLiteral("Título já baixado")},
        {"refused without a message", [&](int i) { h.refuse(i, {}); }, QStringLiteral("Erro")},
        {"failed", [&](int i) { h.fail(i); }, kFailure},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.name);
        button->click();
        ASSERT_TRUE(answerConfirmation(list.get(), true));
        // The ids go out as one comma-joined string in tick order.
        EXPECT_EQ(h.lastParams(QStringLiteral("coisa.baixar")).value(u"ids").toString(), QStringLiteral("4,1"));
        const int reads = h.count(QStringLiteral("coisa.listar"));
        c.reply(h.indexOf(QStringLiteral("coisa.baixar")));
        EXPECT_EQ(label(list.get(), "listError"), c.shown);
        EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), reads);
        EXPECT_EQ(list->selectedIds(), (QStringList{"4", "1"}));
        EXPECT_TRUE(toasts.isEmpty());
    }

    button->click();
    ASSERT_TRUE(answerConfirmation(list.get(), true));
    const int reads = h.count(QStringLiteral("coisa.listar"));
    // A success envelope carrying a message: it becomes the only toast, and the list sends one
    // more coisa.listar.
    h.answer(h.indexOf(QStringLiteral("coisa.baixar")),
             Result<QJsonValue>::success(envelope(QStringLiteral("ok"), {}, QStringLiteral("2 títulos baixados"))));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("2 títulos baixados")});
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), reads + 1); // the page read again
    // Answering that re-read clears the error left by the earlier refusals.
    answer(rows(1, 10), 10);
    EXPECT_TRUE(label(list.get(), "listError").isEmpty());
}

TEST_F(ListBlocks, TabsCombosChipsAndAClearableDateRangeShapeTheRequest)
{
    ListSpec s = spec();
    // The first tab and the first combo option have empty keys; only the A tab and the R option
    // add parameters.
    s.tabs = {{QString(), QStringLiteral("Todos"), {}},
              {QStringLiteral("A"), QStringLiteral("Abertos"), QJsonObject{{"status", "A"}}}};
    s.combos = {{QStringLiteral("tipo"),
                 {{QString(), QStringLiteral("Todos")}, {QStringLiteral("R"), QStringLiteral("Receber")}}}};
    s.chips = {{QStringLiteral("Vencidos"), QJsonObject{{"vencidos", true}}}};
    s.dateRange = true;
    s.datesStartToday = true;
    s.paging = ListSpec::Paging::PageLimit;
    make(std::move(s));
    // Switching the tab sends a request. With PageLimit paging it carries pagina and limite, and
    // datesStartToday fills both dates with today's ISO date.
    list->setCurrentTab(QStringLiteral("A"));
    const QString today = find<DateField>(list.get(), "listStartDate")->iso();
    EXPECT_EQ(h.lastParams(QStringLiteral("coisa.listar")),
              (QJsonObject{{"pagina", 1}, {"limite", 50}, {"status", "A"}, {"dtainicio", today}, {"dtafim", today}}));
    find<QComboBox>(list.get(), "listCombo0")->setCurrentIndex(1);
    find<QPushButton>(list.get(), "listChip0")->click();
    // After the combo, chip and date clear, the last request keeps status and adds tipo and
    // vencidos. dtainicio and dtafim are dropped rather than sent empty.
    find<QPushButton>(list.get(), "listClearDates")->click();
    EXPECT_EQ(h.lastParams(QStringLiteral("coisa.listar")),
              (QJsonObject{{"pagina", 1}, {"limite", 50}, {"status", "A"}, {"tipo", "R"}, {"vencidos", true}}));
    EXPECT_TRUE(find<DateField>(list.get(), "listStartDate")->isEmpty());
}

TEST_F(ListBlocks, ClientPagedAndUnpagedListsAskOnceAndPageOrTotalInTheView)
{
    ListSpec s = spec();
    s.paging = ListSpec::Paging::ClientPaged;
    // Sums valor over allRows, every row held and not just the shown page. For rows(1, 120) that
    // is 10 × (1 + … + 120) = 10 × 7260 = 72600.
    s.footer = [](const ListFooterContext &f) {
        double sum = 0;
        for (const QJsonValue &r : f.allRows)
            sum += r.toObject().value(u"valor").toDouble();
        return std::pair{QStringLiteral("Total"), QString::number(sum)};
    };
    make(std::move(s));
    list->reload();
    // Client paging sends no parameters; the whole set arrives in one reply.
    EXPECT_EQ(h.lastParams(QStringLiteral("coisa.listar")), QJsonObject());
    h.okLast(QStringLiteral("coisa.listar"), QJsonObject{{"itens", rows(1, 120)}});
    // 120 rows are held and 50 shown, and ceil(120 / 50) gives three pages.
    EXPECT_EQ(list->model()->rowCount(), 50);
    EXPECT_EQ(label(list.get(), "listPage"), QStringLiteral("Página 1 de 3"));
    EXPECT_EQ(label(list.get(), "listFooterValue"), QStringLiteral("72600"));
    // Page 2 is cut from the held rows, so no second request goes out.
    find<QPushButton>(list.get(), "listNext")->click();
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 1);
    EXPECT_EQ(label(list.get(), "listSummary"), QStringLiteral("51–100 de 120"));
    EXPECT_EQ(shownName(0), QStringLiteral("Cliente 51"));

    ListSpec u = spec();
    u.paging = ListSpec::Paging::Unpaged;
    // make destroys the client-paged list before building the unpaged one.
    make(std::move(u));
    list->reload();
    h.okLast(QStringLiteral("coisa.listar"), QJsonObject{{"itens", rows(1, 120)}});
    EXPECT_EQ(list->model()->rowCount(), 120);
    EXPECT_EQ(label(list.get(), "listSummary"), QStringLiteral("1–120 de 120"));
    EXPECT_FALSE(shown(list.get(), "listPage"));
}

TEST(CodeTables, LabelAndToneOfStoredCodes)
{
    // With FirstLetter matching, a stored value is looked up by its first letter, ignoring case as
    // the f and Fechado cases show.
    const CodeTable statuses({{QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Info},
                              {QStringLiteral("F"), QStringLiteral("Finalizado"), Tone::Success}},
                             CodeTable::Match::FirstLetter);
    // Unknown codes show as stored with a neutral tone, and empty or blank values show the dash.
    const struct
    {
        const char *stored;
        const char *label;
        Tone tone;
    } cases[] = {
        {"A", "Aberto", Tone::Info}, {"f", "Finalizado", Tone::Success}, {"Fechado", "Finalizado", Tone::Success},
        {"X", "X", Tone::Neutral},   {"", "—", Tone::Neutral},           {"  ", "—", Tone::Neutral}};
    for (const auto &c : cases) {
        EXPECT_EQ(statuses.label(QString::fromUtf8(c.stored)), QString::fromUtf8(c.label)) << c.stored;
        EXPECT_EQ(statuses.tone(QString::fromUtf8(c.stored)), c.tone) << c.stored;
    }
}

TEST_F(ListBlocks, ASearchPerKeystrokeWaitsForThePauseAndEnterOrClearingGoAtOnce)
{
    // Shortens the keystroke pause to 30 ms so the test can wait past it with spinUntil and
    // spinFor.
    PagedList::setSearchDelayForTesting(30);
    ListSpec s = spec();
    s.searchOnKeystroke = true;
    make(std::move(s));
    auto *search = find<QLineEdit>(list.get(), "listSearch");
    QTest::keyClicks(search, QStringLiteral("ana"));
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 0); // still typing
    ASSERT_TRUE(spinUntil([&] { return h.count(QStringLiteral("coisa.listar")) == 1; }));
    EXPECT_EQ(h.lastParams(QStringLiteral("coisa.listar")).value("busca").toString(), QStringLiteral("ana"));
    // Enter sends at once, adding a second request without waiting for the pause.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 2);
    // Clearing the field also sends at once, and without busca.
    search->clear();
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 3);
    EXPECT_FALSE(h.lastParams(QStringLiteral("coisa.listar")).contains("busca"));
    // Waiting twice the delay shows that clearing left no timed search pending.
    spinFor(60);
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 3); // nothing queued behind
}

TEST_F(ListBlocks, ExportFetchesEveryPageOfTheFiltersAndWritesTypedCsvAndXlsx)
{
    ListSpec s = spec();
    s.selectable = true;
    s.tabs = {{QStringLiteral("A"), QStringLiteral("Abertos"), QJsonObject{{"status", "A"}}}};
    s.columns.append(col::date(QStringLiteral("Data"), QStringLiteral("data")));
    s.columns.append(col::actions());
    make(std::move(s));
    list->reload();
    // The list's own first page says 1100 rows exist, so the export has to read all of them
    // itself.
    answer(rows(1, 50), 1100);
    QTemporaryDir dir;
    for (const auto format : {ListExporter::Format::Csv, ListExporter::Format::Xlsx}) {
        const QString path =
            dir.filePath(format == ListExporter::Format::Csv ? QStringLiteral("c.csv") : QStringLiteral("c.xlsx"));
        QString result = QStringLiteral("pendente");
        // The callback gets an empty string on success or the failure text. result starts at a
        // marker so spinUntil can tell when the callback ran.
        ListExporter::run(list.get(), format, path, [&](const QString &failure) { result = failure; });
        // Three pages of 500 (the list's own page is 50), each with the filters.
        for (int page = 0; page < 3; ++page) {
            const QJsonObject p = h.lastParams(QStringLiteral("coisa.listar"));
            EXPECT_EQ(p, (QJsonObject{{"limite", 500}, {"offset", page * 500}, {"status", "A"}}));
            // 1100 rows in pages of 500 come as 500, 500, then 100. Only the first row of each
            // page gets a data value, so row 1100 ends with an empty date field.
            QJsonArray items = rows(1 + page * 500, page < 2 ? 500 : 100);
            QJsonObject first = items[0].toObject();
            first.insert("data", "2026-03-05T10:00:00");
            items[0] = first;
            h.okLast(QStringLiteral("coisa.listar"), QJsonObject{{"itens", items}, {"total", 1100}});
        }
        ASSERT_TRUE(spinUntil([&] { return result != u"pendente"; }));
        EXPECT_EQ(result, QString());
        if (format == ListExporter::Format::Csv) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with its byte order mark
            const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1 + 1100);
            EXPECT_EQ(lines[0], QStringLiteral("Cód.;Nome;Número;Valor;Data")); // no tick, no actions
            EXPECT_EQ(lines[1], QStringLiteral("1;Cliente 1;1;10,00;05/03/2026"));
            // Cod 1100 has valor 11000, written with a decimal comma and two places.
            EXPECT_EQ(lines[1100], QStringLiteral("1100;Cliente 1100;1100;11000,00;"));
        } else {
            const QHash<QString, QByteArray> zip = unzipAll(path);
            const QHash<QString, SheetCell> cells = sheetCells(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
            const QStringList strings = sharedStrings(zip.value(QStringLiteral("xl/sharedStrings.xml")));
            // Text cells hold an index into the shared strings list rather than the text itself.
            EXPECT_EQ(strings.value(cells.value(QStringLiteral("B2")).value.toInt()), QStringLiteral("Cliente 1"));
            EXPECT_EQ(cells.value(QStringLiteral("D2")).type, QString()); // a number, not a text
            EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("D2")).value.toDouble(), 10.0);
            EXPECT_EQ(cells.value(QStringLiteral("E2")).type, QString());                              // a date serial
            EXPECT_DOUBLE_EQ(std::floor(cells.value(QStringLiteral("E2")).value.toDouble()), 46086.0); // 2026-03-05
            // A header row plus 1100 data rows fills rows 1 to 1101.
            EXPECT_TRUE(cells.contains(QStringLiteral("A1101")));
            EXPECT_FALSE(cells.contains(QStringLiteral("A1102")));
        }
    }
}

TEST_F(ListBlocks, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    ListSpec s = spec();
    s.paging = ListSpec::Paging::Unpaged;
    make(std::move(s));
    list->reload();
    answer(rows(1, 3));
    const QString path = QStringLiteral("/nonexistent-folder/x.csv");
    QString result = QStringLiteral("pendente");
    // The unpaged list already holds all three rows, so the export writes from them and the
    // failure comes from opening the path.
    ListExporter::run(list.get(), ListExporter::Format::Csv, path, [&](const QString &failure) { result = failure; });
    ASSERT_TRUE(spinUntil([&] { return result != u"pendente"; }));
    EXPECT_TRUE(result.startsWith(QStringLiteral("Não foi possível gravar em /nonexistent-folder/x.csv")))
        << result.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 1); // the rows held were enough

    // A failed page stops the export with the server's reason.
    make(spec());
    list->reload();
    answer(rows(1, 50), 900);
    QTemporaryDir dir;
    result = QStringLiteral("pendente");
    ListExporter::run(list.get(), ListExporter::Format::Csv, dir.filePath(QStringLiteral("y.csv")),
                      [&](const QString &failure) { result = failure; });
    // Refusing the export's page request ends the export with the server's text, and no file is
    // left behind.
    h.refuse(h.indexOf(QStringLiteral("coisa.listar")), QStringLiteral("Sem permissão"));
    EXPECT_EQ(result, QStringLiteral("Sem permissão"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y.csv"))));
}

TEST(ShareBar, FillsItsShareAndNothingUnreadable)
{
    // Shares are percentages: 42 becomes 0.42 and the string 80 becomes 0.8. Values below 0 or
    // above 100 clamp to 0 or 1, while NaN, infinity, non-numeric text and an empty variant all
    // give 0, so infinity leaves the bar empty.
    const struct
    {
        QVariant share;
        double filled;
    } cases[] = {
        {42.0, 0.42},
        {QStringLiteral("80"), 0.8},
        {-5.0, 0.0},
        {150.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {QStringLiteral("abc"), 0.0},
        {QVariant(), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(orvala::ListDelegate::shareFraction(c.share), c.filled) << c.share.toString().toStdString();
}
