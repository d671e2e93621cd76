/*
 * Tests PagedList, the list block that asks the command catalogue for a page of rows, shows them
 * in a table and manages its search, paging, errors, detail rows and row opening. It also tests
 * the form widgets used with it: FormDialog, AmountField, DateField and ToastHost. The
 * PagedListTest fixture builds a list from a ListSpec against the harness catalogue. The harness
 * records each command sent and lets a test answer request number n with ok, fail or refuse, in
 * any order. This lets the tests answer requests late or out of order and check which answers the
 * list keeps.
 */
#include "tests/support/listfixture.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/detailpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/toasthost.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Builds `count` rows whose cod runs from `first` upward and whose nome is the name plus that cod.
// For example, page(101, 20) gives cod 101 to 120.
QJsonArray page(int first, int count, const QString &name = QStringLiteral("cliente"))
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"cod", first + i}, {"nome", QString(name + QString::number(first + i))}});
    return rows;
}

// Puts the rows under "itens", which matches the spec's rowsField, next to the total that the
// summary and page count are worked out from.
QJsonObject answer(const QJsonArray &rows, int total)
{
    return QJsonObject{{"itens", rows}, {"total", total}};
}

ListSpec thingsSpec(ListSpec::Paging paging = ListSpec::Paging::LimitOffset,
                    ListSpec::Search search = ListSpec::Search::AsTyped)
{
    ListSpec o;
    o.title = QStringLiteral("Coisas");
    o.noneText = QStringLiteral("Nenhuma coisa");
    o.emptyText = QStringLiteral("Nenhuma coisa encontrada");
    o.errorFallback = QStringLiteral("Erro ao carregar coisas");
    // Every load goes out as the "coisa"/"listar" command, which the harness counts under
    // "coisa.listar". searchOnKeystroke makes each change to the search text start a load.
    o.fetch = [](CommandCatalogue &c, const QJsonObject &p) {
        return c.send(QStringLiteral("coisa"), QStringLiteral("listar"), p);
    };
    o.rowsField = QStringLiteral("itens");
    o.paging = paging;
    o.search = search;
    o.searchOnKeystroke = true;
    o.columns = {JsonColumn(QStringLiteral("Cód."), QStringLiteral("cod"), {}, true),
                 JsonColumn(QStringLiteral("Nome"), QStringLiteral("nome"), {}, true)};
    return o;
}

class PagedListTest : public ListFixture
{
protected:
    PagedList *make(ListSpec::Paging paging = ListSpec::Paging::LimitOffset,
                    ListSpec::Search search = ListSpec::Search::AsTyped)
    {
        return make(thingsSpec(paging, search));
    }
    // Assigning a new list destroys the previous one, so one test can build lists of several forms
    // in turn.
    PagedList *make(ListSpec spec)
    {
        list = std::make_unique<PagedList>(h.catalogue, std::move(spec));
        watchModels(list.get());
        return list.get();
    }
    template <typename T>
    T *child(const char *name) const
    {
        return find<T>(list.get(), name);
    }
    QString text(const char *name) const { return label(list.get(), name); }
    bool shown(const char *name) const { return ListFixture::shown(list.get(), name); }

    std::unique_ptr<PagedList> list;
};

} // namespace

TEST_F(PagedListTest, BuildsThePagingOfEachFormAndTheSearchAsTheViewChose)
{
    struct Case
    {
        ListSpec::Paging paging;
        ListSpec::Search search;
        const char *typed;
        const char *params;
    };
    // Page index 2 with a limit of 50 gives offset 100 in the LimitOffset form and pagina 3 in the
    // PageLimit form, which counts from one. Trimmed search strips spaces, and a search that is
    // only spaces or is empty leaves out "busca". The Limit form sends only "limit".
    const Case cases[] = {
        {ListSpec::Paging::LimitOffset, ListSpec::Search::AsTyped, " ana ",
         R"({"limite":50,"offset":100,"busca":" ana "})"},
        {ListSpec::Paging::PageLimit, ListSpec::Search::Trimmed, " ana ", R"({"pagina":3,"limite":50,"busca":"ana"})"},
        {ListSpec::Paging::Limit, ListSpec::Search::Trimmed, "   ", R"({"limit":50})"},
        {ListSpec::Paging::LimitOffset, ListSpec::Search::AsTyped, "", R"({"limite":50,"offset":100})"},
    };
    for (const Case &c : cases) {
        make(c.paging, c.search);
        child<QLineEdit>("listSearch")->setText(QString::fromUtf8(c.typed));
        // requestParams builds the parameters for a page index without sending anything.
        EXPECT_EQ(list->requestParams(2), obj(c.params)) << c.params;
    }
}

