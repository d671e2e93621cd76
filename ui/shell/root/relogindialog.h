#pragma once

#include "ui/shell/shellcontext.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvala {

class PasswordField;

// "Sessão expirada" over an open form: the automatic re-login was refused, so
// the operator types the password again for the same profile, company and
// user, and the form underneath stays as it was. "Entrar" logs in again
// (the form is then saved again); "Sair" gives up and returns to the login.
// Esc and the window's close button do nothing: the choice is the operator's.
class ReloginDialog : public QDialog
{
    Q_OBJECT
public:
    ReloginDialog(const ShellContext &context, QWidget *parent);

    PasswordField *passwordField() const { return m_password; }
    QPushButton *enterButton() const { return m_enter; }
    QPushButton *leaveButton() const { return m_leave; }
    QString errorText() const;

    void reject() override {}

Q_SIGNALS:
    // The session is open again.
    void restored();
    // The operator gave up.
    void leaveRequested();

private:
    void enter();
    void setBusy(bool busy);
    void showError(const QString &text);

    ShellContext m_ctx;
    PasswordField *m_password = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_leave = nullptr;
    bool m_busy = false;
};

} // namespace orvala
