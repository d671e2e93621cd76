#pragma once

#include "core/bridge/commandbridge.h"
#include "core/bridge/serialqueue.h"
#include "core/bridge/serialthread.h"
#include "core/log/logstate.h"
#include "core/session/tcpstate.h"

#include <QThreadPool>

#include <optional>

namespace orvala {

// The bridge over the process's one server session and native log.
//
// Exchanges with the server run one at a time on a thread of their own, in
// the order they were asked for. Connect and disconnect run on a pool, so
// that they are never queued behind an exchange that waits for a slow
// server, but one after another in the order they were asked for: a
// disconnect asked for before a connect never closes the session that
// connect opens. The log commands keep their own order on the same pool,
// so that reading the log never waits behind a connect.
class NativeBridge final : public CommandBridge
{
public:
    NativeBridge();
    // Connect and disconnect start their work through `controlExecutor`
    // instead of the bridge's own pool (tests use one that reorders work).
    explicit NativeBridge(SerialQueue::Executor controlExecutor);
    ~NativeBridge() override;

    QFuture<Result<QString>> connect_orvala(const ConnectArgs &args) override;
    QFuture<Result<QJsonValue>> send_command(const QString &token, const QString &command,
                                             const QString &params) override;
    QFuture<void> disconnect_server() override;
    QFuture<void> set_log_path(const QString &path) override;
    QFuture<QStringList> get_logs() override;
    QFuture<void> clear_logs() override;

    // The checks made before a connect reaches the core: the error text, or
    // nothing when the arguments are acceptable.
    static std::optional<QString> checkConnectArgs(const ConnectArgs &args);

    TcpState &session() { return m_session; }
    LogState &log() { return m_log; }

private:
    LogState m_log;
    TcpState m_session{m_log};
    QThreadPool m_controlPool;
    // Not a pool of one thread: such a pool does not keep the order of its
    // tasks by itself (it may start a second thread for a task posted while
    // its only thread is between two tasks), and its bookkeeping costs more
    // than a small exchange's own work.
    SerialThread m_exchanges;
    SerialQueue m_controlQueue;
    SerialQueue m_logQueue{m_controlPool};
};

} // namespace orvala
