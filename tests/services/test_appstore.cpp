/*
 * Tests AppStore against a real file in a temporary folder and an in-memory secret store. AppStore
 * holds connection profiles, the default profile, theme, last login and session state. Each test
 * gets a fresh folder and store. restarted() builds a second store on the same file and secrets
 * and awaits restore(), which is how the tests check what survives a run. They cover the choice of
 * default profile, keeping passwords out of the file and in the secret store, what restart and
 * logout keep, setting unreadable files aside, removing leftover temporary files, failed writes,
 * and where the data folder comes from.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/datadirectory.h"
#include "ui/services/memorysecretstore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Server, database and user are fixed. Only the name, password and salvarSenha vary, and every
// other field keeps the ConnectionProfile defaults.
ConnectionProfile makeProfile(const QString &nome, const QString &senha = {}, bool salvarSenha = false)
{
    ConnectionProfile p;
    p.nome = nome;
    p.servidor = QStringLiteral("10.0.0.1");
    p.database = QStringLiteral("erp");
    p.usuario = QStringLiteral("dbuser");
    p.senha = senha;
    p.salvarSenha = salvarSenha;
    return p;
}

// Returns an empty array when the file is missing or cannot be opened, so a contains() check on a
// missing file is simply false.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE here returns only from this helper, not from the calling test; the test goes on
// after a failed open.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Members are built in declaration order. dir must exist before store, whose initializer calls
// path(), and secrets must exist before store takes it, so do not reorder them.
class StoreTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(AppStore::fileName()); }

    // A new store on the same file and secrets, as after a restart.
    std::unique_ptr<AppStore> restarted(QStringList *messages = nullptr)
    {
        // Shares both the file and the secret store with the fixture's store, as a new process on
        // the same data would.
        auto store = std::make_unique<AppStore>(secrets, path());
        const QStringList restored = await(store->restore());
        if (messages)
            *messages = restored;
        return store;
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    AppStore store{secrets, path()};
};

} // namespace

TEST_F(StoreTest, FirstProfileBecomesTheDefault)
{
    // Only the first addProfile picks a default, so the spy sees one change for two additions.
    QSignalSpy changed(&store, &AppStore::defaultProfileChanged);
    const QString first = store.addProfile(makeProfile(QStringLiteral("Matriz")));
    const QString second = store.addProfile(makeProfile(QStringLiteral("Filial")));
    EXPECT_EQ(store.defaultProfileId(), first);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-z]{10,}$")).match(first).hasMatch()) << first.toStdString();
    // The id ends with the current time in milliseconds, in base 36.
    bool ok = false;
    // Everything after the first nine characters is parsed in base 36. A prefix of another length
    // would break the parse or fall outside the 60-second window.
    const qint64 ms = first.mid(9).toLongLong(&ok, 36);
    ASSERT_TRUE(ok);
    EXPECT_LT(std::abs(QDateTime::currentMSecsSinceEpoch() - ms), 60'000);

    // An id that matches no profile makes getDefaultProfile fall back to the first profile, here
    // "Matriz".
    store.setDefaultProfile(QStringLiteral("nenhum"));
    EXPECT_EQ(store.getDefaultProfile()->id, first); // no such profile: the first one
    store.setDefaultProfile(second);
    EXPECT_EQ(store.getDefaultProfile()->nome, QStringLiteral("Filial"));
}

TEST_F(StoreTest, DeletingTheDefaultMovesItToTheFirstRemaining)
{
    const QString a = store.addProfile(makeProfile(QStringLiteral("A")));
    const QString b = store.addProfile(makeProfile(QStringLiteral("B")));
    const QString c = store.addProfile(makeProfile(QStringLiteral("C")));
    // With A, B, C and B the default, deleting B moves the default to A, the first remaining.
    // Deleting A then moves it to C.
    store.setDefaultProfile(b);
    store.deleteProfile(b);
    EXPECT_EQ(store.defaultProfileId(), a);
    // Deleting an unknown id changes nothing; A and C are still there.
    store.deleteProfile(QStringLiteral("desconhecido"));
    EXPECT_EQ(store.profiles().size(), 2);
    store.deleteProfile(a);
    EXPECT_EQ(store.defaultProfileId(), c);
    store.deleteProfile(c);
    // With no profiles left the default is empty, and that empty value is also what a restart
    // reads back.
    EXPECT_EQ(store.defaultProfileId(), QString());
    EXPECT_FALSE(store.getDefaultProfile().has_value());
    EXPECT_EQ(restarted()->defaultProfileId(), QString());
}

TEST_F(StoreTest, PasswordsNeverReachTheFile)
{
    // The two passwords share the prefix "s3nha", so one contains() check below covers both.
    const QString kept =
        store.addProfile(makeProfile(QStringLiteral("Matriz"), QStringLiteral("s3nha-guardada"), true));
    const QString notKept = store.addProfile(makeProfile(QStringLiteral("Filial"), QStringLiteral("s3nha-esquecida")));
    // Runs spinFor before reading, so work the store queued after addProfile has a chance to
    // finish.
    spinFor(10);

    const QByteArray file = readAll(path());
    EXPECT_FALSE(file.contains("s3nha")) << file.toStdString();
    // Only the profile with salvarSenha set gets a secret-store entry, keyed by secretKey(id).
    EXPECT_EQ(secrets.secrets().value(AppStore::secretKey(kept)), QStringLiteral("s3nha-guardada"));
    EXPECT_FALSE(secrets.secrets().contains(AppStore::secretKey(notKept)));

    auto again = restarted();
    // After a restart, the kept password comes back from the secret store and the other one is
    // empty.
    EXPECT_EQ(again->profile(kept)->senha, QStringLiteral("s3nha-guardada"));
    EXPECT_TRUE(again->profile(kept)->salvarSenha);
    EXPECT_EQ(again->profile(notKept)->senha, QString());

    // Turning salvarSenha off removes the kept password.
    ConnectionProfile p = *again->profile(kept);
    p.salvarSenha = false;
    again->updateProfile(p);
    spinFor(10);
    EXPECT_FALSE(secrets.secrets().contains(AppStore::secretKey(kept)));
}

TEST_F(StoreTest, WithoutASecretStoreThePasswordIsNotKeptAndTheOperatorIsTold)
{
    // With the secret store unavailable, saving the password must fail and be reported through
    // passwordNotSaved.
    secrets.setAvailable(false);
    QSignalSpy notSaved(&store, &AppStore::passwordNotSaved);
    const QString id = store.addProfile(makeProfile(QStringLiteral("Matriz"), QStringLiteral("s3nha"), true));
    // The signal is awaited rather than counted at once, because it may be emitted after
    // addProfile returns.
    ASSERT_TRUE(notSaved.wait(1000));
    EXPECT_EQ(notSaved.first().at(0).toString(), id);
    const QString message = notSaved.first().at(1).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("A senha não foi salva"))) << message.toStdString();
    // salvarSenha is switched off but the password stays in memory; after a restart salvarSenha is
    // still off and nothing reached the file.
    EXPECT_FALSE(store.profile(id)->salvarSenha);
    EXPECT_EQ(store.profile(id)->senha, QStringLiteral("s3nha")); // still usable for this run
    EXPECT_FALSE(readAll(path()).contains("s3nha"));
    EXPECT_FALSE(restarted()->profile(id)->salvarSenha);
}

TEST_F(StoreTest, PlainPasswordOfAnOldFileIsReadAndMovedToTheSecretStore)
{
    // A version-0 file with a plain-text senha and no portaDB or orvalafiscalUrl.
    writeAll(path(), R"({"state":{"profiles":[{"id":"abc123","nome":"Antigo","servidor":"h","porta":9091,
        "senha":"senha-antiga","salvarSenha":true}],"defaultProfileId":"abc123","theme":"slate"},"version":0})");
    auto old = restarted();
    ASSERT_EQ(old->profiles().size(), 1);
    const ConnectionProfile p = old->profiles().first();
    EXPECT_EQ(p.senha, QStringLiteral("senha-antiga"));
    EXPECT_EQ(p.porta, 9091);
    EXPECT_EQ(p.portaDB, 5432); // missing fields keep the values of a new profile
    EXPECT_EQ(p.orvalafiscalUrl, QStringLiteral("http://127.0.0.1:8001"));
    EXPECT_EQ(old->theme(), QStringLiteral("slate"));
    // After restore, the file is rewritten without the password and the secret store holds it
    // under the profile's id, abc123.
    spinFor(10);
    EXPECT_FALSE(readAll(path()).contains("senha-antiga"));
    EXPECT_EQ(secrets.secrets().value(AppStore::secretKey(QStringLiteral("abc123"))), QStringLiteral("senha-antiga"));
}

TEST_F(StoreTest, RestartDropsTheSessionAndKeepsThePersistedFields)
{
    store.addProfile(makeProfile(QStringLiteral("Matriz")));
    store.setTheme(QStringLiteral("light"));
    // These two are remembered; the tokens, session and connection-lost flag below are not.
    store.setLastLogin(QStringLiteral("ana"), 3);
    store.setDbToken(QStringLiteral("db-token-x"));
    store.setSession(QStringLiteral("erp-token-x"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}},
                     QJsonObject{{QStringLiteral("cod"), 3}});
    store.setConnectionLost(true);
    EXPECT_TRUE(store.isAuthenticated());
    // A setSession call without config or funcoes leaves config null and funcoes empty.
    EXPECT_EQ(store.config(), QJsonValue(QJsonValue::Null));
    EXPECT_TRUE(store.funcoes().isEmpty());

    const QJsonObject saved = QJsonDocument::fromJson(readAll(path())).object();
    EXPECT_EQ(saved.value(QStringLiteral("version")), 0);
    QStringList keys = saved.value(QStringLiteral("state")).toObject().keys();
    keys.sort();
    // The saved state has exactly these five keys, so any new persisted field or leaked session
    // field fails here.
    EXPECT_EQ(keys, QStringList({QStringLiteral("defaultProfileId"), QStringLiteral("lastEmpresaCod"),
                                 QStringLiteral("lastLogin"), QStringLiteral("profiles"), QStringLiteral("theme")}));
    EXPECT_FALSE(readAll(path()).contains("token-x"));

    auto again = restarted();
    EXPECT_FALSE(again->isAuthenticated());
    EXPECT_EQ(again->erpToken(), QString());
    EXPECT_FALSE(again->connectionLost());
    EXPECT_EQ(again->theme(), QStringLiteral("light"));
    EXPECT_EQ(again->lastLogin(), QStringLiteral("ana"));
    EXPECT_EQ(again->lastEmpresaCod(), 3);
    EXPECT_EQ(again->profiles().size(), 1);
}

TEST_F(StoreTest, LogoutKeepsProfilesThemeAndRememberedLogin)
{
    store.addProfile(makeProfile(QStringLiteral("Matriz")));
    store.setTheme(QStringLiteral("slate"));
    store.setLastLogin(QStringLiteral("ana"), 3);
    store.setSession(QStringLiteral("t"), QJsonObject(), QJsonObject(), QJsonObject(), QJsonArray{QStringLiteral("f1")},
                     QJsonArray{1});
    store.setParametros(QJsonObject{{QStringLiteral("p"), 1}});
    store.setReconnecting(true);
    QSignalSpy session(&store, &AppStore::sessionChanged);
    // logout emits sessionChanged exactly once. It clears funcoes, parametros and the reconnecting
    // flag and keeps profiles, theme, last login and empresa.
    store.logout();
    EXPECT_EQ(session.count(), 1);
    EXPECT_FALSE(store.isAuthenticated());
    EXPECT_TRUE(store.funcoes().isEmpty());
    EXPECT_EQ(store.parametros(), QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(store.isReconnecting());
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.theme(), QStringLiteral("slate"));
    EXPECT_EQ(store.lastLogin(), QStringLiteral("ana"));
    EXPECT_EQ(store.lastEmpresaCod(), 3);
}

TEST_F(StoreTest, UnusableFileIsKeptAsideBeforeAnythingOverwritesIt)
{
    // Four ways a file is unusable: JSON cut short, version 1 instead of 0, no version at all, and
    // a top-level array.
    const std::vector<QByteArray> files = {
        "{\"state\": {\"theme\": ",                   // cut short
        R"({"state":{"theme":"light"},"version":1})", // another version
        R"({"state":{"theme":"light"}})",             // no version
        R"([{"state":{}}])",                          // not an object
    };
    for (const QByteArray &content : files) {
        SCOPED_TRACE(content.toStdString());
        // Each case gets its own folder, so the count of set-aside files never includes an earlier
        // case.
        QTemporaryDir folder;
        const QString file = folder.filePath(AppStore::fileName());
        writeAll(file, content);
        AppStore fresh(secrets, file);
        // Each bad file gives one message and the store keeps its initial theme, "dark".
        const QStringList messages = await(fresh.restore());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("foi guardado como"))) << messages.first().toStdString();
        EXPECT_EQ(fresh.theme(), QStringLiteral("dark"));

        // The write from setTheme must find the old content already kept as
        // "<fileName>.guardado-*", byte for byte, and the new file must be version 0.
        fresh.setTheme(QStringLiteral("slate"));
        const QStringList aside = QDir(folder.path()).entryList({AppStore::fileName() + QStringLiteral(".guardado-*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(folder.filePath(aside.first())), content);
        EXPECT_EQ(QJsonDocument::fromJson(readAll(file)).object().value(QStringLiteral("version")), 0);
    }
}

TEST_F(StoreTest, MissingFileLeavesTheInitialValues)
{
    const QStringList messages = await(store.restore());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(store.theme(), QStringLiteral("dark"));
    EXPECT_TRUE(store.profiles().isEmpty());
    EXPECT_EQ(store.lastEmpresaCod(), QJsonValue(QJsonValue::Null));
    // A missing file yields no messages and default values, and restore() creates no file.
    EXPECT_FALSE(QFile::exists(path())); // restoring writes nothing
}

TEST(DataDirectory, OptionThenEnvironmentThenTheUserFolder)
{
    // The option wins over the environment variable. "--data-dir /tmp/a/../b" is cleaned to
    // /tmp/b, "--data-dir=/tmp/c" works as well, and a relative value resolves against the current
    // directory.
    qputenv("ORVALA_ERP_DATA_DIR", "/tmp/orvala-env");
    EXPECT_EQ(dataDirectory({QStringLiteral("app"), QStringLiteral("--data-dir"), QStringLiteral("/tmp/a/../b")}),
              QStringLiteral("/tmp/b"));
    EXPECT_EQ(dataDirectory({QStringLiteral("app"), QStringLiteral("--data-dir=/tmp/c")}), QStringLiteral("/tmp/c"));
    EXPECT_EQ(dataDirectory({QStringLiteral("app"), QStringLiteral("--data-dir=rel")}),
              QDir::current().absoluteFilePath(QStringLiteral("rel")));
    // Without the option the environment variable is used. EXPECT does not stop the test, so
    // qunsetenv below always runs.
    EXPECT_EQ(dataDirectory({QStringLiteral("app")}), QStringLiteral("/tmp/orvala-env"));
    qunsetenv("ORVALA_ERP_DATA_DIR");
    // A bare "--data-dir" with no value and no environment variable falls back to the cleaned
    // AppDataLocation.
    EXPECT_EQ(dataDirectory({QStringLiteral("app"), QStringLiteral("--data-dir")}),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

TEST_F(StoreTest, AFileThatCannotBeWrittenIsReportedAndTheStateKept)
{
    // The store's folder is taken by a plain file: nothing can be written.
    writeAll(dir.filePath(QStringLiteral("ocupado")), "x");
    // "ocupado" is a regular file, so "ocupado/<fileName>" can never be created.
    AppStore blocked(secrets, dir.filePath(QStringLiteral("ocupado/") + AppStore::fileName()));
    QSignalSpy failed(&blocked, &AppStore::saveFailed);
    const QString id = blocked.addProfile(makeProfile(QStringLiteral("Matriz")));
    // Counted right after addProfile, with no waiting: saveFailed is expected during the call
    // itself. Its argument equals saveError().
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(blocked.saveError().startsWith(QStringLiteral("Não foi possível salvar as configurações em")))
        << blocked.saveError().toStdString();
    EXPECT_EQ(failed.first().at(0).toString(), blocked.saveError());
    EXPECT_EQ(blocked.profile(id)->nome, QStringLiteral("Matriz")); // still usable in this run

    // A write that succeeds clears the error.
    store.addProfile(makeProfile(QStringLiteral("Filial")));
    EXPECT_TRUE(store.saveError().isEmpty());
}

TEST_F(StoreTest, APlainPasswordStaysInTheFileUntilTheSecretStoreTakesIt)
{
    writeAll(path(), R"({"state":{"profiles":[{"id":"abc123","nome":"Antigo","servidor":"h",
        "senha":"senha-antiga","salvarSenha":true}],"defaultProfileId":"abc123"},"version":0})");
    // With the secret store refusing, restore keeps the plain password in memory and in the file
    // and reports it in a single message.
    secrets.setAvailable(false);
    QStringList messages;
    auto refused = restarted(&messages);
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("A senha salva do perfil \"Antigo\" continua no arquivo")))
        << messages.first().toStdString();
    EXPECT_TRUE(refused->profile(QStringLiteral("abc123"))->salvarSenha);
    EXPECT_EQ(refused->profile(QStringLiteral("abc123"))->senha, QStringLiteral("senha-antiga"));
    // Later writes of this run keep it too, and the operator is told once.
    QSignalSpy notSaved(refused.get(), &AppStore::passwordNotSaved);
    refused->setTheme(QStringLiteral("light"));
    spinFor(10);
    EXPECT_TRUE(readAll(path()).contains("senha-antiga"));
    EXPECT_EQ(notSaved.count(), 0);
    // The store is destroyed before the next restart, so only one store is using the file at a
    // time.
    refused.reset();

    // Once the secret store takes it, the file no longer holds it.
    secrets.setAvailable(true);
    // Once the secret store is available, restore moves the password, reports nothing, and removes
    // it from the file. The third store reads it back from the secret store alone.
    auto moved = restarted(&messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(readAll(path()).contains("senha-antiga"));
    EXPECT_EQ(secrets.secrets().value(AppStore::secretKey(QStringLiteral("abc123"))), QStringLiteral("senha-antiga"));
    EXPECT_EQ(restarted()->profile(QStringLiteral("abc123"))->senha, QStringLiteral("senha-antiga"));
}

TEST_F(StoreTest, TemporaryFilesOfAnInterruptedWriteAreRemovedAtTheNextStart)
{
    // An hour is taken as old enough to count as left over from an interrupted write.
    const QDateTime anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    struct Case
    {
        QString name;
        bool old;
        bool removed;
    };
    // Only "<fileName>." plus six letters or digits, and only when old, is removed. A recent one
    // is kept, and so are the set-aside copy, a seven-character suffix and another base name.
    const Case cases[] = {
        {AppStore::fileName() + QStringLiteral(".aB3xZ9"), true, true},
        {AppStore::fileName() + QStringLiteral(".Qw12Er"), true, true},
        {AppStore::fileName() + QStringLiteral(".Rt56Yu"), false, false}, // may be a write under way
        {AppStore::fileName() + QStringLiteral(".guardado-20240101-120000"), true, false},
        {AppStore::fileName() + QStringLiteral(".aB3xZ9x"), true, false},
        {QStringLiteral("outro.json.aB3xZ9"), true, false},
    };
    for (const Case &c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"state\":");
        file.flush();
        if (c.old) {
            // QFileDevice::setFileTime needs an open file, so the time is set before the QFile
            // closes at the end of the iteration.
            ASSERT_TRUE(file.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
        }
    }
    // Writes the real file first, so restarting also checks that the cleanup leaves it readable.
    store.setTheme(QStringLiteral("slate"));
    auto again = restarted();
    EXPECT_EQ(again->theme(), QStringLiteral("slate"));
    for (const Case &c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
}
