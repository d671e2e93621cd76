#pragma once

#include "ui/services/connectionprofile.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvala {

class SecretStore;

// The interface's one shared state: connection profiles and the default
// one, the theme, the ERP session after login, the banner flags and the
// remembered login. Profiles, default, theme and remembered login are saved
// to a JSON file `{"state": …, "version": 0}` after every change (atomically);
// a saved profile password lives only in the system's secret store.
//
// Views read the fields and follow the change signal of the group they read.
class AppStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kVersion = 0;
    // A temporary file of an atomic write older than this is left over from
    // a process that ended during the write; younger ones may be in use.
    static constexpr int kStaleTemporaryAgeSecs = 60;

    AppStore(SecretStore &secrets, QString filePath, QObject *parent = nullptr);

    // "orvala-erp-store.json", the file's name in the data folder.
    static QString fileName();
    QString filePath() const { return m_filePath; }

    // Reads the saved file, then the saved passwords, moves plain passwords
    // of an older file into the secret store and removes temporary files left
    // by an interrupted write. Finishes with the messages to show the
    // operator (an unusable file kept aside, a secret store that does not
    // answer or refuses); empty when all went well.
    QFuture<QStringList> restore();

    // Profiles.
    const QList<ConnectionProfile> &profiles() const { return m_profiles; }
    std::optional<ConnectionProfile> profile(const QString &id) const;
    QString defaultProfileId() const { return m_defaultProfileId; } // empty: none
    std::optional<ConnectionProfile> getDefaultProfile() const;
    // Returns the id (made here when the profile has none).
    QString addProfile(ConnectionProfile profile);
    void updateProfile(const ConnectionProfile &profile);
    void deleteProfile(const QString &id);
    void setDefaultProfile(const QString &id);

    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);

    // The ERP session (never saved).
    bool isAuthenticated() const { return m_isAuthenticated; }
    QString dbToken() const { return m_dbToken; }
    QString erpToken() const { return m_erpToken; }
    QJsonValue usuario() const { return m_usuario; }
    QJsonValue empresa() const { return m_empresa; }
    QJsonValue config() const { return m_config; }
    QJsonArray funcoes() const { return m_funcoes; }
    QJsonArray empresasAcesso() const { return m_empresasAcesso; }
    QJsonValue parametros() const { return m_parametros; }
    void setDbToken(const QString &token);
    void setSession(const QString &token, const QJsonValue &usuario, const QJsonValue &empresa,
                    const QJsonValue &config = QJsonValue::Null, const QJsonArray &funcoes = {},
                    const QJsonArray &empresasAcesso = {});
    void setParametros(const QJsonValue &parametros);
    // The id of the connection profile the session was opened with (set
    // before the session; empty when unknown).
    QString sessionProfileId() const { return m_sessionProfileId; }
    void setSessionProfileId(const QString &id) { m_sessionProfileId = id; }
    void logout();

    // The connection banner.
    bool connectionLost() const { return m_connectionLost; }
    bool isReconnecting() const { return m_isReconnecting; }
    void setConnectionLost(bool lost);
    void setReconnecting(bool reconnecting);

    // The login remembered for the login view.
    QString lastLogin() const { return m_lastLogin; }
    QJsonValue lastEmpresaCod() const { return m_lastEmpresaCod; } // null: none
    void setLastLogin(const QString &login, const QJsonValue &empresaCod);

    // Why the most recent write of the file failed; empty when it succeeded.
    QString saveError() const { return m_saveError; }

    // The secret store key of a profile's password.
    static QString secretKey(const QString &profileId);

Q_SIGNALS:
    void profilesChanged();
    void defaultProfileChanged();
    void themeChanged();
    void sessionChanged();
    void parametrosChanged();
    void connectionFlagsChanged();
    void lastLoginChanged();
    // A password that was to be kept could not be: the profile's salvarSenha
    // is off again and `message` says so in Portuguese.
    void passwordNotSaved(const QString &profileId, const QString &message);
    // The file could not be written.
    void saveFailed(const QString &message);

private:
    void save();
    QJsonObject persistedState() const;
    void removeStaleTemporaryFiles();
    static QString plainPasswordsKeptMessage(const QStringList &profileNames, const QString &reason);
    // Renames an existing file that cannot be restored, so that no save
    // overwrites it; returns the message for the operator, if any.
    QString keepAsideIfUnusable();
    void storePassword(const ConnectionProfile &profile);
    void forgetPassword(const QString &id);
    int indexOf(const QString &id) const;

    SecretStore &m_secrets;
    QString m_filePath;
    bool m_fileChecked = false;
    bool m_saveBlocked = false;
    QString m_saveError;
    // Profiles whose password an older file held in plain text and the
    // secret store has not taken yet: the file keeps it until then.
    QSet<QString> m_plainPasswords;

    QList<ConnectionProfile> m_profiles;
    QString m_defaultProfileId;
    QString m_theme = QStringLiteral("dark");
    bool m_isAuthenticated = false;
    QString m_dbToken;
    QString m_erpToken;
    QJsonValue m_usuario{QJsonValue::Null};
    QJsonValue m_empresa{QJsonValue::Null};
    QJsonValue m_config{QJsonValue::Null};
    QJsonArray m_funcoes;
    QJsonArray m_empresasAcesso;
    QJsonValue m_parametros{QJsonValue::Null};
    QString m_sessionProfileId;
    bool m_connectionLost = false;
    bool m_isReconnecting = false;
    QString m_lastLogin;
    QJsonValue m_lastEmpresaCod{QJsonValue::Null};
};

} // namespace orvala
