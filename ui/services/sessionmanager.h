#pragma once

#include "core/bridge/commandbridge.h"
#include "core/session/result.h"
#include "ui/services/whenready.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

namespace orvala {

class ClientLog;

// Durations of the session manager's timers; tests shorten them.
struct SessionTimings
{
    static constexpr int kHeartbeatIntervalMs = 30'000;
    static constexpr std::array<int, 4> kReconnectWaitsMs{10'000, 20'000, 30'000, 60'000};

    int heartbeatIntervalMs = kHeartbeatIntervalMs;
    // The waits after attempts 1 to 4 of a reconnection chain.
    std::array<int, 4> reconnectWaitsMs = kReconnectWaitsMs;
};

// The interface's one link to the server session of the native core: opens
// it, keeps the token, checks it every 30 s, reconnects and logs the operator
// in again after a connection fault, and sends every server command with one
// retry after a successful reconnection.
//
// Everything runs on the thread that owns the object (the UI thread); every
// answer of the bridge is taken through a watcher owned by this object, so
// nothing here ever blocks.
class SessionManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReconnectAttempts = 5;

    SessionManager(CommandBridge &bridge, ClientLog &log, QObject *parent = nullptr);
    ~SessionManager() override;

    void setTimings(const SessionTimings &timings);
    const SessionTimings &timings() const { return m_timings; }

    // Opens the session; the token, or the bridge's error text.
    QFuture<Result<QString>> connectWithAuth(const QString &host, qint64 port, const QString &database,
                                             const QString &username, const QString &password,
                                             const QString &servidorDB = {}, qint64 portaDB = 5432,
                                             const QString &orvalafiscalUrl = {}, qint64 ambienteNfe = 2);

    // Sends `module.action`; the server's whole response (whatever its
    // status), or the error text.
    QFuture<Result<QJsonValue>> sendCommand(const QString &module, const QString &action,
                                            const QJsonObject &params = {});

    // Closes the session; never fails. Ends any reconnection under way.
    void disconnect();

    void setToken(const QString &token);
    QString getToken() const { return m_token; }
    bool isConnected() const { return m_connected; }
    bool isReconnecting() const { return m_reconnecting; }
    // Whether a reconnection chain is running (attempting or waiting).
    bool hasReconnectChain() const { return m_chainActive; }

    // The user, password and company of the last login, for the automatic
    // re-login.
    void rememberLogin(const QString &login, const QString &senha, const QJsonValue &empresaCod);

    // One reconnection attempt: true when the session is up again.
    QFuture<bool> doReconnect();
    // Starts the reconnection chain unless one is running.
    void scheduleReconnect();
    void startHeartbeat();
    void stopHeartbeat();
    bool isHeartbeatActive() const { return m_heartbeat.isActive(); }

    // Whether an error text names a connection fault.
    static bool isConnectionError(const QString &error);

Q_SIGNALS:
    void statusChanged(bool lost, bool reconnecting);
    void sessionExpired();

private:
    void heartbeatTick();
    void runChainAttempt(quint64 chain, int attempt);
    void chainWaitOver();
    void endChain();
    bool hasRememberedLogin() const;
    void retryAfterReconnect(const SharedPromise<Result<QJsonValue>> &promise, const QString &command,
                             const QString &paramsText, const QString &error, quint64 epoch);
    QFuture<Result<QJsonValue>> exchange(const QString &module, const QString &action, const QJsonObject &params,
                                         bool reconnectOnFault);

    CommandBridge &m_bridge;
    ClientLog &m_log;
    SessionTimings m_timings;

    QString m_token;
    bool m_connected = false;
    bool m_reconnecting = false;

    ConnectArgs m_last; // servidorDb as given, possibly empty
    bool m_hasLast = false;
    QString m_lastLogin;
    QString m_lastSenha;
    QJsonValue m_lastEmpresaCod{0};

    QTimer m_heartbeat;

    // The operator's session: a disconnect or a new connectWithAuth starts a
    // new one, and work started for an earlier one (pending answers, a
    // waiting chain) is dropped.
    quint64 m_epoch = 0;
    // Successful reconnections so far; a waiting chain whose session was
    // brought back meanwhile by another reconnection ends.
    quint64 m_reconnectSuccesses = 0;

    bool m_chainActive = false;
    quint64 m_chainId = 0;
    int m_chainNextAttempt = 0;
    quint64 m_chainEpoch = 0;
    quint64 m_chainSuccessesMark = 0;
    QTimer m_chainWait;
};

} // namespace orvala
