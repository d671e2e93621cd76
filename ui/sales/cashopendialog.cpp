/*
 * Collects the operator's password and three optional starting amounts and sends them with the
 * register code to caixaAbrir. Submitting checks the password first, then sendOpening builds the
 * request from the fields' current values. A refused answer that carries codctrlcx_aberto is
 * stored in the m_open* members and turns into an error action offering a forced close.
 * askForceClose confirms, calls caixaForcarFechar for the register and on success calls
 * sendOpening again, so the retry reads the same fields; a successful opening emits opened() and
 * accepts the dialog.
 */
#include "ui/sales/cashopendialog.h"

#include "ui/shell/theme/icons.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/confirmation.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/formdraft.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace orvala::sales {

CashOpenDialog::CashOpenDialog(CommandCatalogue &catalogue, const QJsonObject &cashRegister, QWidget *parent)
    : FormDialog(QStringLiteral("Abrir Caixa"), cashRegister.value(u"nome").toString(), QStringLiteral("Abrir Caixa"),
                 parent),
      m_catalogue(catalogue), m_register(cashRegister)
{
    setObjectName(QStringLiteral("cashOpenDialog"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("openPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("••••••••"));
    // The trailing key action switches the echo mode between hidden and plain each time it is
    // triggered.
    QAction *toggle = m_password->addAction(
        icons::icon(QStringLiteral("key"), QApplication::palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("openPasswordToggle"));
    toggle->setToolTip(QStringLiteral("Mostrar/ocultar senha"));
    connect(toggle, &QAction::triggered, this, [this] {
        m_password->setEchoMode(m_password->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                              : QLineEdit::Password);
    });
    // Enter in the password field presses "Abrir Caixa", the dialog's default button.
    addField(QStringLiteral("Sua Senha *"), m_password);

    addSection(QStringLiteral("Valores Iniciais (opcional)"));
    m_cash = new AmountField(this);
    m_cash->setObjectName(QStringLiteral("openCash"));
    m_credit = new AmountField(this);
    m_credit->setObjectName(QStringLiteral("openCredit"));
    m_debit = new AmountField(this);
    m_debit->setObjectName(QStringLiteral("openDebit"));
    addField(QStringLiteral("Dinheiro"), m_cash);
    addField(QStringLiteral("Crédito"), m_credit);
    addField(QStringLiteral("Débito"), m_debit);

    // Only the password field goes to markSecret; the three amounts do not.
    markSecret(m_password);
    // The draft record is the register code, so each register has its own draft of this form.
    keepDraft(FormDraft::recordOf(m_register.value(u"cod")));
    connect(this, &FormDialog::submitted, this, &CashOpenDialog::submitOpening);
}

void CashOpenDialog::submitOpening()
{
    // A blank or space-only password stops here with an inline error and no request; the text sent
    // later is not trimmed.
    if (m_password->text().trimmed().isEmpty()) {
        setError(QStringLiteral("Informe sua senha"));
        return;
    }
    sendOpening();
}

void CashOpenDialog::sendOpening()
{
    // The previous error and the open-session flag are reset before each attempt, so
    // m_hasOpenSession reflects only the latest answer.
    setError({});
    m_hasOpenSession = false;
    // codcx is the register's cod; dnh, crd and deb are the cash, credit and debit amounts in that
    // order.
    const QJsonObject params{{QStringLiteral("codcx"), m_register.value(u"cod")},
                             {QStringLiteral("passuser"), m_password->text()},
                             {QStringLiteral("dnh"), m_cash->value()},
                             {QStringLiteral("crd"), m_credit->value()},
                             {QStringLiteral("deb"), m_debit->value()}};
    submit(m_catalogue.caixaAbrir(params), QStringLiteral("Abrindo..."), [this](const Result<QJsonValue> &result) {
        const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Erro ao abrir caixa"));
        // opened() is emitted before accept(), so listeners run while the dialog is still open.
        if (answer.ok()) {
            Q_EMIT opened();
            accept();
            return;
        }
        setError(answer.errorText());
        const QJsonValue open = answer.data().value(u"codctrlcx_aberto");
        // The force-close offer appears only on a refusal that names an open session; an error
        // without codctrlcx_aberto, or with it null, leaves just the error text.
        if (answer.refused() && !open.isUndefined() && !open.isNull()) {
            m_hasOpenSession = true;
            // The session code is stored as a 64-bit integer through fmt::number; dtabrt is kept
            // as given for the offer and the confirmation text.
            m_openSession = static_cast<qint64>(fmt::number(open));
            m_openSince = answer.data().value(u"dtabrt").toString();
            setErrorAction(QStringLiteral("Forçar fechamento da sessão aberta em %1").arg(m_openSince),
                           [this] { askForceClose(); });
        }
    });
}

void CashOpenDialog::askForceClose()
{
    // The confirmation repeats the opening time from the refusal and warns that no closing amount
    // will be recorded.
    Confirmation::ask(this,
                      QStringLiteral("Forçar o fechamento da sessão aberta em %1?\n\n"
                                     "Isso encerrará a sessão atual sem registrar valor de fechamento.")
                          .arg(m_openSince),
                      [this] {
                          // The forced close names the register by codcx alone.
                          const QJsonObject params{{QStringLiteral("codcx"), m_register.value(u"cod")}};
                          submit(
                              m_catalogue.caixaForcarFechar(params), QStringLiteral("Fechando sessão..."),
                              [this](const Result<QJsonValue> &result) {
                                  const ServerAnswer answer =
                                      ServerAnswer::from(result, QStringLiteral("Erro ao forçar fechamento"));
                                  // A failed forced close shows its error and stops; the opening
                                  // is not retried.
                                  if (!answer.ok()) {
                                      setError(answer.errorText());
                                      return;
                                  }
                                  // Clearing the flag and the error first gives the retry a clean
                                  // start; if the server refuses again, sendOpening can offer the
                                  // action once more.
                                  m_hasOpenSession = false;
                                  setError({});
                                  sendOpening(); // the same password and amounts
                              },
                              errorActionButton());
                      });
}

} // namespace orvala::sales
