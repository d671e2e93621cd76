/*
 * Keeps the connection profiles, the default profile id, the theme and the last login in a
 * versioned JSON file under a state object, and the saved passwords in the SecretStore under one
 * key per profile. restore() runs first: it sets aside a file it cannot use, loads the rest, fills
 * each profile's password from the secret store and moves passwords that an older file kept in
 * plain text into the store, then resolves its future with messages for the user. Each change to a
 * saved field rewrites the whole file through save(); session, token and connection fields live
 * only in memory and only emit signals.
 */
#include "ui/services/appstore.h"

#include "core/files/privatefile.h"
#include "ui/services/secretstore.h"
#include "ui/services/whenready.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

namespace orvala {

namespace {

// An empty id is written as JSON null; restore() reads null back as an empty id.
QJsonValue idOrNull(const QString &id)
{
    return id.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(id);
}

} // namespace

AppStore::AppStore(SecretStore &secrets, QString filePath, QObject *parent)
    : QObject(parent), m_secrets(secrets), m_filePath(std::move(filePath))
{
}

QString AppStore::fileName()
{
    return QStringLiteral("orvala-erp-store.json");
}

// One secret per profile: a profile with id "abc" is stored under "perfil/abc".
QString AppStore::secretKey(const QString &profileId)
{
    return QStringLiteral("perfil/") + profileId;
}

// Linear search by id that returns -1 when no profile has it; callers run it again after each
// asynchronous answer because indices shift when profiles are added or removed.
int AppStore::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles.at(i).id == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<ConnectionProfile> AppStore::profile(const QString &id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_profiles.at(index);
}

// ---------------------------------------------------------------- restoring

QString AppStore::keepAsideIfUnusable()
{
    // Marked checked even when the file is missing, so save() does not run this again. Returns an
    // empty string when there is no file or it is usable, and otherwise a message with the reason.
    m_fileChecked = true;
    QFile file(m_filePath);
    if (!file.exists())
        return {};

    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("não pôde ser lido (%1)").arg(file.errorString());
    } else {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        const QJsonObject root = document.object();
        const QJsonValue version = root.value(QStringLiteral("version"));
        // A usable file is a JSON object whose version is a number equal to kVersion and whose
        // state is an object. For another version the value is shown as JSON: it is wrapped in an
        // array, written compactly and the brackets are cut, so 3 shows as 3 and the text "3"
        // shows with its quotes.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            reason = QStringLiteral("não pôde ser lido (conteúdo inválido)");
        else if (!version.isDouble() || version.toDouble() != kVersion)
            reason = QStringLiteral("é de outra versão (%1)")
                         .arg(version.isUndefined()
                                  ? QStringLiteral("sem versão")
                                  : QString::fromUtf8(QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact))
                                        .mid(1)
                                        .chopped(1));
        else if (!root.value(QStringLiteral("state")).isObject())
            reason = QStringLiteral("não pôde ser lido (sem estado)");
    }
    if (reason.isEmpty())
        return {};

    // Set-aside copies take the local time stamp; if a file with that name exists, -2, -3 and so
    // on are added until a free name is found.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_filePath + QStringLiteral(".guardado-") + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".guardado-") + stamp + u'-' + QString::number(n);
    // After the rename no file is left at the path, so the session starts from defaults and the
    // next save writes a new file.
    if (QFile::rename(m_filePath, aside)) {
        return QStringLiteral("O arquivo de configurações \"%1\" %2 e foi guardado como \"%3\". "
                              "O sistema começou com as configurações iniciais.")
            .arg(QDir::toNativeSeparators(m_filePath), reason, QDir::toNativeSeparators(aside));
    }
    // When the file cannot be moved aside, saving stays blocked for the whole session, so save()
    // never overwrites it.
    m_saveBlocked = true;
    return QStringLiteral("O arquivo de configurações \"%1\" %2 e não pôde ser guardado à parte; "
                          "as alterações desta sessão não serão salvas.")
        .arg(QDir::toNativeSeparators(m_filePath), reason);
}

