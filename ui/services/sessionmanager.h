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
    static constexpr int kSlowRetryMs = 30'000;

    int heartbeatIntervalMs = kHeartbeatIntervalMs;
    // The waits after attempts 1 to 4 of a reconnection chain.
    std::array<int, 4> reconnectWaitsMs = kReconnectWaitsMs;
    // The wait after every later attempt: the chain never gives up.
    int slowRetryMs = kSlowRetryMs;
};

// The interface's one link to the server session of the native core: opens
// it, keeps the token, checks it every 30 s, reconnects and logs the operator
// in again after a connection fault, and sends every server command.
//
// Connection faults are told by the kind the core gives each failure, not by
// its wording (which follows the system's language). A fault starts the
// reconnection chain: five quick attempts, then one every 30 s until the
// session is back, or at once when the operator asks (reconnectNow). A
// command is sent again after the reconnection only when that cannot run it
// twice: its request never fully reached the server, or the catalogue marks
// it as a read and no answer came. A write whose answer was lost is reported
// with kNoAnswerText instead. Commands issued while a reconnection attempt
// is under way, and those behind a failed one that were never written,
// wait for the attempt and are then sent once.
//
// Everything runs on the thread that owns the object (the UI thread); every
// answer of the bridge is taken through a watcher owned by this object, so
// nothing here ever blocks.
class SessionManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReconnectAttempts = 5;
    static inline const QString kNoAnswerText =
        QStringLiteral("Sem resposta do servidor; confira se a operação foi concluída antes de repetir.");
    static inline const QString kExpiredText = QStringLiteral("Sessão expirada. Faça login novamente.");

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

    // The NF-e environment of the open session's profile (1 production,
    // 2 homologation); 0 when no session was opened or it was closed.
    qint64 nfeEnvironment() const { return m_environment; }

    void setToken(const QString &token);
    QString getToken() const { return m_token; }
    bool isConnected() const { return m_connected; }
    bool isReconnecting() const { return m_reconnecting; }
    // Whether a reconnection chain is running (attempting or waiting).
    bool hasReconnectChain() const { return m_chainActive; }
    // Whether the chain has passed its quick attempts and tries every
    // slowRetryMs.
    bool isRetryingSlowly() const { return m_chainActive && m_chainAttempt > kReconnectAttempts; }

    // The user, password and company of the last login, for the automatic
    // re-login.
    void rememberLogin(const QString &login, const QString &senha, const QJsonValue &empresaCod);
    // The operator and company of that login (to log in again as them).
    QString rememberedLogin() const { return m_lastLogin; }
    QJsonValue rememberedCompany() const { return m_lastEmpresaCod; }

    // One reconnection attempt: true when the session is up again. While an
    // attempt is under way, that attempt's outcome.
    QFuture<bool> doReconnect();
    // Starts the reconnection chain unless one is running.
    void scheduleReconnect();
    // The operator's "Reconectar agora": the next attempt of the chain runs
    // at once (a chain starts when none runs and the session is lost).
    void reconnectNow();
    void startHeartbeat();
    void stopHeartbeat();
    bool isHeartbeatActive() const { return m_heartbeat.isActive(); }

    // Whether an error text names a connection fault: the test for texts
    // that come without a kind.
    static bool isConnectionError(const QString &error);
    // Whether a failure is a sign of a dead connection: by its kind, or by
    // its text when it has none.
    static bool isConnectionFault(FailureKind kind, const QString &error);

Q_SIGNALS:
    void statusChanged(bool lost, bool reconnecting);
    void sessionExpired();
    void environmentChanged(qint64 environment);

private:
    using Reply = Result<QJsonValue>;

    // A command on its way: sent, or waiting for a reconnection attempt.
    struct Pending
    {
        SharedPromise<Reply> promise;
        QString command;
        QString paramsText;
        bool resent = false;
        Reply failure; // what it answers when it cannot be sent again
    };
    enum class AttemptOutcome { Up, Expired, Down };

    void heartbeatTick();
    void runChainAttempt(quint64 chain);
    void chainWaitOver();
    void endChain();
    bool hasRememberedLogin() const;
    void dispatch(Pending pending);
    void onFault(Pending pending, const Reply &result, quint64 link);
    void attemptEnded(AttemptOutcome outcome);
    void failWaiting();
    void relogin(const SharedPromise<bool> &promise, quint64 epoch);
    void setEnvironment(qint64 environment);
    void finishAttempt(const SharedPromise<bool> &promise, AttemptOutcome outcome);
    CommandBridge &m_bridge;
    ClientLog &m_log;
    SessionTimings m_timings;

    QString m_token;
    bool m_connected = false;
    bool m_reconnecting = false;
    qint64 m_environment = 0;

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
    // The link in use: every connect that succeeds opens a new one. A fault
    // seen on a link that was replaced meanwhile needs no reconnection.
    quint64 m_link = 0;

    // The reconnection attempt under way, if any.
    QFuture<bool> m_attempt;
    // Commands waiting for that attempt to end.
    QList<Pending> m_waiting;

    bool m_chainActive = false;
    quint64 m_chainId = 0;
    int m_chainAttempt = 0; // the attempt running, or the next one while waiting
    quint64 m_chainEpoch = 0;
    QTimer m_chainWait;
};

} // namespace orvala
