#pragma once

#include "ui/services/connectionprofile.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvala {

class PasswordField;

namespace theme {
class Theme;
class ThemeManager;
} // namespace theme

// The fields of one connection profile: names, hosts, ports, database
// credentials, the fiscal service address with its test button and result,
// the NF-e environment and "Salvar senha neste perfil". Holds the working
// copy; every change the operator makes updates it and emits `edited()`.
class ProfileForm : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileForm(theme::ThemeManager &themes, QWidget *parent = nullptr);

    // Loads a profile into the fields (no `edited()`); the address field
    // shows the default address when the profile has none.
    void setProfile(const ConnectionProfile &profile);
    const ConnectionProfile &profile() const { return m_form; }

    // Turns "Salvar senha neste perfil" off without counting as an edit and
    // says why beside it; an empty text hides the notice.
    void showPasswordNotSaved(const QString &message);

    // The fiscal test: enabled while the session is up and no test runs.
    void setSessionConnected(bool connected);
    void setFiscalRunning(bool running);
    void clearFiscalResult();
    void setFiscalResult(bool ok, const QString &text, const QString &versao, const QString &latencia);

    // Colours a result box green or red with the theme's state colours.
    static void paintResultBox(QLabel *box, bool ok, const theme::Theme &theme);

Q_SIGNALS:
    void edited();
    void fiscalTestRequested();

private:
    QLineEdit *addLine(const char *objectName, const QString &placeholder);
    void connectEdits();
    void changed();
    void updatePasswordNote();
    void updateFiscalButton();
    void applyColours(const theme::Theme &theme);

    theme::ThemeManager &m_themes;
    ConnectionProfile m_form;
    bool m_connected = false;
    bool m_fiscalRunning = false;
    bool m_fiscalOk = false;

    QLineEdit *m_nome = nullptr;
    QLineEdit *m_servidor = nullptr;
    QLineEdit *m_porta = nullptr;
    QLineEdit *m_servidorDB = nullptr;
    QLineEdit *m_portaDB = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_usuario = nullptr;
    PasswordField *m_password = nullptr;
    QLineEdit *m_url = nullptr;
    QPushButton *m_testFiscal = nullptr;
    QLabel *m_urlHint = nullptr;
    QLabel *m_urlHintOffline = nullptr;
    QLabel *m_fiscalResult = nullptr;
    QButtonGroup *m_ambiente = nullptr;
    QPushButton *m_homologacao = nullptr;
    QPushButton *m_producao = nullptr;
    QCheckBox *m_salvarSenha = nullptr;
    QLabel *m_senhaNote = nullptr;
    QLabel *m_senhaNotSaved = nullptr;
};

} // namespace orvala