TEST_F(PagedListTest, PagesThroughTheTotalWithSummaryFooterlessPageBar)
{
    make();
    // The first load asks for offset 0. The refresh button says "Carregando…" and stays disabled
    // until the answer arrives.
    list->reload();
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 1);
    EXPECT_EQ(h.params(0), obj(R"({"limite":50,"offset":0})"));
    auto *refresh = child<QPushButton>("listRefresh");
    EXPECT_EQ(refresh->text(), QStringLiteral("Carregando…"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(list->model()->rowCount(), 8);

    h.ok(0, answer(page(1, 50), 120));
    EXPECT_EQ(refresh->text(), QStringLiteral("Atualizar"));
    EXPECT_EQ(list->model()->rowCount(), 50);
    // With 120 in total and 50 per page there are ceil(120/50) = 3 pages. The first page covers
    // rows 1 to 50 and has nothing before it.
    EXPECT_EQ(text("listSummary"), QStringLiteral("1–50 de 120"));
    EXPECT_EQ(text("listPage"), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(child<QPushButton>("listPrev")->isEnabled());

    child<QPushButton>("listNext")->click();
    EXPECT_EQ(h.params(1), obj(R"({"limite":50,"offset":50})"));
    EXPECT_FALSE(child<QPushButton>("listNext")->isEnabled()); // while loading
    h.ok(1, answer(page(51, 50), 120));
    child<QPushButton>("listNext")->click();
    // The third page holds the remaining 20 rows (101–120), so Next is disabled and Prev is
    // enabled.
    h.ok(2, answer(page(101, 20), 120));
    EXPECT_EQ(text("listSummary"), QStringLiteral("101–120 de 120"));
    EXPECT_EQ(text("listPage"), QStringLiteral("Página 3 de 3"));
    EXPECT_FALSE(child<QPushButton>("listNext")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("listPrev")->isEnabled());
}

TEST_F(PagedListTest, AFailedLoadKeepsThePreviousRowsUnderTheErrorBox)
{
    make();
    list->reload();
    h.fail(0); // never loaded: neither the empty text nor a summary
    EXPECT_EQ(text("listError"), kFailure);
    EXPECT_FALSE(shown("listEmpty"));
    EXPECT_FALSE(shown("listSummary"));

    // A refresh hides the old error as soon as the new load starts, not only when it succeeds.
    child<QPushButton>("listRefresh")->click();
    EXPECT_FALSE(shown("listError")); // cleared when a load starts
    h.ok(1, answer(page(1, 3), 3));
    EXPECT_FALSE(shown("listError"));

    child<QPushButton>("listRefresh")->click();
    // A refusal shows the server's message and keeps the three rows from the last good load. The
    // empty text stays hidden because rows are still there.
    h.refuse(2, QStringLiteral("Sem permissão"));
    EXPECT_EQ(text("listError"), QStringLiteral("Sem permissão"));
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->rowAt(0).value("nome").toString(), QStringLiteral("cliente1"));
    EXPECT_FALSE(shown("listEmpty"));

    child<QPushButton>("listRefresh")->click();
    // A refusal with no message falls back to the spec's errorFallback. The error label is plain
    // text, so server text is never read as markup.
    h.refuse(3, QString());
    EXPECT_EQ(text("listError"), QStringLiteral("Erro ao carregar coisas"));
    EXPECT_EQ(child<QLabel>("listError")->textFormat(), Qt::PlainText);

    child<QPushButton>("listRefresh")->click();
    // A successful empty answer shows emptyText in the table area and noneText as the summary.
    h.ok(4, answer({}, 0));
    EXPECT_TRUE(shown("listEmpty"));
    EXPECT_EQ(text("listEmpty"), QStringLiteral("Nenhuma coisa encontrada"));
    EXPECT_EQ(text("listSummary"), QStringLiteral("Nenhuma coisa"));
}

TEST_F(PagedListTest, TheNewestSearchWinsWhenAnOlderAnswerArrivesLate)
{
    make();
    // Typing "ab" sends one request per keystroke: request 0 searches "a" and request 1 searches
    // "ab".
    QTest::keyClicks(child<QLineEdit>("listSearch"), QStringLiteral("ab"));
    ASSERT_EQ(h.count(QStringLiteral("coisa.listar")), 2);
    EXPECT_EQ(h.params(1).value("busca").toString(), QStringLiteral("ab"));
    h.ok(1, answer(page(1, 2, QStringLiteral("ab")), 2));
    // Request 0 is answered after request 1. The list keeps the newer rows, and the late answer
    // neither replaces them nor puts the list back into loading.
    h.ok(0, answer(page(1, 9, QStringLiteral("a")), 9)); // late, older
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->rowAt(0).value("nome").toString(), QStringLiteral("ab1"));
    EXPECT_EQ(text("listSummary"), QStringLiteral("1–2 de 2"));
    EXPECT_FALSE(list->isLoading());

    // Return starts another load at once, even though the text has not changed.
    QTest::keyClick(child<QLineEdit>("listSearch"), Qt::Key_Return);
    EXPECT_EQ(h.count(QStringLiteral("coisa.listar")), 3);
}

