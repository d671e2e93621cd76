#pragma once

// The demo server inside the benchmark's process: a database created and
// seeded in a temporary folder, its dispatcher, and a session logged in as
// the demo's administrator, so that a benchmark times the commands alone
// (no socket, no client) and sets them against a baseline command measured
// through the same dispatcher in the same run.

#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace orvala::bench {

class InProcessServer
{
public:
    InProcessServer() { m_settings.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite")); }

    // Set before open() (e.g. a fixed day).
    server::ServerSettings &settings() { return m_settings; }
    server::Database &database() { return m_db; }

    // Creates and seeds the database; false, said on stderr, when it cannot.
    bool open()
    {
        QElapsedTimer seeding;
        seeding.start();
        if (auto error = m_db.open(m_settings.dataFile, m_settings)) {
            std::fprintf(stderr, "database: %s\n", qPrintable(*error));
            return false;
        }
        std::printf("demo database created and seeded in %.1f s\n", seeding.elapsed() / 1000.0);
        return true;
    }

    // Logs in as the demo's administrator (after any rows the benchmark
    // adds); false, said on stderr, when it cannot.
    bool login()
    {
        m_dispatcher = std::make_unique<server::CommandDispatcher>(m_settings, m_db);
        const QByteArray dbToken = tokenOf(
            call(R"({"command":"auth","data":{"database":"orvala_demo","password":"orvala","username":"orvala"}})"));
        m_token =
            tokenOf(call(R"({"command":"auth.login","data":{"empresa_cod":1,"login":"admin","senha":"admin"},"token":")"
                         + dbToken + "\"}"));
        if (m_token.isEmpty())
            std::fprintf(stderr, "login failed\n");
        return !m_token.isEmpty();
    }

    // The answer line to a request line.
    QByteArray call(const QByteArray &line)
    {
        server::Dispatch d = m_dispatcher->handleLine(line);
        return server::CommandDispatcher::encode(d.reply.resolve(), d.requestId);
    }

    // The request line of `command` with `data` (JSON text) in the session.
    QByteArray line(const char *command, const QByteArray &data) const
    {
        return QByteArray(R"({"command":")") + command + R"(","data":)" + data + R"(,"token":")" + m_token + "\"}";
    }
    QByteArray line(const char *command, const QJsonObject &data) const
    {
        return line(command, QJsonDocument(data).toJson(QJsonDocument::Compact));
    }

    static QJsonObject answerOf(const QByteArray &answer) { return QJsonDocument::fromJson(answer).object(); }

private:
    static QByteArray tokenOf(const QByteArray &answer)
    {
        return answerOf(answer)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("token"))
            .toString()
            .toUtf8();
    }

    QTemporaryDir m_dir;
    server::ServerSettings m_settings;
    server::Database m_db;
    std::unique_ptr<server::CommandDispatcher> m_dispatcher;
    QByteArray m_token;
};

// Calls per second of `run()` over about `seconds`, in batches of `batch`.
template <typename Run>
double perSecond(Run &&run, double seconds, int batch = 10)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < seconds * 1000) {
        for (int i = 0; i < batch; ++i)
            run();
        n += batch;
    }
    return n * 1000.0 / double(t.elapsed());
}

// Milliseconds per call of `run()` over about `seconds` (and at least
// `atLeast` calls).
template <typename Run>
double millisecondsPer(Run &&run, double seconds, int atLeast = 1)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (n < atLeast || t.elapsed() < seconds * 1000) {
        run();
        ++n;
    }
    return double(t.nsecsElapsed()) / 1e6 / n;
}

} // namespace orvala::bench
