/*
 * Checks the cash registers screen. The screen loads registers and their open sessions into cards
 * and a records table. It opens a register with a password and can force-close a session left
 * open, and its draft of the opening form never stores the password. It also closes a session,
 * creates, edits and deletes registers, and keeps the history tab in step with its filters. The
 * fixture places the view and a ToastHost in a window it shows, so toast texts can be read. Each
 * load sends caixa.listar and caixa.ctrllistar together, and answerLoad settles both so the cards
 * reflect one consistent state.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/cashclosedialog.h"
#include "ui/sales/cashopendialog.h"
#include "ui/sales/cashregisterdialog.h"
#include "ui/sales/cashregistersview.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/toasthost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::CashRegistersView;

namespace {

const QString kListar = QStringLiteral("caixa.listar");
const QString kCtrl = QStringLiteral("caixa.ctrllistar");
const QString kAbrir = QStringLiteral("caixa.abrir");

// openSession defaults to Null, meaning no session is open. hrsabtr carries seconds so the tests
// can check that they are cut to HH:MM.
QJsonObject cashRegister(int cod, const QString &name, const QJsonValue &openSession = QJsonValue::Null)
{
    return QJsonObject{{"cod", cod},
                       {"nome", name},
                       {"hrsabtr", "08:00:00"},
                       {"hrsfecha", "18:00"},
                       {"ctrlfnccxvnd", false},
                       {"staabtrfch", true},
                       {"codctrlcx_aberto", openSession},
                       {"codemp", 1}};
}

// An open session (status A) on register codcx. vlrtot is the total shown on the register's card
// and prefilled when closing.
QJsonObject session(int cod, int codcx, double total)
{
    return QJsonObject{{"cod", cod},
                       {"status", "A"},
                       {"codcx", codcx},
                       {"nomecx", "Caixa 1"},
                       {"dtabrt", "2025-03-07 08:00"},
                       {"nomerspbrt", "Ana"},
                       {"vlrabrt", 100},
                       {"vlrtot", total}};
}

class CashRegistersTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Both raw pointers are children of window, which owns and deletes them.
        toasts = new ToastHost(&window);
        view = new CashRegistersView(h.catalogue, toasts, &window);
        watchModels(view);
        window.show(); // toasts count only while shown
    }

    // Answers the registers load sent last with these registers and sessions.
    void answerLoad(const QJsonArray &registers, const QJsonArray &sessions)
    {
        h.ok(h.indexOf(kListar), QJsonObject{{"items", registers}});
        h.ok(h.indexOf(kCtrl), QJsonObject{{"sessoes", sessions}});
    }
    // Cards are looked up by an object name built from the register's cod, so the lookup yields
    // null when the card is absent.
    QWidget *card(int cod) const { return view->findChild<QWidget *>(QStringLiteral("registerCard_%1").arg(cod)); }
    template <typename T>
    T *in(QWidget *parent, const char *name) const
    {
        return parent->findChild<T *>(QLatin1StringView(name));
    }
    // The view's currently open dialog, or null once it has closed.
    FormDialog *dialog() const { return view->openDialog(); }

    QWidget window;
    ToastHost *toasts = nullptr;
    CashRegistersView *view = nullptr;
};

} // namespace

TEST_F(CashRegistersTest, LoadsRegistersWithTheirOpenSessionsAndShowsTheirCards)
{
    // Construction sends two requests: registers limited to 100, and sessions with status A.
    ASSERT_EQ(h.sends().size(), 2);
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":100})"));
    EXPECT_EQ(h.lastParams(kCtrl), obj(R"({"status":"A"})"));
    auto *refresh = in<QPushButton>(view, "cashRefresh");
    // While loading, refresh is disabled and three placeholder cards stand in for the registers.
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(view->findChildren<QWidget *>(QStringLiteral("cardPlaceholder")).size(), 3);

    // Register 2 has no hrsabtr and markup in its name, which checks the missing-hours and
    // plain-text paths.
    QJsonObject bare = cashRegister(2, QStringLiteral("<b>x</b>"));
    bare.remove("hrsabtr");
    // Register 1's codctrlcx_aberto 77 matches the listed session 77, so its card reads ABERTO
    // with that session's total of R$ 250,00.
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"), 77), bare}, {session(77, 1, 250)});
    EXPECT_TRUE(refresh->isEnabled());
    ASSERT_NE(card(1), nullptr);
    EXPECT_EQ(in<QLabel>(card(1), "cardBadge")->text(), QStringLiteral("ABERTO"));
    // "08:00:00" is cut to "08:00" to match the closing time.
    EXPECT_EQ(in<QLabel>(card(1), "cardHours")->text(), QStringLiteral("08:00 – 18:00"));
    EXPECT_EQ(in<QLabel>(card(1), "cardTotal")->text(), QStringLiteral("R$ 250,00"));
    EXPECT_NE(in<QPushButton>(card(1), "cardClose"), nullptr);
    EXPECT_EQ(in<QLabel>(card(2), "cardBadge")->text(), QStringLiteral("FECHADO"));
    EXPECT_EQ(in<QLabel>(card(2), "cardHours"), nullptr);
    EXPECT_EQ(in<QLabel>(card(2), "cardName")->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(in<QLabel>(card(2), "cardName")->textFormat(), Qt::PlainText);
    auto *records = view->records()->model();
    // In the records table, the missing opening time is shown as "—".
    EXPECT_EQ(records->data(records->index(1, 2)).toString(), QStringLiteral("—"));
    EXPECT_EQ(records->data(records->index(0, 2)).toString(), QStringLiteral("08:00"));
    EXPECT_EQ(records->data(records->index(0, 4)).toString(), QStringLiteral("Habilitado"));

    // On refresh the register list is refused while the sessions succeed. The error is shown, and
    // the two earlier registers are kept rather than cleared.
    refresh->click();
    h.refuse(h.indexOf(kListar), QString());
    h.ok(h.indexOf(kCtrl), QJsonObject{{"sessoes", QJsonArray{session(77, 1, 250)}}});
    EXPECT_EQ(in<QLabel>(view, "cashError")->text(), QStringLiteral("Erro ao carregar caixas"));
    EXPECT_NE(card(1), nullptr); // the previous registers stay
    EXPECT_EQ(view->registers().size(), 2);
}

TEST_F(CashRegistersTest, OpeningChecksThePasswordSendsItAsTypedAndForceClosesTheSessionLeftOpen)
{
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"))}, {});
    in<QPushButton>(card(1), "cardOpen")->click();
    ASSERT_NE(dialog(), nullptr);
    auto *password = in<QLineEdit>(dialog(), "openPassword");
    // A password of spaces only is rejected before anything is sent.
    password->setText(QStringLiteral("   "));
    dialog()->submitButton()->click();
    EXPECT_EQ(dialog()->errorText(), QStringLiteral("Informe sua senha"));
    EXPECT_EQ(h.count(kAbrir), 0);

    // The password is sent exactly as typed, spaces included. An empty cash field sends 0, and
    // "1.234,56" is parsed as 1234.56.
    password->setText(QStringLiteral(" s3nha "));
    in<QLineEdit>(dialog(), "openCash")->setText(QString());
    in<QLineEdit>(dialog(), "openDebit")->setText(QStringLiteral("1.234,56"));
    QTest::keyClick(password, Qt::Key_Return); // Enter submits
    dialog()->submitButton()->click();         // no double submit
    ASSERT_EQ(h.count(kAbrir), 1);
    const QJsonObject opening = obj(R"({"codcx":1,"passuser":" s3nha ","dnh":0,"crd":0,"deb":1234.56})");
    EXPECT_EQ(h.lastParams(kAbrir), opening);
    // While the opening is pending, submit shows "Abrindo..." and cancel is disabled.
    EXPECT_EQ(dialog()->submitButton()->text(), QStringLiteral("Abrindo..."));
    EXPECT_FALSE(dialog()->cancelButton()->isEnabled());

    // A refusal that carries codctrlcx_aberto and dtabrt reveals an extra action button whose
    // label names that opening time.
    h.refuse(h.indexOf(kAbrir), QStringLiteral("Caixa já aberto"),
             QJsonObject{{"codctrlcx_aberto", 77}, {"dtabrt", "07/03/2025 08:00"}});
    EXPECT_EQ(dialog()->errorText(), QStringLiteral("Caixa já aberto"));
    QPushButton *force = dialog()->errorActionButton();
    ASSERT_TRUE(force->isVisibleTo(dialog()));
    EXPECT_EQ(force->text(), QStringLiteral("Forçar fechamento da sessão aberta em 07/03/2025 08:00"));
    force->click();
    QString question;
    // Forcing needs a confirmation; accepting it sends caixa.forcararfechar for the register.
    ASSERT_TRUE(answerConfirmation(dialog(), true, &question));
    EXPECT_EQ(question, QStringLiteral("Forçar o fechamento da sessão aberta em 07/03/2025 08:00?\n\n"
                                       "Isso encerrará a sessão atual sem registrar valor de fechamento."));
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.forcararfechar")), obj(R"({"codcx":1})"));
    // While the forced close runs, both the force button and submit are disabled.
    EXPECT_EQ(force->text(), QStringLiteral("Fechando sessão..."));
    EXPECT_FALSE(force->isEnabled());
    EXPECT_FALSE(dialog()->submitButton()->isEnabled());

    h.okLast(QStringLiteral("caixa.forcararfechar"));
    ASSERT_EQ(h.count(kAbrir), 2); // the opening again, with the same password and amounts
    EXPECT_EQ(h.lastParams(kAbrir), opening);
    const int loadsBefore = h.count(kListar);
    // A successful opening closes the dialog and reloads both the registers and the history, whose
    // request has empty status and dates.
    h.okLast(kAbrir);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(h.count(kListar), loadsBefore + 1);
    EXPECT_EQ(h.lastParams(kCtrl), obj(R"({"status":"","dataini":"","datafim":""})")); // the history too
}

// The opening's draft keeps the amounts typed, never the operator's
// password, not even while it is shown.
TEST_F(CashRegistersTest, OpeningDraftNeverHoldsThePassword)
{
    // A short draft delay lets the draft reach disk within the test; -1 restores the normal delay
    // at the end.
    FormDraft::setDelayForTesting(10);
    QTemporaryDir dir;
    ClientLog log;
    auto *drafts = new DraftStore(dir.path(), log, &window);
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"))}, {});
    in<QPushButton>(card(1), "cardOpen")->click();
    FormDialog *form = dialog();
    ASSERT_NE(form, nullptr);
    auto *password = in<QLineEdit>(form, "openPassword");
    QTest::keyClicks(password, QStringLiteral("s3nha-do-caixa"));
    // Revealing the password switches it to Normal echo, and even then it must stay out of the
    // draft.
    form->findChild<QAction *>(QStringLiteral("openPasswordToggle"))->trigger();
    ASSERT_EQ(password->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(in<QLineEdit>(form, "openDebit"), QStringLiteral("1.234,56"));
    const QString file = drafts->filePath(form->draft()->key());
    QByteArray bytes;
    // Polls the draft file until the typed debit appears, which proves a save happened after the
    // password was typed. Only then is the absence of the password checked.
    ASSERT_TRUE(spinUntil([&] {
        QFile f(file);
        bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return bytes.contains("1.234,56");
    }));
    EXPECT_FALSE(bytes.contains("s3nha-do-caixa"));
    FormDraft::setDelayForTesting(-1);
}

TEST_F(CashRegistersTest, ClosingFindsTheSessionPrefillsItsTotalAndConfirmsWithTheRegistersName)
{
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"), 77)}, {session(77, 1, 1234.5)});
    in<QPushButton>(card(1), "cardClose")->click();
    ASSERT_NE(dialog(), nullptr);
    // vlrtot 1234.5 is prefilled as "1234,50", and closeBox1 shows nomerspbrt.
    EXPECT_EQ(in<QLineEdit>(dialog(), "closeAmount")->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(in<QLabel>(dialog(), "closeBox1")->text(), QStringLiteral("Ana"));
    dialog()->submitButton()->click();
    QString question;
    ASSERT_TRUE(answerConfirmation(dialog(), true, &question));
    EXPECT_EQ(question, QStringLiteral("Confirma o fechamento do caixa \"Caixa 1\"?"));
    // Closing sends the session code and the parsed amount 1234.5.
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.fechar")), obj(R"({"codctrlcx":77,"vlrfchm":1234.5})"));
    EXPECT_EQ(dialog()->submitButton()->text(), QStringLiteral("Fechando..."));
    // A refusal with no message falls back to "Erro ao fechar caixa" and keeps the typed amount.
    h.refuse(h.indexOf(QStringLiteral("caixa.fechar")), QString());
    EXPECT_EQ(dialog()->errorText(), QStringLiteral("Erro ao fechar caixa"));
    EXPECT_EQ(in<QLineEdit>(dialog(), "closeAmount")->text(), QStringLiteral("1234,50"));
    dialog()->cancelButton()->click();
    // Lets the cancelled dialog finish closing before dialog() is checked for null.
    settle();
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(CashRegistersTest, ClosingARegisterWhoseSessionIsNotListedFetchesTheOpenSessionsFirst)
{
    // Register 1 points at session 77, but no open session is listed.
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"), 77)}, {});
    // No dialog opens yet. The click first asks again for open sessions, which is the second
    // ctrllistar request.
    in<QPushButton>(card(1), "cardClose")->click();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(h.lastParams(kCtrl), obj(R"({"status":"A"})"));
    EXPECT_EQ(h.count(kCtrl), 2);
    h.okLast(kCtrl, QJsonObject{{"sessoes", QJsonArray{}}});
    ASSERT_NE(dialog(), nullptr); // still not there: a session assembled from the register
    // With no session found, the amount starts at "0" and closeBox0 shows "—", yet the close still
    // targets session 77.
    EXPECT_EQ(in<QLineEdit>(dialog(), "closeAmount")->text(), QStringLiteral("0"));
    EXPECT_EQ(in<QLabel>(dialog(), "closeBox0")->text(), QStringLiteral("—"));
    dialog()->submitButton()->click();
    ASSERT_TRUE(answerConfirmation(dialog(), true));
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.fechar")), obj(R"({"codctrlcx":77,"vlrfchm":0})"));
}

TEST_F(CashRegistersTest, RegistersAreCreatedEditedAndDeleted)
{
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"))}, {});
    in<QPushButton>(view, "cardsNew")->click();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Novo Caixa"));
    // An empty name is rejected locally with "Nome é obrigatório".
    dialog()->submitButton()->click();
    EXPECT_EQ(dialog()->errorText(), QStringLiteral("Nome é obrigatório"));
    in<QLineEdit>(dialog(), "registerName")->setText(QStringLiteral(" Balcão "));
    dialog()->submitButton()->click();
    // The repeated click must not send a second caixa.novo. The name is sent untrimmed, and the
    // unset hours go as empty strings.
    dialog()->submitButton()->click();
    ASSERT_EQ(h.count(QStringLiteral("caixa.novo")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.novo")),
              obj(R"({"nome":" Balcão ","hrsabtr":"","hrsfecha":"","ctrlfnccxvnd":false})"));
    h.okLast(QStringLiteral("caixa.novo"));
    EXPECT_EQ(dialog(), nullptr);
    // A successful save closes the dialog, shows a toast and triggers a reload, which is answered
    // just below.
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Caixa salvo")});
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"))}, {});

    in<QPushButton>(card(1), "cardEdit")->click();
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Editar — Caixa 1"));
    // Edit prefills the opening time cut to HH:MM, and caixa.alterar also carries the register's
    // cod.
    EXPECT_EQ(in<QLineEdit>(dialog(), "registerOpening")->text(), QStringLiteral("08:00"));
    in<QCheckBox>(dialog(), "registerPerUser")->setChecked(true);
    dialog()->submitButton()->click();
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.alterar")),
              obj(R"({"cod":1,"nome":"Caixa 1","hrsabtr":"08:00","hrsfecha":"18:00","ctrlfnccxvnd":true})"));
    // A refusal with no message falls back to "Erro ao salvar".
    h.refuse(h.indexOf(QStringLiteral("caixa.alterar")), QString());
    EXPECT_EQ(dialog()->errorText(), QStringLiteral("Erro ao salvar"));
    dialog()->cancelButton()->click();
    settle();

    const int loads = h.count(kListar);
    // Deleting asks for confirmation, naming the register.
    in<QPushButton>(card(1), "cardDelete")->click();
    QString question;
    ASSERT_TRUE(answerConfirmation(view, true, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir o caixa \"Caixa 1\"?"));
    EXPECT_EQ(h.lastParams(QStringLiteral("caixa.excluir")), obj(R"({"cod":1})"));
    h.refuse(h.indexOf(QStringLiteral("caixa.excluir")), QStringLiteral("Caixa em uso"));
    EXPECT_EQ(h.count(kListar), loads + 1);                            // reloaded whatever the status
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Caixa em uso")); // the refusal is said
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"))}, {});

    in<QPushButton>(card(1), "cardDelete")->click();
    ASSERT_TRUE(answerConfirmation(view, true));
    h.fail(h.indexOf(QStringLiteral("caixa.excluir")));
    EXPECT_EQ(h.count(kListar), loads + 1);      // a failed call reloads nothing
    EXPECT_EQ(toasts->texts().last(), kFailure); // but says why

    in<QPushButton>(card(1), "cardDelete")->click();
    // Declining the confirmation sends nothing, so caixa.excluir stays at two.
    ASSERT_TRUE(answerConfirmation(view, false));
    EXPECT_EQ(h.count(QStringLiteral("caixa.excluir")), 2);

    // The "Cadastro" table: its row icons edit and delete the same way.
    ASSERT_TRUE(view->records()->runAction(QStringLiteral("delete"), 0));
    ASSERT_TRUE(answerConfirmation(view, true));
    EXPECT_EQ(h.count(QStringLiteral("caixa.excluir")), 3);
    ASSERT_TRUE(view->records()->runAction(QStringLiteral("edit"), 0));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Editar — Caixa 1"));
}

TEST_F(CashRegistersTest, TheHistoryFollowsItsFiltersAndItsNewestRequest)
{
    answerLoad({cashRegister(1, QStringLiteral("Caixa 1"), 77)}, {session(77, 1, 5)});
    find<QComboBox>(view->history(), "listCombo0")->setCurrentIndex(2); // not shown yet: nothing sent
    EXPECT_EQ(h.count(kCtrl), 1);
    in<QPushButton>(card(1), "cardHistory")->click(); // empties the filters and shows the tab
    EXPECT_EQ(in<QTabBar>(view, "cashTabs")->currentIndex(), int(CashRegistersView::Historico));
    EXPECT_EQ(h.count(kCtrl), 2);
    EXPECT_EQ(h.lastParams(kCtrl), obj(R"({"status":"","dataini":"","datafim":""})"));
    // While the history request is pending, its refresh button reads "Buscando…".
    EXPECT_EQ(find<QPushButton>(view->history(), "listRefresh")->text(), QStringLiteral("Buscando…"));

    // Combo index 2 sends status F, keeping the empty dates.
    find<QComboBox>(view->history(), "listCombo0")->setCurrentIndex(2);
    EXPECT_EQ(h.lastParams(kCtrl), obj(R"({"status":"F","dataini":"","datafim":""})"));
    QJsonObject closed = session(70, 1, 9);
    closed.insert("status", "F");
    h.okLast(kCtrl, QJsonObject{{"sessoes", QJsonArray{closed}}});
    // This answer is for an earlier history request and arrives after the newest one; it is
    // ignored, so only the closed session remains.
    h.ok(h.indexOf(kCtrl, 1), QJsonObject{{"sessoes", QJsonArray{session(1, 1, 1), session(2, 1, 1)}}}); // late
    EXPECT_EQ(view->sessions().size(), 1);
    EXPECT_EQ(find<QLabel>(view->history(), "listSummary")->text(), QStringLiteral("1 sessão(ões)"));
    auto *table = view->history()->model();
    // Status F is shown as "Fechado".
    EXPECT_EQ(table->data(table->index(0, 1)).toString(), QStringLiteral("Fechado"));

    // An empty result shows the empty-state label with its message.
    find<QComboBox>(view->history(), "listCombo0")->setCurrentIndex(1);
    h.okLast(kCtrl, QJsonObject{{"sessoes", QJsonArray{}}});
    EXPECT_TRUE(find<QLabel>(view->history(), "listEmpty")->isVisibleTo(view));
    EXPECT_EQ(find<QLabel>(view->history(), "listEmpty")->text(), QStringLiteral("Nenhuma sessão encontrada"));
}
