/*
 * Stands in for the real command bridge in tests. Each connect, send and disconnect is appended to
 * calls, stamped with the milliseconds since construction. The reply comes from onConnect or
 * onSend, which a test may replace. When deferSends or deferLogs is set, send_command and get_logs
 * instead return the future of a started promise kept in pending or pendingLogs, and the test
 * finishes it when and how it chooses. count and callsOf filter the record afterwards, and
 * envelope and obj build the JSON that handlers return and tests compare.
 */
#pragma once

// A command bridge for tests: records every call with its time and answers
// through functions the test sets, at once or when the test decides.

#include "core/bridge/commandbridge.h"
#include "tests/support/spin.h"
#include "ui/services/whenready.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>

namespace orvala::test {

// One recorded bridge call. Only the fields its kind uses are filled: token, command and params
// for send, connect for connect. The rest stay empty.
struct BridgeCall
{
    QString kind; // connect, send, disconnect
    QString token;
    QString command;
    QString params;
    ConnectArgs connect;
    // Milliseconds since this FakeBridge was constructed, read from m_clock.
    qint64 atMs = 0;
};

// Builds the reply shape the send handlers use, {"status", "message", "data"}. data defaults to an
// empty object and message to an empty string.
inline QJsonValue envelope(const QString &status, const QJsonValue &data = QJsonObject(), const QString &message = {})
{
    return QJsonObject{
        {QStringLiteral("status"), status}, {QStringLiteral("message"), message}, {QStringLiteral("data"), data}};
}

class FakeBridge final : public CommandBridge
{
public:
    using SendHandler = std::function<Result<QJsonValue>(const BridgeCall &)>;
    using ConnectHandler = std::function<Result<QString>(const BridgeCall &)>;

    FakeBridge()
    {
        m_clock.start();
        // Default connect reply: a new token per call, "conn-token-1", then "conn-token-2",
        // numbered by m_connects.
        onConnect = [this](const BridgeCall &) {
            return Result<QString>::success(QStringLiteral("conn-token-%1").arg(++m_connects));
        };
        onSend = [](const BridgeCall &) { return Result<QJsonValue>::success(envelope(QStringLiteral("ok"))); };
    }

    QFuture<Result<QString>> connect_orvala(const ConnectArgs &args) override
    {
        // The call is appended before the handler runs, so a handler already finds it in calls.
        BridgeCall call{QStringLiteral("connect"), {}, {}, {}, args, m_clock.elapsed()};
        calls.append(call);
        return readyFuture(onConnect(call));
    }

    QFuture<Result<QJsonValue>> send_command(const QString &token, const QString &command,
                                             const QString &params) override
    {
        BridgeCall call{QStringLiteral("send"), token, command, params, {}, m_clock.elapsed()};
        calls.append(call);
        // A deferred send is still recorded, but onSend is not called; the reply comes only when
        // the test finishes the promise kept in pending.
        if (deferSends) {
            auto promise = startedPromise<Result<QJsonValue>>();
            pending.append(promise);
            return promise->future();
        }
        return readyFuture(onSend(call));
    }

    QFuture<void> disconnect_server() override
    {
        calls.append(BridgeCall{QStringLiteral("disconnect"), {}, {}, {}, {}, m_clock.elapsed()});
        return doneFuture();
    }
    // Not recorded in calls; the path is ignored.
    QFuture<void> set_log_path(const QString &) override { return doneFuture(); }
    QFuture<QStringList> get_logs() override
    {
        ++getLogsCalls;
        if (deferLogs) {
            auto promise = startedPromise<QStringList>();
            pendingLogs.append(promise);
            return promise->future();
        }
        return readyFuture(nativeLog);
    }
    QFuture<void> clear_logs() override
    {
        ++clearLogsCalls;
        nativeLog.clear();
        return doneFuture();
    }

    // An empty command matches every call of that kind. count("send") counts all sends;
    // count("send", "auth.login") counts only that command.
    int count(const QString &kind, const QString &command = {}) const
    {
        int n = 0;
        for (const BridgeCall &c : calls)
            n += (c.kind == kind && (command.isEmpty() || c.command == command)) ? 1 : 0;
        return n;
    }
    QList<BridgeCall> callsOf(const QString &kind, const QString &command = {}) const
    {
        QList<BridgeCall> out;
        for (const BridgeCall &c : calls) {
            if (c.kind == kind && (command.isEmpty() || c.command == command))
                out.append(c);
        }
        return out;
    }

    QList<BridgeCall> calls;
    ConnectHandler onConnect;
    SendHandler onSend;
    bool deferSends = false;
    QList<SharedPromise<Result<QJsonValue>>> pending;

    // The native log that get_logs reads and clear_logs empties.
    QStringList nativeLog;
    int getLogsCalls = 0;
    int clearLogsCalls = 0;
    bool deferLogs = false;
    QList<SharedPromise<QStringList>> pendingLogs;

private:
    // Returns a QFuture<void> that is already finished, for the bridge calls that return nothing.
    static QFuture<void> doneFuture()
    {
        QPromise<void> promise;
        QFuture<void> future = promise.future();
        promise.start();
        promise.finish();
        return future;
    }

    QElapsedTimer m_clock;
    int m_connects = 0;
};

// Parses a JSON object literal. If the text is not a JSON object, QJsonDocument yields an empty
// object.
inline QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace orvala::test
