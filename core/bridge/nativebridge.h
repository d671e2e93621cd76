#pragma once

#include "core/bridge/commandbridge.h"
#include "core/log/logstate.h"
#include "core/session/tcpstate.h"

#include <QThreadPool>

#include <optional>

namespace orvala {

// The bridge over the process's one server session and native log.
//
// Exchanges with the server run one at a time on their own thread, in the
// order they were asked for; connect and disconnect run one at a time in the
// order they were asked for on a second thread (a disconnect asked before a
// connect never closes the session that connect opens), and the log commands
// on a pool of their own, so that none of them is queued behind an exchange
// that waits for a slow server.
class NativeBridge final : public CommandBridge
{
public:
    NativeBridge();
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
    QThreadPool m_exchangePool;
    QThreadPool m_sessionControlPool;
    QThreadPool m_controlPool;
};

} // namespace orvala