QFuture<QStringList> AppStore::restore()
{
    QStringList messages;
    // A non-empty result means the file was moved away or saving was blocked; in both cases
    // nothing is read from it.
    const QString aside = keepAsideIfUnusable();
    if (!aside.isEmpty())
        messages << aside;

    QFile file(m_filePath);
    // Opened as a private file: one written by an older version that others
    // could read is restricted now.
    if (aside.isEmpty() && privatefile::open(file, QIODevice::ReadOnly)) {
        // The file was checked by keepAsideIfUnusable() just before. Each key below is applied
        // only when it has the expected type, and otherwise the member keeps the value it had.
        const QJsonObject state =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("state")).toObject();
        file.close();
        const QJsonValue profiles = state.value(QStringLiteral("profiles"));
        if (profiles.isArray()) {
            m_profiles.clear();
            for (const QJsonValue &item : profiles.toArray()) {
                if (!item.isObject())
                    continue;
                ConnectionProfile p = ConnectionProfile::fromJson(item.toObject());
                // A password present in the file with saving on came from an older version that
                // kept it in plain text; it is noted so that it can move to the secret store
                // below.
                if (p.salvarSenha && !p.senha.isEmpty() && !p.id.isEmpty())
                    m_plainPasswords.insert(p.id);
                m_profiles.append(p);
            }
        }
        const QJsonValue defaultId = state.value(QStringLiteral("defaultProfileId"));
        // Null is accepted and gives an empty default id, which matches how the file is written
        // when there is no default.
        if (defaultId.isString() || defaultId.isNull())
            m_defaultProfileId = defaultId.toString();
        const QJsonValue theme = state.value(QStringLiteral("theme"));
        if (theme.isString())
            m_theme = theme.toString();
        const QJsonValue lastLogin = state.value(QStringLiteral("lastLogin"));
        if (lastLogin.isString())
            m_lastLogin = lastLogin.toString();
        // Any JSON type is kept as stored, null included.
        if (state.contains(QStringLiteral("lastEmpresaCod")))
            m_lastEmpresaCod = state.value(QStringLiteral("lastEmpresaCod"));
        // These signals fire only when the file was read.
        Q_EMIT profilesChanged();
        Q_EMIT defaultProfileChanged();
        Q_EMIT themeChanged();
        Q_EMIT lastLoginChanged();
    }
    removeStaleTemporaryFiles();

    // Counts the secret-store answers still outstanding; done() runs once per answer, and the last
    // call saves if a password moved and then fulfils the promise.
    struct Pending
    {
        int count = 0;
        QStringList messages;
        bool moved = false;   // a plain password reached the secret store
        QStringList notMoved; // profiles whose plain password stays
        QString refusal;      // what the secret store said
        SharedPromise<QStringList> promise = startedPromise<QStringList>();
    };
    auto pending = std::make_shared<Pending>();
    pending->messages = messages;
    auto done = [this, pending] {
        if (--pending->count != 0)
            return;
        // The file loses the plain passwords that the secret store now holds.
        if (pending->moved)
            save();
        if (!pending->notMoved.isEmpty())
            pending->messages << plainPasswordsKeptMessage(pending->notMoved, pending->refusal);
        fulfil(pending->promise, pending->messages);
    };
    pending->count = 1; // released below, after every read and write has started
    for (const ConnectionProfile &p : std::as_const(m_profiles)) {
        // A secret is read only for profiles that keep a password, have none in the file and have
        // an id.
        if (!p.salvarSenha || !p.senha.isEmpty() || p.id.isEmpty())
            continue;
        ++pending->count;
        const QString id = p.id;
        whenReady(this, m_secrets.readSecret(secretKey(id)), [this, id, pending, done](const Result<QString> &read) {
            // The profile is looked up again by id because the list may have changed while the
            // read was pending; a password set in the meantime is not overwritten.
            const int index = indexOf(id);
            if (!read.ok && index >= 0) {
                pending->messages << QStringLiteral("Não foi possível ler a senha salva do perfil \"%1\" (%2). "
                                                    "Informe a senha ao conectar.")
                                         .arg(m_profiles.at(index).nome, read.error);
            } else if (read.ok && !read.value.isEmpty() && index >= 0 && m_profiles.at(index).senha.isEmpty()) {
                m_profiles[index].senha = read.value;
                Q_EMIT profilesChanged();
            }
            done();
        });
    }
    // A password kept in plain text by an older version moves to the secret
    // store; it stays in the file until the secret store has taken it, so a
    // refusal never loses it.
    const QSet<QString> plain = m_plainPasswords;
    for (const QString &id : plain) {
        const int index = indexOf(id);
        if (index < 0)
            continue;
        ++pending->count;
        const QString senha = m_profiles.at(index).senha;
        whenReady(this, m_secrets.writeSecret(secretKey(id), senha),
                  [this, id, senha, pending, done](const Result<bool> &written) {
                      const int at = indexOf(id);
                      // The answer counts only if the profile still exists, is still marked plain
                      // and has the same password; otherwise it is ignored.
                      const bool same = at >= 0 && m_plainPasswords.contains(id) && m_profiles.at(at).senha == senha;
                      if (same && written.ok) {
                          m_plainPasswords.remove(id);
                          // Removing the id makes persistedState() blank this password, so the
                          // save in done() drops it from the file.
                          pending->moved = true;
                      } else if (same) {
                          pending->notMoved << m_profiles.at(at).nome;
                          // Only the last refusal's reason is kept, while the message names every
                          // profile whose password stayed plain.
                          pending->refusal = written.error;
                      }
                      done();
                  });
    }
    // Releases the initial count: when no read or write was started, the promise is fulfilled here
    // with only the set-aside message, if there is one.
    done();
    return pending->promise->future();
}

