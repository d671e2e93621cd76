#pragma once

#include "ui/services/connectionprofile.h"
#include "ui/shell/shellcontext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvala {

// The first screen: connects with a saved profile, lists the companies and
// logs the operator in. Success shows only through the store (authenticated).
class LoginView : public QWidget
{
    Q_OBJECT
public:
    // What the card's body shows, in order of precedence.
    enum class Body { NoProfiles, Connecting, Error, DbPassword, Connected };

    explicit LoginView(const ShellContext &context, QWidget *parent = nullptr);

    Body body() const;
    QString selectedProfileId() const { return m_profileId; }
    QJsonObject selectedCompany() const { return m_company; }
    QJsonArray companies() const { return m_companies; }

    // 00.000.000/0000-00 for a CNPJ of 14 digits, else as received.
    static QString formatCnpj(const QString &text);

Q_SIGNALS:
    void connectionsRequested();
    void logsRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCard();
    QWidget *buildEmptyState();
    QWidget *buildConnectedPage();
    void selectProfile(const QString &id);
    void connectProfile(const QString &typedPassword = {}, bool fromPrompt = false);
    void loadCompanies();
    void submitDbPassword();
    void login();
    void finishLogin(const QJsonObject &data);
    void showCompanies();
    void selectCompany(int index);
    void refresh();
    std::optional<ConnectionProfile> currentProfile() const;
    void setLoggingIn(bool on);

    ShellContext m_ctx;
    bool m_started = false;
    QString m_profileId;
    bool m_connecting = false;
    bool m_connected = false;
    QString m_error;
    QJsonArray m_companies;
    QJsonObject m_company;
    bool m_loadingCompanies = false;
    bool m_loggingIn = false;
    quint64 m_connectRun = 0; // newest connect wins

    QStackedWidget *m_outer = nullptr; // empty state or card
    QStackedWidget *m_body = nullptr;
    QPushButton *m_strip = nullptr;
    QLabel *m_stripDot = nullptr;
    QLabel *m_connectingTarget = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_dbPasswordLabel = nullptr;
    QLineEdit *m_dbPassword = nullptr;
    QWidget *m_companyArea = nullptr;
    QGridLayout *m_companyGrid = nullptr;
    QLabel *m_companyStatus = nullptr;
    QButtonGroup *m_companyButtons = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_quit = nullptr;
};

} // namespace orvala
