#pragma once

// The bridge under a benchmark's client stack: it connects at once and
// answers each command in the server's "ok" envelope with what `answer`
// gives for the command and its parameters — at once, or from a pool of
// worker threads after `delay(command)` milliseconds, like a server on the
// network. Logs are the `logs` list.

#include "core/bridge/commandbridge.h"
#include "core/bridge/readyfuture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>

namespace orvala::bench {

class BenchBridge final : public CommandBridge
{
public:
    using Answer = std::function<QJsonObject(const QString &command, const QJsonObject &params)>;
    // Milliseconds before the answer; none: at once on the calling thread.
    using Delay = std::function<int(const QString &command)>;

    explicit BenchBridge(Answer answer = {}, Delay delay = {}, int threads = 12)
        : m_answer(std::move(answer)), m_delay(std::move(delay))
    {
        m_pool.setMaxThreadCount(threads);
    }

    QStringList logs;

    QFuture<Result<QString>> connect_orvala(const ConnectArgs &) override
    {
        return readyFuture(Result<QString>::success(QStringLiteral("token")));
    }
    QFuture<Result<QJsonValue>> send_command(const QString &, const QString &command, const QString &params) override
    {
        const Answer answer = m_answer;
        const auto reply = [answer, command, params] {
            const QJsonObject data =
                answer ? answer(command, QJsonDocument::fromJson(params.toUtf8()).object()) : QJsonObject();
            return Result<QJsonValue>::success(
                QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("data"), data}});
        };
        if (!m_delay)
            return readyFuture(reply());
        const int delay = m_delay(command);
        return QtConcurrent::run(&m_pool, [reply, delay] {
            QThread::msleep(delay);
            return reply();
        });
    }
    QFuture<void> disconnect_server() override { return readyFuture(); }
    QFuture<void> set_log_path(const QString &) override { return readyFuture(); }
    QFuture<QStringList> get_logs() override { return readyFuture(logs); }
    QFuture<void> clear_logs() override { return readyFuture(); }

private:
    Answer m_answer;
    Delay m_delay;
    QThreadPool m_pool;
};

} // namespace orvala::bench