// One name gives "A senha salva do perfil "A" continua … não a aceitou … guardá-la"; two give the
// plural "As senhas salvas dos perfis "A", "B" continuam … não as aceitou … guardá-las".
QString AppStore::plainPasswordsKeptMessage(const QStringList &profileNames, const QString &reason)
{
    QStringList quoted;
    for (const QString &name : profileNames)
        quoted << u'"' + name + u'"';
    const QString which = quoted.size() == 1 ? QStringLiteral("A senha salva do perfil ") + quoted.first()
                                             : QStringLiteral("As senhas salvas dos perfis ") + quoted.join(u", ");
    return which
           + QStringLiteral(" continua%1 no arquivo de configurações porque o cofre de senhas do sistema não a%2 "
                            "aceitou (%3). O sistema tentará guardá-la%2 no cofre na próxima vez que iniciar.")
                 .arg(quoted.size() == 1 ? QString() : QStringLiteral("m"),
                      quoted.size() == 1 ? QString() : QStringLiteral("s"), reason);
}

void AppStore::removeStaleTemporaryFiles()
{
    // An atomic write first fills "<name>.XXXXXX" beside the file and renames
    // it at the end; a process killed in between leaves it behind.
    const QFileInfo target(m_filePath);
    // For orvala-erp-store.json this matches orvala-erp-store.json.aB3xY9, with exactly six
    // letters or digits after the dot, but never the .guardado- copies.
    const QRegularExpression temporary(u'^' + QRegularExpression::escape(target.fileName())
                                       + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    // Only files last modified more than kStaleTemporaryAgeSecs ago are removed.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAgeSecs);
    // Hidden and system files are listed too, so a temporary file with such attributes is not
    // missed.
    const QFileInfoList candidates = target.absoluteDir().entryInfoList({target.fileName() + QStringLiteral(".*")},
                                                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : candidates) {
        // A recent one may be another instance's write under way.
        if (temporary.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < before)
            QFile::remove(file.absoluteFilePath());
    }
}

// ------------------------------------------------------------------ saving

QJsonObject AppStore::persistedState() const
{
    QJsonArray profiles;
    for (const ConnectionProfile &p : m_profiles) {
        QJsonObject saved = p.toJson();
        // A kept password lives in the secret store only, except one of an
        // older file that the secret store has not taken yet.
        if (!m_plainPasswords.contains(p.id) || !p.salvarSenha)
            saved.insert(QStringLiteral("senha"), QString());
        profiles.append(saved);
    }
    // An empty default id is written as null, and lastEmpresaCod as whatever JSON value was
    // stored.
    return QJsonObject{
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("defaultProfileId"), idOrNull(m_defaultProfileId)},
        {QStringLiteral("theme"), m_theme},
        {QStringLiteral("lastLogin"), m_lastLogin},
        {QStringLiteral("lastEmpresaCod"), m_lastEmpresaCod},
    };
}

