/*
 * Builds the modal password prompt shown over an open form when the session has expired, and runs
 * the second login. The constructor lays out the labels, the PasswordField and the two buttons.
 * enter() checks the password, locks the dialog through setBusy() and sends the login for the
 * remembered login and company. On the answer it either shows an error and clears the field, or it
 * stores the new token and session data, emits restored() and closes. Closing goes through done(),
 * which with WA_DeleteOnClose also destroys the dialog.
 */
#include "ui/shell/root/relogindialog.h"

#include "ui/services/appstore.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/widgets/labels.h"
#include "ui/shell/widgets/passwordfield.h"
#include "ui/shell/widgets/serveranswer.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvala {

namespace {

// Returns the first non-empty value of the company's nome, fantasia and razao fields, in that
// order. A value that is not an object, or one where all three are empty or absent, gives an empty
// string.
QString companyName(const QJsonValue &empresa)
{
    const QJsonObject company = empresa.toObject();
    for (const char *field : {"nome", "fantasia", "razao"}) {
        const QString name = company.value(QLatin1StringView(field)).toString();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

ReloginDialog::ReloginDialog(const ShellContext &context, QWidget *parent) : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("reloginDialog"));
    setWindowTitle(QStringLiteral("Sessão expirada"));
    setModal(true);
    // done() closes the dialog, so this attribute makes the dialog delete itself both when
    // accepted and when the operator leaves; RootView watches destroyed to learn that it is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto *title = plainLabel(QStringLiteral("Sessão expirada"), "reloginTitle", this);
    title->setProperty("textSize", QStringLiteral("subtitle"));
    layout->addWidget(title);
    auto *text = plainLabel(QStringLiteral("Informe a senha para entrar novamente. O formulário aberto continua como "
                                           "está; depois, salve-o outra vez."),
                            "reloginText", this, "secondary");
    text->setWordWrap(true);
    layout->addWidget(text);
    const QString company = companyName(m_ctx.store.empresa());
    // With a company name the line reads login, dash, company; without one it is the login alone,
    // and an empty text hides the label below.
    auto *who = plainLabel(company.isEmpty() ? m_ctx.session.rememberedLogin()
                                             : m_ctx.session.rememberedLogin() + QStringLiteral(" — ") + company,
                           "reloginUser", this);
    who->setWordWrap(true);
    who->setVisible(!who->text().isEmpty());
    layout->addWidget(who);
    m_password = new PasswordField(this);
    m_password->setObjectName(QStringLiteral("reloginPassword"));
    m_password->setPlaceholderText(QStringLiteral("Senha"));
    layout->addWidget(m_password);
    m_error = plainLabel({}, "reloginError", this, "danger");
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_leave = new QPushButton(QStringLiteral("Sair"), this);
    m_leave->setObjectName(QStringLiteral("reloginLeave"));
    m_leave->setAutoDefault(false);
    m_enter = new QPushButton(QStringLiteral("Entrar"), this);
    m_enter->setObjectName(QStringLiteral("reloginEnter"));
    m_enter->setProperty("variant", QStringLiteral("primary"));
    m_enter->setDefault(true);
    buttons->addWidget(m_leave);
    buttons->addWidget(m_enter);
    layout->addLayout(buttons);

    connect(m_enter, &QPushButton::clicked, this, &ReloginDialog::enter);
    connect(m_password, &QLineEdit::returnPressed, this, &ReloginDialog::enter);
    // Leaving calls done() directly because reject() is overridden to do nothing. The signal goes
    // out first so receivers see it before the dialog closes and is deleted. It is ignored while a
    // login is in flight.
    connect(m_leave, &QPushButton::clicked, this, [this] {
        if (m_busy)
            return;
        Q_EMIT leaveRequested();
        done(QDialog::Rejected);
    });
    m_password->setFocus();
}

QString ReloginDialog::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

void ReloginDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void ReloginDialog::setBusy(bool busy)
{
    // m_busy guards enter() and the leave handler, and disabling the field and both buttons stops
    // a second request by keyboard or click while the first is pending.
    m_busy = busy;
    m_enter->setEnabled(!busy);
    m_leave->setEnabled(!busy);
    m_password->setEnabled(!busy);
    m_enter->setText(busy ? QStringLiteral("Entrando...") : QStringLiteral("Entrar"));
}

void ReloginDialog::enter()
{
    if (m_busy)
        return;
    const QString password = m_password->text(); // as typed, never trimmed
    if (password.isEmpty()) {
        showError(QStringLiteral("Informe a senha"));
        m_password->setFocus();
        return;
    }
    showError({});
    setBusy(true);
    const QString login = m_ctx.session.rememberedLogin();
    whenReady(this, m_ctx.catalogue.login(login, password, m_ctx.session.rememberedCompany()),
              [this](const Result<QJsonValue> &result) {
                  setBusy(false);
                  const ServerAnswer answer = ServerAnswer::from(result, QStringLiteral("Usuário ou senha inválidos"));
                  const QJsonObject data = answer.data();
                  const QString token = data.value(u"token").toString();
                  QString failure = answer.ok() ? QString() : answer.errorText();
                  // A successful answer without a token still counts as a failure, so the session
                  // is never given an empty token.
                  if (answer.ok() && token.isEmpty())
                      failure = QStringLiteral("Servidor não retornou token de sessão");
                  if (!failure.isEmpty()) {
                      showError(failure);
                      // On failure the typed password is cleared and focus goes back to the field
                      // for another try.
                      m_password->clear();
                      m_password->setFocus();
                      return;
                  }
                  m_ctx.session.setToken(token);
                  AppStore &store = m_ctx.store;
                  // Keeps the stored value when the server leaves a field out or sends null, so an
                  // answer that carries only part of the session does not wipe the rest.
                  auto orOld = [&data](const char *field, const QJsonValue &old) {
                      const QJsonValue v = data.value(QLatin1StringView(field));
                      return v.isUndefined() || v.isNull() ? old : v;
                  };
                  store.setSession(token, orOld("usuario", store.usuario()), orOld("empresa", store.empresa()),
                                   orOld("config", store.config()), orOld("funcoes", store.funcoes()).toArray(),
                                   orOld("empresas_acesso", store.empresasAcesso()).toArray());
                  // restored() is emitted before done(), so a receiver can mark the question
                  // answered before the dialog is destroyed.
                  Q_EMIT restored();
                  done(QDialog::Accepted);
              });
}

} // namespace orvala