TEST_F(PagedListTest, TheDetailUnderARowDropsAnswersThatArriveAfterItClosed)
{
    int applied = 0;
    ListSpec spec = thingsSpec();
    // Each panel sends its own "coisa"/"obter" request for its row and counts the answers it
    // applies. The test uses this count to see whether a dropped panel still receives a late
    // answer.
    spec.detail = [&](const QJsonObject &row) {
        auto *panel = new DetailPanel;
        panel->request(
            0, h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("obter"), QJsonObject{{"cod", row["cod"]}}),
            [&](const Result<QJsonValue> &) { ++applied; });
        return panel;
    };
    make(std::move(spec));
    list->reload();
    h.ok(0, answer(page(1, 3), 3));
    auto *table = child<QTableView>("listTable");
    // The detail is inserted as a row under the clicked one, so clicking model row 1 (cod 2) puts
    // the detail at row 2.
    table->clicked(list->model()->index(1, 0));
    EXPECT_EQ(list->model()->detailViewRow(), 2);
    ASSERT_NE(list->detail(), nullptr);
    EXPECT_EQ(h.lastParams(QStringLiteral("coisa.obter")), obj(R"({"cod":2})"));
    table->clicked(list->model()->index(1, 0)); // the same row closes it
    EXPECT_EQ(list->model()->detailViewRow(), JsonTableModel::kNoRow);
    // The answer arrives after the panel has closed, so its callback never runs.
    h.okLast(QStringLiteral("coisa.obter"));
    EXPECT_EQ(applied, 0);

    table->clicked(list->model()->index(0, 0));
    table->clicked(list->model()->index(2, 0)); // another row: the first closes
    EXPECT_EQ(h.count(QStringLiteral("coisa.obter")), 3);
    // There are three obter requests by now. The one for the panel that closed when another row
    // was clicked is dropped; only the last, open panel applies its answer.
    h.ok(h.indexOf(QStringLiteral("coisa.obter"), 1));
    EXPECT_EQ(applied, 0);
    h.okLast(QStringLiteral("coisa.obter"));
    EXPECT_EQ(applied, 1);
}

TEST_F(PagedListTest, FormDialogSendsOnceUntilTheAnswerAndARecordThatFailedToLoadCannotBeSaved)
{
    QWidget host;
    // The subtitle contains markup on purpose, to check below that it is shown as plain text.
    auto *dialog = new FormDialog(QStringLiteral("Novo"), QStringLiteral("<b>x</b>"), QStringLiteral("Salvar"), &host);
    dialog->show();
    QSignalSpy submitted(dialog, &FormDialog::submitted);
    int answers = 0;
    // Each submitted signal sends one "coisa"/"novo" request and puts the button into its busy
    // label until the answer arrives.
    QObject::connect(dialog, &FormDialog::submitted, dialog, [&] {
        dialog->submit(h.catalogue.send(QStringLiteral("coisa"), QStringLiteral("novo")), QStringLiteral("Salvando..."),
                       [&](const Result<QJsonValue> &) { ++answers; });
    });
    dialog->submitButton()->click();
    // The second click lands while the first send is pending, so it emits nothing and sends
    // nothing.
    dialog->submitButton()->click();
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(h.count(QStringLiteral("coisa.novo")), 1);
    EXPECT_EQ(dialog->submitButton()->text(), QStringLiteral("Salvando..."));
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    dialog->reject(); // not while the answer is awaited
    EXPECT_TRUE(dialog->isVisible());
    // The answer runs the callback and gives the button back its label and its enabled state.
    h.ok(0);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(dialog->submitButton()->text(), QStringLiteral("Salvar"));
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogSubtitle"))->textFormat(), Qt::PlainText);

    // After a failed load the record cannot be submitted: the button stays disabled, clicks emit
    // nothing, and only Cancel still works.
    dialog->setLoadFailed(QStringLiteral("Erro ao carregar"));
    dialog->submitButton()->click();
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(submitted.count(), 1);
}

