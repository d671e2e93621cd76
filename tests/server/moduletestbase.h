/*
 * Gives gtest suites one shared fixture: a temporary directory with a demo database file, server
 * settings, a Database and a CommandDispatcher, built once per suite and held in static pointers.
 * openDatabase creates them in that order because the dispatcher is built on the settings and
 * database, and TearDownTestSuite deletes them in reverse and drops cached tokens. call sends a
 * command through the dispatcher as an encoded line and parses the encoded reply back, so tests
 * see what a client would receive. token logs in through auth, then auth.login, and caches the
 * result; run and scalar build on call and on the database handle.
 */
#pragma once

// A seeded demo database and one dispatcher for a whole test suite, with
// logged-in tokens: the module commands are driven in-process, and their
// figures can be checked against the tables directly.

#include "core/session/wirecodec.h"
#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"
#include "tests/support/seedcache.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvala::test {

class ModuleTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { openDatabase(); }

    // The suite's database, seeded for `today` (invalid: the real date),
    // from a copy of the one seeded by an earlier test process when there is
    // one.
    static void openDatabase(const QDate &today = {})
    {
        s_dir = new QTemporaryDir;
        s_settings = new server::ServerSettings;
        s_settings->fixedToday = today;
        s_settings->dataFile = s_dir->filePath(QStringLiteral("demo.sqlite"));
        // The seed cache key combines the running executable's canonical path with the settings'
        // today as an ISO date, so it depends on the fixed day when one is set.
        const QByteArray key = seedKeyOf(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                                         s_settings->today().toString(Qt::ISODate).toUtf8());
        const server::ServerSettings &settings = *s_settings;
        // The lambda seeds a file by opening a Database on it and reports success when open
        // returns no error; it captures the settings by reference so the same fixed day applies.
        copyCachedSeed(
            key,
            [&settings](const QString &file) {
                server::Database seeding;
                return !seeding.open(file, settings).has_value();
            },
            s_settings->dataFile);
        s_db = new server::Database;
        const auto error = s_db->open(s_settings->dataFile, *s_settings);
        // On failure ASSERT_FALSE returns from this function, so no dispatcher is created for the
        // suite.
        ASSERT_FALSE(error.has_value()) << qPrintable(*error);
        s_dispatcher = new server::CommandDispatcher(*s_settings, *s_db);
    }
    static void TearDownTestSuite()
    {
        delete s_dispatcher;
        delete s_db;
        delete s_settings;
        delete s_dir;
        // The token cache outlives the suite as a function-local static, so clearing it stops a
        // later suite from reusing tokens issued by this suite's database.
        s_tokens().clear();
    }

    static QJsonObject call(const QString &command, const QJsonObject &data, const QString &token)
    {
        server::Dispatch d = s_dispatcher->handleLine(wire::toCompactJson(QJsonObject{
            {QStringLiteral("command"), command}, {QStringLiteral("data"), data}, {QStringLiteral("token"), token}}));
        QJsonValue v;
        // The reply is resolved and encoded with the request id as the server writes it, then
        // parsed back; a parse failure records a test failure and the caller gets an empty object.
        EXPECT_TRUE(wire::parseJson(server::CommandDispatcher::encode(d.reply.resolve(), d.requestId), v));
        return v.toObject();
    }

    // A token of `user` logged in to `empresa`, made once per suite.
    static QString token(const QString &user = QStringLiteral("admin"), int empresa = 1)
    {
        // Cache key such as "admin@1" for the default user and company.
        const QString key = user + u'@' + QString::number(empresa);
        if (!s_tokens().contains(key)) {
            // A plain auth call with the database credentials gives a connection token, which
            // auth.login needs as its token.
            const QString connection = dataOf(call(QStringLiteral("auth"),
                                                   {{QStringLiteral("database"), QStringLiteral("orvala_demo")},
                                                    {QStringLiteral("username"), QStringLiteral("orvala")},
                                                    {QStringLiteral("password"), QStringLiteral("orvala")}},
                                                   {}))
                                           .value(QStringLiteral("token"))
                                           .toString();
            // admin logs in with adminPassword, and any other user with demoPassword.
            const QString password = user == u"admin" ? s_settings->adminPassword : s_settings->demoPassword;
            const QJsonObject login = call(QStringLiteral("auth.login"),
                                           {{QStringLiteral("login"), user},
                                            {QStringLiteral("senha"), password},
                                            {QStringLiteral("empresa_cod"), empresa}},
                                           connection);
            EXPECT_TRUE(isOk(login)) << qPrintable(messageOf(login));
            s_tokens().insert(key, dataOf(login).value(QStringLiteral("token")).toString());
        }
        return s_tokens().value(key);
    }

    // The command as admin of company 1.
    static QJsonObject run(const QString &command, const QJsonObject &data = {})
    {
        return call(command, data, token());
    }

    // One number straight from the database.
    static double scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(s_db->handle());
        EXPECT_TRUE(s_db->run(q, sql, values)) << qPrintable(sql);
        // Reads the first column of the first row; -1 when the query gives no row.
        return q.next() ? q.value(0).toDouble() : -1;
    }

    static QJsonObject dataOf(const QJsonObject &a) { return a.value(QStringLiteral("data")).toObject(); }
    static QString messageOf(const QJsonObject &a) { return a.value(QStringLiteral("message")).toString(); }
    static bool isOk(const QJsonObject &a) { return a.value(QStringLiteral("status")).toString() == u"ok"; }

    static QHash<QString, QString> &s_tokens()
    {
        static QHash<QString, QString> tokens;
        return tokens;
    }
    // Inline statics shared by every fixture class deriving from ModuleTest, so a derived suite
    // that fills them itself is still served by call, token, run and scalar.
    static inline QTemporaryDir *s_dir = nullptr;
    static inline server::ServerSettings *s_settings = nullptr;
    static inline server::Database *s_db = nullptr;
    static inline server::CommandDispatcher *s_dispatcher = nullptr;
};

} // namespace orvala::test
