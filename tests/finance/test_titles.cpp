// Receivables and payables against a scripted session: what the list sends,
// what it shows, the selection and its actions, the settlement dialog and
// the title editor.

#include "tests/support/listfixture.h"
#include "ui/finance/settlementdialog.h"
#include "ui/finance/titleeditor.h"
#include "ui/finance/titlesview.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/statcard.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using orvala::finance::SettlementDialog;
using orvala::finance::TitleEditor;
using orvala::finance::TitlesView;

namespace {

// Drives TitlesView, its SettlementDialog and its TitleEditor against the fixture's scripted
// session, answering or refusing each request the view sends, so each test decides exactly what
// the server returned. title and page build rows and pages with the server's field names. The
// fixture pins today to 2026-03-15, so overdue tinting and default dates are fixed. Dialogs opened
// from the view first request two lookups, which answerLookups answers before any field is
// touched. Expected strings are the pt-BR text and currency the widgets render.
const QString kListar = QStringLiteral("previsao.listar");

// vlr and vlrsld both take the balance. ndoc is NF plus the id, which the refusal messages below
// reuse. The status letters in the tests are A pending, P partial, F settled and L trash, and side
// is C for receivables or D for payables.
QJsonObject title(int id, const QString &status, const QString &due, double balance, const QString &side = "C")
{
    return {{"id", id},
            {"tiplnc", side},
            {"tipfav", "C"},
            {"idfav", 7},
            {"nomefav", "Ana Souza"},
            {"idhistp", 3},
            {"nomehistp", "Venda de mercadorias"},
            {"idtipdoc", 2},
            {"abv", "BOL"},
            {"idcnt", 1},
            {"dtaemiss", "2026-03-01"},
            {"dtavnc", due},
            {"vlr", balance},
            {"vlrsld", balance},
            {"ndoc", QStringLiteral("NF%1").arg(id)},
            {"histcmp", ""},
            {"obs", "nota antiga"},
            {"status", status}};
}

QJsonObject page(const QJsonArray &items, int total, double receber = 0, double pagar = 0)
{
    // total is the record count across all pages and drives the pager. tot_vlrc and tot_vlrd are
    // the receivable and payable sums shown in the header and footer.
    return {{"items", items}, {"total", total}, {"tot_vlrc", receber}, {"tot_vlrd", pagar}};
}

class TitlesTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Overdue checks, the default settlement date and the default due date below all assume
        // this date.
        fmt::setTodayForTesting(QDate(2026, 3, 15));
        toasts = new ToastHost(&window);
        window.resize(1200, 800);
    }
    // Clears the pinned date, so later tests see the real one.
    void TearDown() override { fmt::setTodayForTesting(QDate()); }

    void open(const QString &side = QStringLiteral("C"))
    {
        view = new TitlesView(h.catalogue, toasts, side, &window);
        watchModels(view);
        window.show();
        settle();
        // Opening requests the account list and the first page. Only the accounts are answered
        // here, and each test answers the pending previsao.listar itself.
        h.okLast(QStringLiteral("cntfin.listar"),
                 {{"items", QJsonArray{QJsonObject{{"id", 1}, {"nome", "Caixa Geral"}},
                                       QJsonObject{{"id", 2}, {"nome", "Banco do Brasil"}}}}});
    }
    void answerList(const QJsonObject &data) { h.okLast(kListar, data); }
    PagedList *list() const { return view->list(); }
    void tick(int source)
    {
        JsonTableModel *m = list()->model();
        // Selects through the model without a click. The selection keeps the order of these calls,
        // and that order is the order the ids are sent in.
        m->setSelected(m->rows().at(source).toObject(), true);
    }
    // Answers the lookups a dialog sends when it opens.
    void answerLookups()
    {
        h.okLast(QStringLiteral("histpad.listar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 3}, {"nome", "Venda de mercadorias"}}}}});
        h.okLast(QStringLiteral("pdv.listarFormasPgto"),
                 {{"formas", QJsonArray{QJsonObject{{"id", 2}, {"nome", "Boleto bancário"}, {"abv", "BOL"}}}}});
    }
    // Sets the lookup's value directly, as if the user had picked it.
    static void choose(LookupSelect *box, int value) { box->setValue(value); }

    QWidget window;
    ToastHost *toasts = nullptr;
    TitlesView *view = nullptr;
};

TEST_F(TitlesTest, RequestsCarrySideTabSearchDatesAndPage)
{
    open();
    EXPECT_EQ(h.count(QStringLiteral("cntfin.listar")), 1);
    QJsonObject p = h.lastParams(kListar);
    // The first request has no status and no search or dates, only the side and the first page of
    // 50.
    EXPECT_EQ(p, (QJsonObject{{"tiplnc", "C"}, {"pagina", 1}, {"limite", 50}}));
    answerList(page({title(1, "A", "2026-03-20", 10)}, 1, 10));

    struct Case
    {
        int tab;
        const char *status; // nullptr: not sent
    };
    // Tab index to status sent: 1 A, 2 F, 3 P, 4 L. Tab 0 sends no status key at all.
    for (const Case c : {Case{1, "A"}, Case{2, "F"}, Case{3, "P"}, Case{4, "L"}, Case{0, nullptr}}) {
        find<QTabBar>(view, "listTabs")->setCurrentIndex(c.tab);
        p = h.lastParams(kListar);
        EXPECT_EQ(p.value("status").toString(), c.status ? QString::fromLatin1(c.status) : QString()) << c.tab;
        // Checks that the key is absent, not merely empty.
        EXPECT_EQ(p.contains("status"), c.status != nullptr);
        answerList(page({}, 0));
    }
    EXPECT_EQ(find<QTabBar>(view, "listTabs")->tabText(2), QStringLiteral("Recebidos"));

    // Each keystroke searches (trimmed), Enter too; the dates are sent.
    auto *search = find<QLineEdit>(view, "listSearch");
    const int before = h.count(kListar);
    QTest::keyClicks(search, "an ");
    settle();
    // Typing "an " gives at least one request per keystroke, and the trailing space is trimmed
    // from busca.
    EXPECT_GE(h.count(kListar), before + 2);
    EXPECT_EQ(h.lastParams(kListar).value("busca"), QJsonValue("an"));
    find<DateField>(view, "listStartDate")->setIso("2026-03-01");
    find<DateField>(view, "listEndDate")->setIso("2026-03-31");
    p = h.lastParams(kListar);
    EXPECT_EQ(p.value("dtaini"), QJsonValue("2026-03-01"));
    EXPECT_EQ(p.value("dtafim"), QJsonValue("2026-03-31"));
    // A date change sends a new request that starts again at page 1.
    EXPECT_EQ(p.value("pagina"), QJsonValue(1));
    const int beforeEnter = h.count(kListar);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(h.count(kListar), beforeEnter + 1);
    find<QPushButton>(view, "listRefresh")->click();
    // The button shows the loading text until the answer arrives and then goes back to "Filtrar".
    EXPECT_EQ(find<QPushButton>(view, "listRefresh")->text(), QStringLiteral("Carregando…"));
    answerList(page({}, 0));
    EXPECT_EQ(find<QPushButton>(view, "listRefresh")->text(), QStringLiteral("Filtrar"));
}

TEST_F(TitlesTest, PayablesSayPayAndSendD)
{
    open(QStringLiteral("D"));
    EXPECT_EQ(h.lastParams(kListar).value("tiplnc"), QJsonValue("D"));
    answerList(page({title(1, "A", "2026-03-20", 10, "D")}, 1, 0, 1234.5));
    EXPECT_EQ(label(view, "listHeading"), QStringLiteral("Contas a Pagar"));
    // The header total comes from tot_vlrd on this side, formatted with a dot for thousands and a
    // comma for decimals.
    EXPECT_EQ(label(view, "listHeaderTotal0"), QStringLiteral("Pagar: R$ 1.234,50"));
    EXPECT_EQ(label(view, "listFooter"), QStringLiteral("A Pagar:"));
    EXPECT_EQ(find<QTabBar>(view, "listTabs")->tabText(2), QStringLiteral("Pagos"));
    EXPECT_EQ(find<QPushButton>(view, "listBulk_settle")->text(), QStringLiteral("Pagar"));
}

TEST_F(TitlesTest, TotalsPagerAndMissingFields)
{
    open();
    QJsonArray rows;
    for (int i = 1; i <= 50; ++i)
        rows.append(title(i, "A", "2026-04-01", 10));
    answerList(page(rows, 51, 510));
    EXPECT_EQ(label(view, "listSummary"), QStringLiteral("51 registro(s)"));
    EXPECT_EQ(label(view, "listHeaderTotal0"), QStringLiteral("Receber: R$ 510,00"));
    EXPECT_EQ(label(view, "listFooterValue"), QStringLiteral("R$ 510,00"));
    EXPECT_TRUE(shown(view, "listPrev"));
    // 51 records at 50 per page give 2 pages. Prev is disabled on the first page.
    EXPECT_EQ(label(view, "listPage"), QStringLiteral("1 / 2"));
    EXPECT_FALSE(find<QPushButton>(view, "listPrev")->isEnabled());
    EXPECT_TRUE(find<QPushButton>(view, "listNext")->isEnabled());
    find<QPushButton>(view, "listNext")->click();
    EXPECT_EQ(h.lastParams(kListar).value("pagina"), QJsonValue(2));
    // An answer without its fields: dashes and zeros.
    answerList(QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 99}}}}});
    EXPECT_EQ(cell(list(), 0, "nomefav"), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, "ndoc"), QStringLiteral("—"));
    EXPECT_EQ(label(view, "listHeaderTotal0"), QStringLiteral("Receber: R$ 0,00"));
    EXPECT_FALSE(shown(view, "listPrev")); // at most one page
}

