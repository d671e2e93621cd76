#pragma once

#include "core/bridge/commandbridge.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>

namespace orvala {

// A bridge that passes every call to another one and counts the calls whose
// answer has not come yet, so that a tool can wait until the screen on show
// has finished loading. The count drops on the thread that owns the bridge
// (the interface thread) once each answer is in.
class CountingBridge final : public CommandBridge
{
public:
    explicit CountingBridge(CommandBridge &inner) : m_inner(inner) {}

    int pending() const { return m_pending.load(); }
    // Every call made so far, answered or not.
    quint64 calls() const { return m_calls.load(); }

    QFuture<Result<QString>> connect_orvala(const ConnectArgs &args) override
    {
        return track(m_inner.connect_orvala(args));
    }
    QFuture<Result<QJsonValue>> send_command(const QString &token, const QString &command,
                                             const QString &params) override
    {
        return track(m_inner.send_command(token, command, params));
    }
    QFuture<void> disconnect_server() override { return track(m_inner.disconnect_server()); }
    QFuture<void> set_log_path(const QString &path) override { return track(m_inner.set_log_path(path)); }
    QFuture<QStringList> get_logs() override { return track(m_inner.get_logs()); }
    QFuture<void> clear_logs() override { return track(m_inner.clear_logs()); }

private:
    template <typename T>
    QFuture<T> track(QFuture<T> future)
    {
        ++m_pending;
        ++m_calls;
        // A watcher reports `finished` also for a future that is already
        // done or was cancelled, so every call is counted down exactly once.
        auto *watcher = new QFutureWatcher<T>(&m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, &m_owner, [this, watcher] {
            --m_pending;
            watcher->deleteLater();
        });
        watcher->setFuture(future);
        return future;
    }

    CommandBridge &m_inner;
    QObject m_owner;
    std::atomic<int> m_pending{0};
    std::atomic<quint64> m_calls{0};
};

} // namespace orvala