void AppStore::save()
{
    // When save() runs before restore(), the existing file is checked first, so an unusable one is
    // set aside rather than overwritten.
    if (!m_fileChecked)
        keepAsideIfUnusable();

    // While blocked, every call reports the failure again and writes nothing.
    if (m_saveBlocked) {
        m_saveError =
            QStringLiteral("As configurações não foram salvas: o arquivo \"%1\" não pôde ser guardado à parte.")
                .arg(QDir::toNativeSeparators(m_filePath));
        Q_EMIT saveFailed(m_saveError);
        return;
    }
    const QJsonObject root{{QStringLiteral("state"), persistedState()}, {QStringLiteral("version"), kVersion}};
    QSaveFile file(m_filePath);
    // Each step runs only if the one before it succeeded; QSaveFile replaces the file only on
    // commit() and otherwise discards its temporary file.
    const bool written = privatefile::makeFolder(QFileInfo(m_filePath).absolutePath())
                         && privatefile::open(file, QIODevice::WriteOnly)
                         && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (written) {
        m_saveError.clear();
        return;
    }
    // When the folder could not be created the file was never opened, so it has no error of its
    // own and the folder is given as the reason.
    const QString reason = file.errorString().isEmpty() || file.error() == QFileDevice::NoError
                               ? QStringLiteral("a pasta não pôde ser criada")
                               : file.errorString();
    m_saveError = QStringLiteral("Não foi possível salvar as configurações em \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_filePath), reason);
    Q_EMIT saveFailed(m_saveError);
}

void AppStore::storePassword(const ConnectionProfile &profile)
{
    const QString id = profile.id;
    const QString senha = profile.senha;
    // The write is asynchronous; success needs nothing more, because the file does not carry this
    // password.
    whenReady(this, m_secrets.writeSecret(secretKey(id), senha), [this, id, senha](const Result<bool> &written) {
        if (written.ok)
            return;
        const int index = indexOf(id);
        // A failure is ignored when the profile is gone, saving was turned off or the password has
        // changed since the write began.
        if (index < 0 || !m_profiles.at(index).salvarSenha || m_profiles.at(index).senha != senha)
            return;
        // Turning saving off and rewriting the file means restore() will not try to read a secret
        // that was never stored.
        m_profiles[index].salvarSenha = false;
        Q_EMIT profilesChanged();
        save();
        Q_EMIT passwordNotSaved(id, QStringLiteral("Não foi possível guardar a senha do perfil \"%1\" no cofre de "
                                                   "senhas do sistema (%2). A senha não foi salva e será pedida "
                                                   "na próxima vez.")
                                        .arg(m_profiles.at(index).nome, written.error));
    });
}

void AppStore::forgetPassword(const QString &id)
{
    m_secrets.deleteSecret(secretKey(id)); // nothing to do when it fails
}

// -------------------------------------------------------------- operations

QString AppStore::addProfile(ConnectionProfile profile)
{
    // A profile without an id gets a new one, which is also returned.
    if (profile.id.isEmpty())
        profile.id = ConnectionProfile::newId();
    m_profiles.append(profile);
    // The first profile added to an empty store becomes the default.
    if (m_defaultProfileId.isEmpty() && m_profiles.size() == 1) {
        m_defaultProfileId = profile.id;
        Q_EMIT defaultProfileChanged();
    }
    // The password goes to the secret store; the file gets it blank because the id is not in
    // m_plainPasswords.
    if (profile.salvarSenha && !profile.senha.isEmpty())
        storePassword(profile);
    Q_EMIT profilesChanged();
    save();
    return profile.id;
}

void AppStore::updateProfile(const ConnectionProfile &profile)
{
    const int index = indexOf(profile.id);
    if (index < 0)
        return;
    const ConnectionProfile old = m_profiles.at(index);
    m_profiles[index] = profile;
    // An id leaves the plain set once saving is turned off or the password changes, so the file
    // stops carrying the old plain text.
    if (!profile.salvarSenha || profile.senha != old.senha)
        m_plainPasswords.remove(profile.id);
    // The secret is written when saving is newly on or the password changed, and deleted when
    // saving is turned off; a cleared password with saving still on writes nothing.
    if (profile.salvarSenha && !profile.senha.isEmpty() && (!old.salvarSenha || old.senha != profile.senha))
        storePassword(profile);
    else if (!profile.salvarSenha && old.salvarSenha)
        forgetPassword(profile.id);
    Q_EMIT profilesChanged();
    save();
}

void AppStore::deleteProfile(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    // The secret is deleted only if the profile kept one.
    const bool hadSecret = m_profiles.at(index).salvarSenha;
    m_profiles.removeAt(index);
    m_plainPasswords.remove(id);
    if (hadSecret)
        forgetPassword(id);
    if (m_defaultProfileId == id) {
        // A deleted default falls back to the first remaining profile, or to none.
        m_defaultProfileId = m_profiles.isEmpty() ? QString() : m_profiles.first().id;
        Q_EMIT defaultProfileChanged();
    }
    Q_EMIT profilesChanged();
    save();
}

void AppStore::setDefaultProfile(const QString &id)
{
    m_defaultProfileId = id;
    Q_EMIT defaultProfileChanged();
    save();
}

std::optional<ConnectionProfile> AppStore::getDefaultProfile() const
{
    // An empty or unknown default id falls back to the first profile; nullopt comes only when
    // there are no profiles.
    if (!m_defaultProfileId.isEmpty()) {
        if (auto found = profile(m_defaultProfileId))
            return found;
    }
    if (m_profiles.isEmpty())
        return std::nullopt;
    return m_profiles.first();
}

void AppStore::setTheme(const QString &theme)
{
    m_theme = theme;
    Q_EMIT themeChanged();
    save();
}

// The fields below are not saved: the file would not change.

void AppStore::setDbToken(const QString &token)
{
    m_dbToken = token;
    Q_EMIT sessionChanged();
}

void AppStore::setSession(const QString &token, const QJsonValue &usuario, const QJsonValue &empresa,
                          const QJsonValue &config, const QJsonArray &funcoes, const QJsonArray &empresasAcesso)
{
    m_isAuthenticated = true;
    m_erpToken = token;
    m_usuario = usuario;
    m_empresa = empresa;
    // An absent config is kept as null, the same value logout() leaves.
    m_config = config.isUndefined() ? QJsonValue(QJsonValue::Null) : config;
    m_funcoes = funcoes;
    m_empresasAcesso = empresasAcesso;
    Q_EMIT sessionChanged();
}

void AppStore::setParametros(const QJsonValue &parametros)
{
    m_parametros = parametros;
    Q_EMIT parametrosChanged();
}

void AppStore::logout()
{
    // Clears every session field and both connection flags; saved fields such as profiles and the
    // last login stay as they are.
    m_isAuthenticated = false;
    m_sessionProfileId.clear();
    m_dbToken.clear();
    m_erpToken.clear();
    m_usuario = QJsonValue::Null;
    m_empresa = QJsonValue::Null;
    m_config = QJsonValue::Null;
    m_parametros = QJsonValue::Null;
    m_funcoes = {};
    m_empresasAcesso = {};
    m_connectionLost = false;
    m_isReconnecting = false;
    Q_EMIT sessionChanged();
    Q_EMIT parametrosChanged();
    Q_EMIT connectionFlagsChanged();
}

void AppStore::setConnectionLost(bool lost)
{
    m_connectionLost = lost;
    Q_EMIT connectionFlagsChanged();
}

void AppStore::setReconnecting(bool reconnecting)
{
    m_isReconnecting = reconnecting;
    Q_EMIT connectionFlagsChanged();
}

void AppStore::setLastLogin(const QString &login, const QJsonValue &empresaCod)
{
    m_lastLogin = login;
    // An absent company code is stored as null and, unlike the session fields, it is saved.
    m_lastEmpresaCod = empresaCod.isUndefined() ? QJsonValue(QJsonValue::Null) : empresaCod;
    Q_EMIT lastLoginChanged();
    save();
}

} // namespace orvala