TEST_F(TitlesTest, OnlyPendingTitlesPastDueAreTintedRed)
{
    open();
    answerList(page({title(1, "A", "2026-03-14", 10), title(2, "A", "2026-03-15", 10),
                     title(3, "P", "2026-03-14T00:00:00", 10), title(4, "F", "2026-03-01", 0),
                     title(5, "L", "2026-03-01", 10), title(6, "A", "", 10)},
                    6));
    JsonTableModel *m = list()->model();
    const int due = column(m, "dtavnc");
    // The row tint is read at column 1. The due-date tone and the bold font are read at the dtavnc
    // column.
    const auto tint = [m](int row) { return m->data(m->index(row, 1), Qt::BackgroundRole); };
    const auto dueTone = [m, due](int row) { return m->data(m->index(row, due), JsonTableModel::ToneRole).toInt(); };
    // Today is 03-15, so the pending title due 03-14 is overdue and gets the danger tone and a
    // bold date. The one due 03-15 is not overdue. The partial one, although due 03-14, stays
    // neutral.
    EXPECT_TRUE(tint(0).isValid()); // pending, due yesterday
    EXPECT_EQ(dueTone(0), static_cast<int>(Tone::Danger));
    EXPECT_TRUE(m->data(m->index(0, due), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(m->index(2, due), Qt::FontRole).isValid());
    EXPECT_FALSE(tint(1).isValid()); // due today
    EXPECT_FALSE(tint(2).isValid()); // partial
    EXPECT_EQ(dueTone(2), static_cast<int>(Tone::Neutral));
    EXPECT_EQ(tint(3).value<QColor>().rgb(), toneColour(Tone::Success).rgb()); // settled
    EXPECT_FALSE(tint(5).isValid());                                           // no due date
    EXPECT_EQ(cell(list(), 3, "status"), QStringLiteral("Baixado"));
    EXPECT_EQ(cell(list(), 2, "status"), QStringLiteral("Parcial"));
    EXPECT_EQ(cell(list(), 4, "status"), QStringLiteral("Lixeira"));
    EXPECT_EQ(cell(list(), 0, "dtavnc"), QStringLiteral("14/03/2026"));
}

TEST_F(TitlesTest, SelectionKeepsTheOrderAndActionsConfirmFirst)
{
    open();
    answerList(page(
        {title(11, "A", "2026-04-01", 10), title(12, "A", "2026-04-02", 20.5), title(13, "F", "2026-04-03", 0)}, 3));
    // A click on a row ticks it; the order of ticking is the order sent.
    Q_EMIT list()->table()->clicked(list()->model()->index(2, 2));
    tick(0);
    EXPECT_EQ(list()->selectedIds(), (QStringList{"13", "11"}));
    EXPECT_EQ(label(view, "listSelectionCount"), QStringLiteral("2 selecionado(s) · R$ 10,00"));

    find<QPushButton>(view, "listBulk_undo")->click();
    QString question;
    ASSERT_TRUE(answerConfirmation(view, true, &question));
    EXPECT_EQ(question, QStringLiteral("Desfazer a baixa dos registros selecionados?"));
    // The ids go comma-joined in selection order.
    EXPECT_EQ(h.lastParams(QStringLiteral("previsao.desfazerbaixa")).value("ids"), QJsonValue("13,11"));
    const int loads = h.count(kListar);
    // A refusal shows its message, does not reload the list and keeps the selection.
    h.refuse(h.indexOf(QStringLiteral("previsao.desfazerbaixa")), QStringLiteral("Título NF11 não tem baixa"));
    EXPECT_EQ(label(view, "listError"), QStringLiteral("Título NF11 não tem baixa"));
    EXPECT_EQ(h.count(kListar), loads);
    EXPECT_EQ(list()->selectedIds().size(), 2); // kept

    // "Não" sends nothing; select-all gives page order.
    list()->model()->clearSelection();
    // Selecting the page gives page order, not click order.
    find<QCheckBox>(view, "listSelectPage")->click();
    EXPECT_EQ(list()->selectedIds(), (QStringList{"11", "12", "13"}));
    find<QPushButton>(view, "listBulk_trash")->click();
    // Answering no sends nothing, so the next click asks again.
    ASSERT_TRUE(answerConfirmation(view, false, &question));
    EXPECT_EQ(question, QStringLiteral("Mover os registros selecionados para a lixeira?"));
    EXPECT_EQ(h.count(QStringLiteral("previsao.excluir")), 0);
    find<QPushButton>(view, "listBulk_trash")->click();
    ASSERT_TRUE(answerConfirmation(view, true));
    EXPECT_EQ(h.lastParams(QStringLiteral("previsao.excluir")).value("ids"), QJsonValue("11,12,13"));
    h.okLast(QStringLiteral("previsao.excluir"));
    // Success reloads the current page, and the new page comes back with no selection.
    EXPECT_EQ(h.count(kListar), loads + 1); // the current page again
    answerList(page({title(11, "L", "2026-04-01", 10)}, 1));
    EXPECT_TRUE(list()->selectedIds().isEmpty());
}

TEST_F(TitlesTest, AnActionThatEmptiesTheLastPageShowsTheLastPageWithRows)
{
    open();
    QJsonArray rows;
    for (int i = 1; i <= 50; ++i)
        rows.append(title(i, "A", "2026-04-01", 10));
    answerList(page(rows, 51));
    find<QPushButton>(view, "listNext")->click();
    answerList(page({title(51, "A", "2026-05-01", 10)}, 51));
    tick(0);
    find<QPushButton>(view, "listBulk_trash")->click();
    ASSERT_TRUE(answerConfirmation(view, true));
    h.okLast(QStringLiteral("previsao.excluir"));
    // Trashing the only row of page 2 reloads page 2 first.
    EXPECT_EQ(h.lastParams(kListar).value("pagina"), QJsonValue(2));
    answerList(page({}, 50)); // the trashed title left the "Pendentes" tab
    // That answer is empty with total 50, so the view asks for page 1, the last page that still
    // has rows (50 records at 50 per page).
    EXPECT_EQ(h.lastParams(kListar).value("pagina"), QJsonValue(1));
    answerList(page(rows, 50));
    EXPECT_EQ(list()->model()->rowsHeld(), 50);
    EXPECT_FALSE(shown(view, "listEmpty"));
}

// The postings of a settlement live outside its fields: they go with its
// draft, come back with "Restaurar" and are what the settlement then sends;
// sending it removes the draft.
TEST_F(TitlesTest, SettlementDraftKeepsItsPostings)
{
    // A short delay makes draft writes happen quickly. The default is restored at the end.
    FormDraft::setDelayForTesting(10);
    QTemporaryDir dir;
    ClientLog log;
    auto *drafts = new DraftStore(dir.path(), log, &window);
    open();
    answerList(page({title(21, "A", "2026-04-01", 60), title(22, "P", "2026-04-02", 40)}, 2));
    // Ticking 22 before 21 makes that the order of the settled ids.
    tick(1);
    tick(0);
    SettlementDialog *first = view->openSettlement();
    answerLookups();
    find<DateField>(first, "settlementDate")->setIso(QStringLiteral("2026-03-10"));
    choose(find<LookupSelect>(first, "postingAccount"), 1);
    choose(find<LookupSelect>(first, "postingHistory"), 3);
    choose(find<LookupSelect>(first, "postingForm"), 2);
    for (const char *value : {"60", "40"}) {
        find<QLineEdit>(first, "postingValue")->setText(QString::fromLatin1(value));
        ASSERT_TRUE(first->addPosting());
    }
    const QJsonArray postings = first->postings();
    const QString file = drafts->filePath(first->draft()->key());
    // Waits until the file holds the second posting, so the draft on disk includes both postings
    // before the dialog closes.
    ASSERT_TRUE(spinUntil([&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("\"vlr\":40");
    }));
    first->markClean();
    first->reject();
    settle();

    SettlementDialog *second = view->openSettlement();
    answerLookups();
    drafts->waitForWrites();
    settle();
    // The second dialog finds the draft and offers it. Submitting stays disabled until the offer
    // is answered.
    ASSERT_TRUE(second->draft()->offer()->isVisible());
    EXPECT_FALSE(second->submitButton()->isEnabled());
    second->draft()->restoreButton()->click();
    EXPECT_EQ(second->postings(), postings);
    EXPECT_EQ(find<DateField>(second, "settlementDate")->iso(), QStringLiteral("2026-03-10"));
    ASSERT_TRUE(second->submitButton()->isEnabled());
    second->submitButton()->click();
    EXPECT_EQ(h.lastParams(QStringLiteral("previsao.baixar")).value("lancamentos").toArray().size(), 2);
    h.okLast(QStringLiteral("previsao.baixar"));
    drafts->waitForWrites();
    // A successful settlement removes the draft file.
    EXPECT_FALSE(QFile::exists(file));
    FormDraft::setDelayForTesting(-1);
}

TEST_F(TitlesTest, SettlementChecksPostingsAndTiles)
{
    open();
    answerList(page({title(21, "A", "2026-04-01", 60), title(22, "P", "2026-04-02", 40)}, 2));
    tick(1);
    tick(0);
    SettlementDialog *dialog = view->openSettlement();
    ASSERT_NE(dialog, nullptr);
    answerLookups();
    // The tick order makes the ids sent below "22,21". The total to settle is the balances 60 plus
    // 40, which gives R$ 100,00.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Baixa — Contas a Receber"));
    auto *confirm = dialog->submitButton();
    EXPECT_FALSE(confirm->isEnabled());

    // The box's checks, in order, then the value read the pt-BR way.
    auto *value = find<QLineEdit>(dialog, "postingValue");
    struct Step
    {
        const char *objectName; // the choice made before trying
        int choice;
        const char *typed;
        const char *message;
    };
    // Missing choices are reported one at a time in this order: account, history, form, then
    // value. Both "abc" and "0" fail the value check, and no posting is added.
    const Step steps[] = {
        {nullptr, 0, "10", "Informe a conta caixa/banco"},
        {"postingAccount", 2, "10", "Informe o histórico padrão"},
        {"postingHistory", 3, "10", "Informe a forma de pagamento"},
        {"postingForm", 2, "abc", "Informe um valor maior que zero"},
        {nullptr, 0, "0", "Informe um valor maior que zero"},
    };
    for (const Step &s : steps) {
        if (s.objectName)
            choose(find<LookupSelect>(dialog, s.objectName), s.choice);
        value->setText(QString::fromLatin1(s.typed));
        EXPECT_FALSE(dialog->addPosting());
        EXPECT_EQ(dialog->boxMessage(), QString::fromUtf8(s.message));
    }
    EXPECT_TRUE(dialog->postings().isEmpty());

    // Two of 60,00 against 100,00.
    value->setText("60");
    // Enter in the value field adds the posting, like addPosting.
    QTest::keyClick(value, Qt::Key_Return);
    // The value is read the pt-BR way: "1.234,56" becomes 1234.56.
    value->setText("1.234,56");
    ASSERT_TRUE(dialog->addPosting());
    EXPECT_DOUBLE_EQ(dialog->postings().at(1).toObject().value("vlr").toDouble(), 1234.56);
    // removePosting takes the number a posting got when it was added (1, 2, 3 here), which stays
    // valid after a removal.
    dialog->removePosting(2);
    value->setText("60,00");
    find<QLineEdit>(dialog, "postingComplement")->setText("pix");
    ASSERT_TRUE(dialog->addPosting());
    EXPECT_TRUE(value->text().isEmpty());
    EXPECT_EQ(find<StatCard>(dialog, "tileTotal")->value(), QStringLiteral("R$ 100,00"));
    // The postings left are 60 + 60 = 120 against 100, so nothing remains and the 20 over shows as
    // a credit. Confirm is allowed even with that excess.
    EXPECT_EQ(find<StatCard>(dialog, "tileLaunched")->value(), QStringLiteral("R$ 120,00"));
    EXPECT_EQ(find<StatCard>(dialog, "tileRemaining")->value(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(find<StatCard>(dialog, "tileCredit")->value(), QStringLiteral("R$ 20,00"));
    EXPECT_EQ(find<StatCard>(dialog, "tileCredit")->tone(), Tone::Success);
    EXPECT_TRUE(confirm->isEnabled());
    dialog->removePosting(3);
    // Removing one 60 leaves 100 - 60 = 40 remaining, shown as a warning.
    EXPECT_EQ(find<StatCard>(dialog, "tileRemaining")->value(), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(find<StatCard>(dialog, "tileRemaining")->tone(), Tone::Warning);
    dialog->removePosting(1);
    // With no postings left, confirming is disabled again.
    EXPECT_FALSE(confirm->isEnabled());
    value->setText("60");
    ASSERT_TRUE(dialog->addPosting());
    value->setText("40");
    find<QLineEdit>(dialog, "postingComplement")->setText("pix");
    ASSERT_TRUE(dialog->addPosting());

    confirm->click();
    const QJsonObject sent = h.lastParams(QStringLiteral("previsao.baixar"));
    EXPECT_EQ(sent.value("ids"), QJsonValue("22,21"));
    // The settlement date and each posting's dtalnc default to the pinned today. The first posting
    // had no complement, so its object has no histcmp key.
    EXPECT_EQ(sent.value("dtabaixa"), QJsonValue("2026-03-15"));
    const QJsonArray lines = sent.value("lancamentos").toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(
        lines.at(0).toObject(),
        (QJsonObject{
            {"tiplnc", "C"}, {"idcnt", 2}, {"idhistp", 3}, {"idtipdoc", 2}, {"dtalnc", "2026-03-15"}, {"vlr", 60}}));
    EXPECT_EQ(lines.at(1).toObject().value("histcmp"), QJsonValue("pix"));
    EXPECT_FALSE(confirm->isEnabled()); // while sending

    // A refusal keeps the dialog and its postings.
    h.refuse(h.indexOf(QStringLiteral("previsao.baixar")), QStringLiteral("Título NF21 já está baixado"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Título NF21 já está baixado"));
    EXPECT_EQ(dialog->postings().size(), 2);
    const int loads = h.count(kListar);
    confirm->click();
    h.okLast(QStringLiteral("previsao.baixar"));
    EXPECT_EQ(h.count(kListar), loads + 1);
    // Success reloads the list and removes the dialog from the view.
    EXPECT_EQ(view->findChild<SettlementDialog *>(), nullptr);
}

TEST_F(TitlesTest, EditorChecksInOrderAndSendsInstalments)
{
    open();
    answerList(page({title(31, "A", "2026-04-01", 100)}, 1));
    TitleEditor *editor = view->openEditor({});
    answerLookups();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Nova Conta — Receber"));
    EXPECT_EQ(editor->submitButton()->text(), QStringLiteral("Cadastrar"));
    struct Step
    {
        const char *objectName;
        QJsonValue choice;
        const char *message;
    };
    // Each submit reports only the first missing field, in this order: party, history, form,
    // account, then value. The party is typed into a line edit, and the other fields are lookups.
    const Step steps[] = {
        {nullptr, {}, "Informe o favorecido"},
        {"partyCode", "7", "Informe o histórico padrão"},
        {"titleHistory", 3, "Informe a forma de pagamento"},
        {"titleForm", 2, "Informe a conta caixa/banco"},
        {"titleAccount", 1, "Valor deve ser maior que zero"},
        {"titleValue", "abc", "Valor deve ser maior que zero"},
    };
    for (const Step &s : steps) {
        if (s.objectName) {
            // Line edits take the choice as text, and everything else goes to a LookupSelect.
            if (auto *line = editor->findChild<QLineEdit *>(QLatin1StringView(s.objectName)))
                line->setText(s.choice.toString());
            else
                find<LookupSelect>(editor, s.objectName)->setValue(s.choice);
        }
        editor->submitButton()->click();
        EXPECT_EQ(editor->errorText(), QString::fromUtf8(s.message));
    }
    EXPECT_EQ(h.count(QStringLiteral("previsao.novo")), 0);

    find<QLineEdit>(editor, "titleValue")->setText("100");
    find<QLineEdit>(editor, "titleInstalments")->setText("3");
    // The note multiplies the value by the instalments: 3 × R$ 100,00 = R$ 300,00.
    EXPECT_EQ(editor->note(),
              QStringLiteral("Serão geradas 3 parcelas de R$ 100,00 com vencimentos mensais. Total: R$ 300,00"));
    find<QLineEdit>(editor, "titleInstalments")->setText("x");
    // A count that cannot be read counts as one instalment, and then no note is shown.
    EXPECT_TRUE(editor->note().isEmpty()); // unreadable: one instalment
    find<QLineEdit>(editor, "titleInstalments")->setText("3");
    editor->submitButton()->click();
    QJsonObject sent = h.lastParams(QStringLiteral("previsao.novo"));
    EXPECT_EQ(sent.value("parcelas"), QJsonValue(3));
    EXPECT_EQ(sent.value("vlr"), QJsonValue(100));
    EXPECT_EQ(sent.value("tiplnc"), QJsonValue("C"));
    EXPECT_EQ(sent.value("idfav"), QJsonValue(7));
    // Without a chosen due date the pinned today is sent.
    EXPECT_EQ(sent.value("dtavnc"), QJsonValue("2026-03-15"));
    h.refuse(h.indexOf(QStringLiteral("previsao.novo")), QString());
    // A refusal with an empty message falls back to "Erro ao salvar".
    EXPECT_EQ(editor->errorText(), QStringLiteral("Erro ao salvar"));
    editor->submitButton()->click();
    h.okLast(QStringLiteral("previsao.novo"));
    // Success closes the editor.
    EXPECT_EQ(view->findChild<TitleEditor *>(), nullptr);

    // Editing: the row's fields, parcelas 1, obs as loaded.
    TitleEditor *edit = view->openEditor(title(31, "A", "2026-04-01T10:00:00", 1234.5));
    answerLookups();
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("Editar Conta — Receber"));
    // The loaded value is shown with a decimal comma and no thousands separator. The instalment
    // field does not exist when editing.
    EXPECT_EQ(find<QLineEdit>(edit, "titleValue")->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->findChild<QLineEdit *>("titleInstalments"), nullptr);
    find<QLineEdit>(edit, "titleValue")->setText("1.234,56");
    edit->submitButton()->click();
    sent = h.lastParams(QStringLiteral("previsao.alterar"));
    EXPECT_EQ(sent.value("id"), QJsonValue(31));
    EXPECT_EQ(sent.value("parcelas"), QJsonValue(1));
    EXPECT_EQ(sent.value("vlr"), QJsonValue(1234.56));
    // Only the date part of the row's due date-time is sent. parcelas is 1 and obs is kept as
    // loaded.
    EXPECT_EQ(sent.value("dtavnc"), QJsonValue("2026-04-01"));
    EXPECT_EQ(sent.value("obs"), QJsonValue("nota antiga"));
    EXPECT_EQ(sent.value("idhistp"), QJsonValue(3));
}

} // namespace
