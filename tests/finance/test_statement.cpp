// The bank statement against a scripted session: tabs and filters, the
// balance in header and footer, the actions on ticked postings and the
// posting editor.

#include "tests/support/listfixture.h"
#include "ui/finance/postingeditor.h"
#include "ui/finance/statementview.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/toasthost.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace orvala;
using namespace orvala::test;
using orvala::finance::PostingEditor;
using orvala::finance::StatementView;

namespace {

// Drives StatementView, a paged list of bank postings, through a scripted session. Each
// extrato.listar answer carries a page of rows and the totals of inflows and outflows. From those
// totals the view shows header figures, a filtered-balance footer and a tone for the balance's
// sign. Bulk actions work on the ticked rows after a confirmation, and PostingEditor checks its
// fields one at a time before it sends a new or changed posting.
const QString kListar = QStringLiteral("extrato.listar");

// A row as listar returns it. It has no history (id 0, empty name), so the list falls back to
// histcmp. The value is copied into vlrc or vlrd by type C or D, and the date has a time part.
QJsonObject posting(int id, const QString &status, const QString &type, double value)
{
    return {{"id", id},
            {"tiplnc", type},
            {"tipfav", "F"},
            {"idfav", 4},
            {"nomefav", "Banco"},
            {"idhistp", 0},
            {"nomehistp", ""},
            {"idfrmpgto", 6},
            {"abv", "TED"},
            {"idcnt", 2},
            {"nomecnt", "Itaú"},
            {"dtalnc", "2026-03-10T00:00:00"},
            {"vlr", value},
            {"vlrc", type == u"C" ? value : 0},
            {"vlrd", type == u"D" ? value : 0},
            {"ndoc", ""},
            {"histcmp", "TARIFA"},
            {"obs", "x"},
            {"status", status}};
}

class StatementTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Today, fixed at 15 March 2026, becomes the date of a new posting.
        fmt::setTodayForTesting(QDate(2026, 3, 15));
        toasts = new ToastHost(&window);
        view = new StatementView(h.catalogue, toasts, &window);
        watchModels(view);
        window.resize(1200, 800);
        window.show();
        settle();
        h.okLast(QStringLiteral("cntfin.listar"), {{"items", QJsonArray{QJsonObject{{"id", 2}, {"nome", "Itaú"}}}}});
    }
    void TearDown() override { fmt::setTodayForTesting(QDate()); }
    // Each opened editor asks for the history and payment-form lookups, and this helper answers
    // both.
    void answerLookups()
    {
        h.okLast(QStringLiteral("histpad.listar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 3}, {"nome", "Tarifas"}}}}});
        h.okLast(QStringLiteral("pdv.listarFormasPgto"),
                 {{"formas", QJsonArray{QJsonObject{{"id", 6}, {"nome", "TED"}}}}});
    }

    QWidget window;
    ToastHost *toasts = nullptr;
    StatementView *view = nullptr;
};

TEST_F(StatementTest, TabsFiltersAndARedBalance)
{
    // The first request asks for page 1 with 50 rows and no status filter.
    EXPECT_EQ(h.lastParams(kListar), (QJsonObject{{"pagina", 1}, {"limite", 50}}));
    h.okLast(kListar, {{"items", QJsonArray{posting(1, "A", "D", 12.5), posting(2, "F", "C", 30)}},
                       {"total", 2},
                       {"tot_vlrc", 1000},
                       {"tot_vlrd", 1250}});
    EXPECT_EQ(label(view, "listHeaderTotal0"), QStringLiteral("Entradas: R$ 1.000,00"));
    EXPECT_EQ(label(view, "listHeaderTotal1"), QStringLiteral("Saídas: R$ 1.250,00"));
    // The balance 1000 - 1250 = -250 is negative, so both the header and the footer take the
    // danger tone.
    EXPECT_EQ(label(view, "listHeaderTotal2"), QStringLiteral("Saldo: -R$ 250,00"));
    EXPECT_EQ(find<QLabel>(view, "listHeaderTotal2")->property("tone").toString(), QStringLiteral("danger"));
    EXPECT_EQ(label(view, "listFooter"), QStringLiteral("Saldo filtrado:"));
    EXPECT_EQ(label(view, "listFooterValue"), QStringLiteral("-R$ 250,00"));
    EXPECT_EQ(find<QLabel>(view, "listFooterValue")->property("tone").toString(), QStringLiteral("danger"));
    // No history name: the complement; flows shown only where they apply.
    PagedList *list = view->list();
    EXPECT_EQ(cell(list, 0, "nomehistp"), QStringLiteral("TARIFA"));
    // A debit has no inflow, which is shown as a dash.
    EXPECT_EQ(cell(list, 0, "vlrc"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 0, "vlrd"), QStringLiteral("R$ 12,50"));
    EXPECT_EQ(cell(list, 1, "status"), QStringLiteral("Conciliado"));
    // The time part is dropped from the date.
    EXPECT_EQ(cell(list, 0, "dtalnc"), QStringLiteral("10/03/2026"));

    find<QTabBar>(view, "listTabs")->setCurrentIndex(2);
    // Tab 2 filters by status F.
    EXPECT_EQ(h.lastParams(kListar).value("status"), QJsonValue("F"));
    h.okLast(kListar, {{"items", QJsonArray{}}, {"total", 0}, {"tot_vlrc", 5}});
    EXPECT_TRUE(shown(view, "listEmpty"));
    // With only 5 in inflows the balance is no longer negative, and the tone becomes success.
    EXPECT_EQ(find<QLabel>(view, "listHeaderTotal2")->property("tone").toString(), QStringLiteral("success"));
}

TEST_F(StatementTest, ActionsConfirmAndSendTheTickedIds)
{
    h.okLast(kListar, {{"items", QJsonArray{posting(1, "A", "D", 10), posting(2, "A", "C", 20)}}, {"total", 2}});
    JsonTableModel *m = view->list()->model();
    struct Case
    {
        const char *button;
        const char *question;
        QString command;
    };
    const Case cases[] = {
        {"listBulk_reconcile", "Conciliar os registros selecionados?", QStringLiteral("extrato.conciliar")},
        {"listBulk_undo", "Desfazer a conciliação dos registros selecionados?", QStringLiteral("extrato.desfazer")},
        {"listBulk_trash", "Mover para a lixeira?", QStringLiteral("extrato.excluir")},
    };
    for (const Case &c : cases) {
        // Row 1 is ticked before row 0, and the ids go out in ticking order, 2 then 1, not in row
        // order.
        m->setSelected(m->rows().at(1).toObject(), true);
        m->setSelected(m->rows().at(0).toObject(), true);
        find<QPushButton>(view, c.button)->click();
        QString question;
        // Answers the confirmation dialog with yes and reads back its question.
        ASSERT_TRUE(answerConfirmation(view, true, &question));
        EXPECT_EQ(question, QString::fromUtf8(c.question));
        EXPECT_EQ(h.lastParams(c.command).value("ids"), QJsonValue("2,1"));
        // A refusal without a message shows the generic Erro.
        h.refuse(h.indexOf(c.command), {});
        EXPECT_EQ(label(view, "listError"), QStringLiteral("Erro"));
        // Answers the list again with two pending rows, so the next case starts from the same
        // state.
        h.okLast(kListar, {{"items", QJsonArray{posting(1, "A", "D", 10), posting(2, "A", "C", 20)}}, {"total", 2}});
    }
}

TEST_F(StatementTest, EditorStartsAsInflowAndRestoresTrashedPostingsAsPending)
{
    h.okLast(kListar, {{"items", QJsonArray{posting(1, "L", "D", 12.5)}}, {"total", 1}});
    find<QTabBar>(view, "listTabs")->setCurrentIndex(3);
    // An empty record opens the editor for a new posting.
    PostingEditor *editor = view->openEditor({});
    answerLookups();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Novo Lançamento"));
    // A new posting defaults to inflow C, pending status A and today's date.
    EXPECT_EQ(editor->record().value("tiplnc"), QJsonValue("C"));
    EXPECT_EQ(editor->record().value("status"), QJsonValue("A"));
    EXPECT_EQ(editor->record().value("dtalnc"), QJsonValue("2026-03-15"));
    editor->submitButton()->click();
    // Validation stops at the first missing field, in this order: party, history, payment form,
    // account, value.
    EXPECT_EQ(editor->errorText(), QStringLiteral("Informe o favorecido"));
    find<QLineEdit>(editor, "partyCode")->setText("4");
    editor->submitButton()->click();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Informe o histórico padrão"));
    find<LookupSelect>(editor, "postingHistory")->setValue(3);
    editor->submitButton()->click();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Informe a forma de pagamento"));
    find<LookupSelect>(editor, "postingForm")->setValue(6);
    editor->submitButton()->click();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Informe a conta caixa/banco"));
    find<LookupSelect>(editor, "postingAccount")->setValue(2);
    // A non-numeric value counts as not above zero.
    find<QLineEdit>(editor, "postingValue")->setText("abc");
    editor->submitButton()->click();
    EXPECT_EQ(editor->errorText(), QStringLiteral("Valor deve ser maior que zero"));
    // None of the failed checks sent extrato.novo.
    EXPECT_EQ(h.count(QStringLiteral("extrato.novo")), 0);
    editor->reject();
    settle();

    PostingEditor *edit = view->openEditor(posting(1, "L", "D", 12.5));
    answerLookups();
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("Editar Lançamento"));
    edit->submitButton()->click();
    EXPECT_EQ(edit->errorText(), QStringLiteral("Informe o histórico padrão")); // the row has none
    find<LookupSelect>(edit, "postingHistory")->setValue(3);
    edit->submitButton()->click();
    const QJsonObject sent = h.lastParams(QStringLiteral("extrato.alterar"));
    // The row's status L goes out as A. The type, id, value and observation are kept, and the date
    // loses its time part.
    EXPECT_EQ(sent.value("status"), QJsonValue("A"));
    EXPECT_EQ(sent.value("tiplnc"), QJsonValue("D"));
    EXPECT_EQ(sent.value("id"), QJsonValue(1));
    EXPECT_EQ(sent.value("vlr"), QJsonValue(12.5));
    EXPECT_EQ(sent.value("dtalnc"), QJsonValue("2026-03-10"));
    EXPECT_EQ(sent.value("obs"), QJsonValue("x"));
    h.refuse(h.indexOf(QStringLiteral("extrato.alterar")), QStringLiteral("Lançamento 1 está cancelado"));
    // The server's refusal is shown inside the editor.
    EXPECT_EQ(edit->errorText(), QStringLiteral("Lançamento 1 está cancelado"));

    // A reconciled posting starts reconciled.
    PostingEditor *reconciled = view->openEditor(posting(2, "F", "C", 5));
    // A reconciled posting's status F is kept as it is.
    EXPECT_EQ(reconciled->record().value("status"), QJsonValue("F"));
}

} // namespace
