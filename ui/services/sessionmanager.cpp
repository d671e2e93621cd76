/*
 * Keeps one authenticated session with the server over CommandBridge and recovers it when the link
 * drops. connectWithAuth stores its arguments and opens the session; a heartbeat then pings it. A
 * failed ping or command with a connection fault starts a reconnection chain, which retries with
 * the waits from the timings and then at a slow fixed pace. Each attempt reconnects and, if a
 * login was remembered, logs in again; commands issued meanwhile wait and are then resent or
 * failed according to the outcome. m_epoch (per operator session), m_link (per opened link) and
 * m_chainId (per chain) let late answers see that what they belong to is over.
 */
#include "ui/services/sessionmanager.h"

#include "core/session/wirecodec.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"

#include <QJsonDocument>

namespace orvala {

namespace {

// What the log shows in place of a token.
const QString kMaskedToken = QStringLiteral("********...");

// Only the texts "ok" and "success" count; any other value, including a non-string, does not.
bool isSuccessStatus(const QJsonValue &status)
{
    return status == QLatin1String("ok") || status == QLatin1String("success");
}

// A response field as the log shows it: the text, "undefined" when absent.
QString fieldText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An absent field prints as "undefined" and other non-strings as compact JSON, so a status of
    // 200 shows as 200.
    if (value.isUndefined())
        return QStringLiteral("undefined");
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(wire::toCompactJson(value));
}

QString statusText(const QJsonValue &response)
{
    return fieldText(response.toObject(), QStringLiteral("status"));
}

QString secondsText(int ms)
{
    // 2500 ms gives "2.5" and 5000 gives "5".
    return QString::number(ms / 1000.0);
}

} // namespace