TEST(FormFields, AmountsAreReadThePortugueseWayAndDatesCanBeEmpty)
{
    AmountField amount;
    // A dot with a comma after it is a thousands separator and the comma is the decimal mark. A
    // lone dot, as in "12.5", is read as the decimal mark. Empty text reads as 0.
    const std::pair<const char *, double> cases[] = {
        {"1.234,56", 1234.56}, {"12,5", 12.5}, {"12.5", 12.5}, {"", 0}, {"1.234,5", 1234.5}};
    for (const auto &[typed, value] : cases) {
        amount.setText(QString::fromUtf8(typed));
        EXPECT_DOUBLE_EQ(amount.value(), value) << typed;
    }
    // Setting a value writes it with a decimal comma and two places and no thousands separator, so
    // 1234.5 becomes "1234,50". Zero is written as plain "0".
    amount.setValue(1234.5);
    EXPECT_EQ(amount.text(), QStringLiteral("1234,50"));
    EXPECT_DOUBLE_EQ(amount.value(), 1234.5);
    amount.setValue(0);
    EXPECT_EQ(amount.text(), QStringLiteral("0"));

    DateField date;
    EXPECT_EQ(date.iso(), QString());
    // setIso accepts a full timestamp but keeps only the date part. An empty field reports an
    // empty ISO string.
    date.setIso(QStringLiteral("2025-03-07T10:00:00"));
    EXPECT_EQ(date.iso(), QStringLiteral("2025-03-07"));
    date.clearDate();
    EXPECT_TRUE(date.isEmpty());
}

TEST(ToastHost, AToastShowsOnAHostThatHadNoneAndGoesWhenClosed)
{
    QWidget window;
    window.resize(800, 600);
    auto *host = new ToastHost(&window);
    window.show();
    EXPECT_FALSE(host->isVisible());
    // The host stays hidden until its first toast, and keeps the text exactly as given, markup
    // included.
    host->success(QStringLiteral("<b>Salvo</b>"));
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->texts(), QStringList{QStringLiteral("<b>Salvo</b>")});
    host->findChild<QPushButton *>(QStringLiteral("toastClose"))->click();
    // Removing a closed toast needs turns of the event loop, so the checks come after spinFor.
    spinFor(20);
    EXPECT_TRUE(host->texts().isEmpty());
    EXPECT_FALSE(host->isVisible());
}

TEST_F(PagedListTest, ARowOpensItsRecordWithoutADetailAndATwoLineColumnGetsTallRows)
{
    QList<QJsonValue> opened;
    ListSpec spec = thingsSpec();
    // With an open callback and no detail, clicking a row opens its record instead of expanding
    // it.
    spec.open = [&](const QJsonObject &row) { opened.append(row.value(u"cod")); };
    spec.columns[1].bold = [](const QJsonObject &) { return true; };
    spec.columns[1].subtitle = [](const QJsonObject &r) {
        return r.value(u"cod").toInt() == 2 ? QString() : QStringLiteral("razão");
    };
    make(std::move(spec));
    // A separate list built from the plain spec gives the row height when no column has a
    // subtitle, as a baseline.
    const int plainHeight = PagedList(h.catalogue, thingsSpec()).table()->verticalHeader()->defaultSectionSize();
    list->reload();
    h.ok(0, answer(page(1, 3), 3));
    auto *table = child<QTableView>("listTable");
    // A column with a subtitle needs two lines, so rows must be at least two font heights tall and
    // never shorter than the plain height.
    EXPECT_GE(table->verticalHeader()->defaultSectionSize(), std::max(plainHeight, 2 * table->fontMetrics().height()));
    table->clicked(list->model()->index(1, 0));
    // The click opened model row 1 (cod 2) and openRow(2) opens cod 3, so openRow takes a model
    // row index.
    list->openRow(2); // Enter
    EXPECT_EQ(opened, (QList<QJsonValue>{2, 3}));
    EXPECT_EQ(list->detail(), nullptr);

    const JsonTableModel *m = list->model();
    // FontRole carries a bold font only where the column's bold rule returns true; the column
    // without a rule returns an invalid variant.
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::FontRole).isValid());
    EXPECT_EQ(m->data(m->index(0, 1), JsonTableModel::SubtitleRole).toString(), QStringLiteral("razão"));
    // The subtitle rule returns an empty string for cod 2, so that row shows a single line.
    EXPECT_EQ(m->data(m->index(1, 1), JsonTableModel::SubtitleRole).toString(), QString());
    // Both lines are painted without trouble.
    table->resize(400, 300);
    table->grab();
}