SessionManager::SessionManager(CommandBridge &bridge, ClientLog &log, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_log(log)
{
    connect(&m_heartbeat, &QTimer::timeout, this, &SessionManager::heartbeatTick);
    // One-shot: each failed attempt starts it anew with its own delay.
    m_chainWait.setSingleShot(true);
    m_chainWait.setTimerType(Qt::PreciseTimer);
    connect(&m_chainWait, &QTimer::timeout, this, &SessionManager::chainWaitOver);
}

SessionManager::~SessionManager() = default;

void SessionManager::setTimings(const SessionTimings &timings)
{
    m_timings = timings;
    // A running heartbeat restarts with the new interval; a stopped one stays stopped.
    if (m_heartbeat.isActive())
        m_heartbeat.start(m_timings.heartbeatIntervalMs);
}

bool SessionManager::isConnectionError(const QString &error)
{
    static const char *const kWords[] = {"CONNECTION", "CLOSED",  "BROKEN", "RESET", "TIMED OUT", "TIMEOUT",
                                         "REFUSED",    "NETWORK", "SOCKET", "EOF",   "PIPE"};
    // Words are matched as substrings of the uppercased text, so "Connection reset by peer" or
    // "read timed out" counts.
    const QString upper = error.toUpper();
    for (const char *word : kWords) {
        if (upper.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

bool SessionManager::isConnectionFault(FailureKind kind, const QString &error)
{
    switch (kind) {
    case FailureKind::ConnectionLost:
    case FailureKind::Timeout:
    case FailureKind::Refused:
    case FailureKind::Protocol: // an answer that is no JSON line: the stream cannot be trusted
        return true;
    case FailureKind::ServerRefusal:
        return false;
    case FailureKind::None:
        break;
    }
    // The error text decides only when no kind was recorded.
    return isConnectionError(error);
}

QFuture<Result<QString>> SessionManager::connectWithAuth(const QString &host, qint64 port, const QString &database,
                                                         const QString &username, const QString &password,
                                                         const QString &servidorDB, qint64 portaDB,
                                                         const QString &orvalafiscalUrl, qint64 ambienteNfe)
{
    // An empty database host means the application server's host.
    const QString dbHost = servidorDB.isEmpty() ? host : servidorDB;
    m_log.info(QStringLiteral("connectWithAuth: host=%1 port=%2 database=%3 username=%4 servidorDB=%5 portaDB=%6 "
                              "orvalafiscalUrl=%7 ambienteNfe=%8")
                   .arg(host, QString::number(port), database, username, dbHost, QString::number(portaDB),
                        orvalafiscalUrl, QString::number(ambienteNfe)));

    // The unresolved servidorDB is kept, so each reconnection resolves it the same way again.
    m_last = ConnectArgs{host, port, database, username, password, servidorDB, portaDB, orvalafiscalUrl, ambienteNfe};
    m_hasLast = true;

    ConnectArgs args = m_last;
    args.servidorDb = dbHost;
    auto promise = startedPromise<Result<QString>>();
    whenReady(this, m_bridge.connect_orvala(args), [this, promise, ambienteNfe](const Result<QString> &result) {
        // A failed connect changes no state and is only passed on.
        if (!result.ok) {
            fulfil(promise, result);
            return;
        }
        m_token = result.value;
        m_connected = true;
        setEnvironment(ambienteNfe);
        m_reconnecting = false;
        // A new link and epoch make answers and chains tied to the old ones ignore themselves.
        ++m_link;
        // A new session: whatever was under way for the previous one stops.
        ++m_epoch;
        endChain();
        // Commands waiting on the previous session's reconnection get their stored failure instead
        // of running under the new session.
        failWaiting();
        m_log.info(QStringLiteral("connectWithAuth: OK, token=") + kMaskedToken);
        startHeartbeat();
        // Whoever follows the status learns that the link is up (and that a
        // reconnection ended by this session is over).
        Q_EMIT statusChanged(false, false);
        fulfil(promise, result);
    });
    return promise->future();
}

void SessionManager::setEnvironment(qint64 environment)
{
    // Signals only on a change; disconnect sets 0.
    if (environment == m_environment)
        return;
    m_environment = environment;
    Q_EMIT environmentChanged(environment);
}

void SessionManager::setToken(const QString &token)
{
    m_log.info(QStringLiteral("setToken: ") + kMaskedToken);
    m_token = token;
}

void SessionManager::rememberLogin(const QString &login, const QString &senha, const QJsonValue &empresaCod)
{
    m_lastLogin = login;
    m_lastSenha = senha;
    m_lastEmpresaCod = empresaCod;
}

bool SessionManager::hasRememberedLogin() const
{
    if (m_lastLogin.isEmpty())
        return false;
    // The company code counts only as a nonzero number, a non-empty text or true, so 0, "" or null
    // leave the re-login out.
    const QJsonValue &cod = m_lastEmpresaCod;
    if (cod.isDouble())
        return cod.toDouble() != 0;
    if (cod.isString())
        return !cod.toString().isEmpty();
    return cod.isBool() ? cod.toBool() : false;
}

void SessionManager::disconnect()
{
    m_log.info(QStringLiteral("disconnect"));
    stopHeartbeat();
    m_connected = false;
    setEnvironment(0);
    m_token.clear();
    m_reconnecting = false;
    endChain();
    // Answers still under way for this session must not bring it back.
    ++m_epoch;
    failWaiting();
    Q_EMIT statusChanged(false, false);
    m_bridge.disconnect_server(); // its failure does not matter
}

void SessionManager::startHeartbeat()
{
    stopHeartbeat();
    m_heartbeat.start(m_timings.heartbeatIntervalMs);
}

void SessionManager::stopHeartbeat()
{
    m_heartbeat.stop();
}

void SessionManager::heartbeatTick()
{
    // No ping while the link is down or an attempt runs; the attempt decides the link's state.
    if (!m_connected || m_reconnecting)
        return;
    const quint64 epoch = m_epoch;
    const quint64 link = m_link;
    whenReady(
        this, m_bridge.send_command(m_token, QStringLiteral("auth.ping"), QStringLiteral("{}")),
        [this, epoch, link](const Reply &result) {
            // A ping answer from an ended session is ignored.
            if (epoch != m_epoch)
                return;
            if (result.ok) {
                const QJsonValue valid =
                    result.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("valid"));
                // Only an explicit valid: false means expiry; a missing field counts as valid.
                if (valid.isBool() && !valid.toBool()) {
                    m_log.warn(QStringLiteral("heartbeat: sessão expirada — iniciando re-login automático"));
                    scheduleReconnect();
                }
                return;
            }
            if (!isConnectionFault(result.kind, result.error) || link != m_link || !m_connected)
                return; // another fault, or one already being dealt with
            m_log.warn(QStringLiteral("heartbeat: conexão perdida — ") + result.error);
            m_connected = false;
            // From its calls here, the first flag is true while the link is down and the second
            // while an attempt runs.
            Q_EMIT statusChanged(true, false);
            scheduleReconnect();
        });
}

QFuture<bool> SessionManager::doReconnect()
{
    // Without saved arguments there is nothing to reconnect to, so the answer is false at once.
    if (!m_hasLast || m_last.host.isEmpty())
        return readyFuture(false);
    // A second caller shares the future of the attempt under way instead of starting another.
    if (m_reconnecting)
        return m_attempt;

    m_log.warn(QStringLiteral("doReconnect: tentando reconectar..."));
    m_reconnecting = true;
    Q_EMIT statusChanged(true, true);

    const quint64 epoch = m_epoch;
    auto promise = startedPromise<bool>();
    m_attempt = promise->future();
    // The old link is closed first; only the completion of the close is awaited, not its result.
    whenReady(this, m_bridge.disconnect_server(), [this, promise, epoch] {
        if (epoch != m_epoch) {
            fulfil(promise, false);
            return;
        }
        ConnectArgs args = m_last;
        // Same resolution of the database host as in connectWithAuth.
        if (args.servidorDb.isEmpty())
            args.servidorDb = args.host;
        whenReady(this, m_bridge.connect_orvala(args), [this, promise, epoch](const Result<QString> &result) {
            if (epoch != m_epoch) {
                // The operator left (or logged in anew) meanwhile: a session
                // opened by this attempt is not theirs to keep.
                if (result.ok && !m_connected)
                    m_bridge.disconnect_server();
                fulfil(promise, false);
                return;
            }
            if (!result.ok) {
                m_log.warn(QStringLiteral("doReconnect: falhou — ") + result.error);
                finishAttempt(promise, AttemptOutcome::Down);
                return;
            }
            m_token = result.value;
            // A new link number stops faults of the old link from marking this one down.
            ++m_link;
            m_log.info(QStringLiteral("doReconnect: TCP reconectado. Tentando re-login..."));
            // Without a remembered login the reconnected link counts as up, with the token from
            // the connect.
            if (!hasRememberedLogin()) {
                finishAttempt(promise, AttemptOutcome::Up);
                return;
            }
            relogin(promise, epoch);
        });
    });
    return m_attempt;
}

void SessionManager::relogin(const SharedPromise<bool> &promise, quint64 epoch)
{
    // The remembered password travels in the params; the logged copy goes through maskedLogBytes.
    const QJsonObject params{{QStringLiteral("login"), m_lastLogin},
                             {QStringLiteral("senha"), m_lastSenha},
                             {QStringLiteral("empresa_cod"), m_lastEmpresaCod}};
    const QString command = QStringLiteral("auth.login");
    const QByteArray paramsJson = wire::toCompactJson(params);
    m_log.debug(u"sendCommand: " + command + u" params=" + QString::fromUtf8(wire::maskedLogBytes(paramsJson, params)));
    whenReady(this, m_bridge.send_command(m_token, command, QString::fromUtf8(paramsJson)),
              [this, promise, epoch, command](const Reply &login) {
                  if (epoch != m_epoch) {
                      fulfil(promise, false);
                      return;
                  }
                  if (login.ok) {
                      m_log.debug(QStringLiteral("sendCommand: %1 → status=%2").arg(command, statusText(login.value)));
                      const QJsonObject response = login.value.toObject();
                      if (isSuccessStatus(response.value(QStringLiteral("status")))) {
                          m_log.info(QStringLiteral("doReconnect: re-login automático OK"));
                          const QJsonValue token =
                              response.value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
                          // A missing or empty token in the answer keeps the token from the
                          // connect.
                          if (token.isString() && !token.toString().isEmpty())
                              setToken(token.toString());
                          finishAttempt(promise, AttemptOutcome::Up);
                          return;
                      }
                      // Only a refusal by the server ends the operator's session.
                      m_log.warn(QStringLiteral("doReconnect: re-login falhou — ")
                                 + fieldText(response, QStringLiteral("message")));
                      finishAttempt(promise, AttemptOutcome::Expired);
                      return;
                  }
                  m_log.error(QStringLiteral("sendCommand %1: %2").arg(command, login.error));
                  m_log.warn(QStringLiteral("doReconnect: re-login erro — Error: ") + login.error);
                  // The link failed under the re-login: the session is not
                  // refused, the attempt failed; the chain goes on.
                  finishAttempt(promise, isConnectionFault(login.kind, login.error) ? AttemptOutcome::Down
                                                                                    : AttemptOutcome::Expired);
              });
}

void SessionManager::finishAttempt(const SharedPromise<bool> &promise, AttemptOutcome outcome)
{
    m_reconnecting = false;
    // Up and Expired both leave the link connected, since a refused login still came over a
    // working link.
    m_connected = outcome != AttemptOutcome::Down;
    if (m_connected)
        endChain(); // the session is back: whatever chain ran is over
    Q_EMIT statusChanged(outcome == AttemptOutcome::Down, false);
    if (outcome == AttemptOutcome::Expired)
        Q_EMIT sessionExpired();
    // Waiting commands are dealt with before the attempt's promise is fulfilled.
    attemptEnded(outcome);
    fulfil(promise, outcome != AttemptOutcome::Down);
}

void SessionManager::attemptEnded(AttemptOutcome outcome)
{
    // Taking the list out empties m_waiting before any entry is handled.
    const QList<Pending> waiting = std::exchange(m_waiting, {});
    for (Pending pending : waiting) {
        switch (outcome) {
        case AttemptOutcome::Up:
            // Marked resent so that a second fault does not send it a third time.
            pending.resent = true;
            dispatch(std::move(pending));
            break;
        case AttemptOutcome::Expired:
            // On expiry each waiting command fails with kExpiredText as a server refusal, keeping
            // the progress of its first failure.
            fulfil(pending.promise, Reply::failure(kExpiredText, FailureKind::ServerRefusal, pending.failure.progress));
            break;
        case AttemptOutcome::Down:
            // Down: the command gets the failure it first had.
            fulfil(pending.promise, pending.failure);
            break;
        }
    }
}

void SessionManager::failWaiting()
{
    const QList<Pending> waiting = std::exchange(m_waiting, {});
    for (const Pending &pending : waiting)
        fulfil(pending.promise, pending.failure);
}

void SessionManager::scheduleReconnect()
{
    // Only one chain at a time: later faults join the running one.
    if (m_chainActive)
        return;
    m_chainActive = true;
    // The chain remembers the session it serves, so chainWaitOver can tell whether the operator
    // left.
    m_chainEpoch = m_epoch;
    m_chainAttempt = 1;
    runChainAttempt(++m_chainId);
}

void SessionManager::reconnectNow()
{
    // Ignored while an attempt runs, or when no connection was ever asked for.
    if (m_reconnecting || !m_hasLast)
        return;
    if (m_chainActive) {
        m_log.info(QStringLiteral("doReconnect: nova tentativa pedida pelo operador"));
        // A waiting chain skips the rest of its wait and tries now, keeping its attempt count.
        m_chainWait.stop();
        runChainAttempt(m_chainId);
    } else if (!m_connected) {
        m_log.info(QStringLiteral("doReconnect: nova tentativa pedida pelo operador"));
        scheduleReconnect();
    }
}

void SessionManager::runChainAttempt(quint64 chain)
{
    whenReady(this, doReconnect(), [this, chain](bool up) {
        // Answers for an ended or replaced chain are dropped; endChain bumps m_chainId for that.
        if (!m_chainActive || chain != m_chainId)
            return;
        if (up) {
            endChain();
            return;
        }
        const int attempt = m_chainAttempt;
        if (attempt == kReconnectAttempts)
            m_log.error(QStringLiteral("doReconnect: %1 tentativas falharam — tentando a cada %2s")
                            .arg(kReconnectAttempts)
                            .arg(secondsText(m_timings.slowRetryMs)));
        // Attempt n below kReconnectAttempts waits reconnectWaitsMs[n-1]; from then on each wait
        // is slowRetryMs. If kReconnectAttempts were 4, attempts 1 to 3 would use entries 0 to 2,
        // and attempt 4 onward slowRetryMs.
        const int wait = attempt < kReconnectAttempts
                             ? m_timings.reconnectWaitsMs[static_cast<std::size_t>(attempt - 1)]
                             : m_timings.slowRetryMs;
        m_log.warn(QStringLiteral("doReconnect: próxima tentativa em %1s...").arg(secondsText(wait)));
        m_chainAttempt = attempt + 1;
        m_chainWait.start(wait);
    });
}

void SessionManager::chainWaitOver()
{
    if (!m_chainActive)
        return;
    // The operator's session ended, or another reconnection brought it back,
    // while this chain waited: nothing is left to do.
    if (m_epoch != m_chainEpoch || m_connected) {
        endChain();
        return;
    }
    runChainAttempt(m_chainId);
}

void SessionManager::endChain()
{
    m_chainActive = false;
    m_chainWait.stop();
    m_chainAttempt = 0;
    // A new id makes callbacks from the ended chain's attempts ignore themselves.
    ++m_chainId;
}

QFuture<Result<QJsonValue>> SessionManager::sendCommand(const QString &module, const QString &action,
                                                        const QJsonObject &params)
{
    const QString command = module + u'.' + action;
    const Reply notConnected =
        Reply::failure(QStringLiteral("Não conectado ao servidor"), FailureKind::ConnectionLost, Progress::NotSent);
    // With no link and no attempt under way, the command fails at once; NotSent records that
    // nothing reached the server.
    if (!m_connected && !m_reconnecting)
        return readyFuture(notConnected);

    const QByteArray paramsJson = wire::toCompactJson(params);
    m_log.debug(u"sendCommand: " + command + u" params=" + QString::fromUtf8(wire::maskedLogBytes(paramsJson, params)));
    // notConnected is the failure a waiting command gets if it is never sent.
    Pending pending{startedPromise<Reply>(), command, QString::fromUtf8(paramsJson), false, notConnected};
    QFuture<Reply> future = pending.promise->future();
    if (m_connected)
        dispatch(std::move(pending));
    else
        m_waiting.append(std::move(pending)); // sent once the attempt under way has ended
    return future;
}

void SessionManager::dispatch(Pending pending)
{
    const quint64 epoch = m_epoch;
    const quint64 link = m_link;
    // Epoch, link and token are taken at send time, so the answer is judged against the session it
    // went out on.
    const QString token = m_token;
    QFuture<Reply> sent = m_bridge.send_command(token, pending.command, pending.paramsText);
    whenReady(this, sent, [this, pending = std::move(pending), epoch, link](const Reply &result) mutable {
        const QString retry = pending.resent ? QStringLiteral(" (retry)") : QString();
        if (result.ok) {
            m_log.debug(
                QStringLiteral("sendCommand%1: %2 → status=%3").arg(retry, pending.command, statusText(result.value)));
            fulfil(pending.promise, result);
            return;
        }
        m_log.error(QStringLiteral("sendCommand%1 %2: %3").arg(retry, pending.command, result.error));
        // An answer from an ended session, or a failure that is not a connection fault, goes
        // straight to the caller.
        if (epoch != m_epoch || !isConnectionFault(result.kind, result.error)) {
            fulfil(pending.promise, result);
            return;
        }
        onFault(std::move(pending), result, link);
    });
}

void SessionManager::onFault(Pending pending, const Reply &result, quint64 link)
{
    // Only the first fault on the current link marks it down and starts the chain; faults from an
    // older link, or on a link already down, do not.
    if (link == m_link && m_connected) {
        // The first sign that the link in use is dead.
        m_log.warn(QStringLiteral("sendCommand: conexão perdida, tentando reconectar..."));
        m_connected = false;
        scheduleReconnect();
    }

    // Sending it again must not run it twice: only a request that never
    // reached the server, or a read whose answer did not begin to come (an
    // answer that started and stalled would only be downloaded again), and
    // never a command the server dropped the connection over.
    const bool read = CommandCatalogue::isRead(pending.command);
    // A read that failed with progress Sent and kind Timeout may be resent once; a write with the
    // same failure may not.
    const bool noAnswer = result.progress == Progress::Sent && result.kind != FailureKind::Protocol;
    const bool mayResend = !pending.resent && (result.progress == Progress::NotSent || (read && noAnswer));
    if (!mayResend) {
        const bool reachedServer = result.progress != Progress::NotSent;
        // A write that reached the server gets kNoAnswerText, since whether it ran is unknown;
        // other failures pass through as they are.
        if (reachedServer && !read)
            fulfil(pending.promise, Reply::failure(kNoAnswerText, result.kind, result.progress));
        else
            fulfil(pending.promise, result);
        return;
    }
    // Kept as the failure the caller gets if the attempt ends Down.
    pending.failure = result;
    // If a newer link is up, resend now; if an attempt runs, wait for it; otherwise, as while the
    // chain waits between attempts, the failure is returned.
    if (m_connected && link != m_link) {
        // The link was replaced while this command was under way.
        pending.resent = true;
        dispatch(std::move(pending));
    } else if (m_reconnecting) {
        m_waiting.append(std::move(pending));
    } else {
        fulfil(pending.promise, result);
    }
}

} // namespace orvala
