#include "ui/services/sessionmanager.h"

#include "core/session/wirecodec.h"
#include "ui/services/clientlog.h"

#include <QJsonDocument>

namespace orvala {

namespace {

// What the log shows in place of a token.
const QString kMaskedToken = QStringLiteral("********...");

bool isSuccessStatus(const QJsonValue &status)
{
    return status == QLatin1String("ok") || status == QLatin1String("success");
}

// A response field as the log shows it: the text, "undefined" when absent.
QString fieldText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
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
    return QString::number(ms / 1000.0);
}

} // namespace

SessionManager::SessionManager(CommandBridge &bridge, ClientLog &log, QObject *parent)
    : QObject(parent), m_bridge(bridge), m_log(log)
{
    connect(&m_heartbeat, &QTimer::timeout, this, &SessionManager::heartbeatTick);
    m_chainWait.setSingleShot(true);
    m_chainWait.setTimerType(Qt::PreciseTimer);
    connect(&m_chainWait, &QTimer::timeout, this, &SessionManager::chainWaitOver);
}

SessionManager::~SessionManager() = default;

void SessionManager::setTimings(const SessionTimings &timings)
{
    m_timings = timings;
    if (m_heartbeat.isActive())
        m_heartbeat.start(m_timings.heartbeatIntervalMs);
}

bool SessionManager::isConnectionError(const QString &error)
{
    static const char *const kWords[] = {"CONNECTION", "CLOSED",  "BROKEN", "RESET", "TIMED OUT", "TIMEOUT",
                                         "REFUSED",    "NETWORK", "SOCKET", "EOF",   "PIPE"};
    const QString upper = error.toUpper();
    for (const char *word : kWords) {
        if (upper.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QFuture<Result<QString>> SessionManager::connectWithAuth(const QString &host, qint64 port, const QString &database,
                                                         const QString &username, const QString &password,
                                                         const QString &servidorDB, qint64 portaDB,
                                                         const QString &orvalafiscalUrl, qint64 ambienteNfe)
{
    const QString dbHost = servidorDB.isEmpty() ? host : servidorDB;
    m_log.info(QStringLiteral("connectWithAuth: host=%1 port=%2 database=%3 username=%4 servidorDB=%5 portaDB=%6 "
                              "orvalafiscalUrl=%7 ambienteNfe=%8")
                   .arg(host, QString::number(port), database, username, dbHost, QString::number(portaDB),
                        orvalafiscalUrl, QString::number(ambienteNfe)));

    m_last = ConnectArgs{host, port, database, username, password, servidorDB, portaDB, orvalafiscalUrl, ambienteNfe};
    m_hasLast = true;

    ConnectArgs args = m_last;
    args.servidorDb = dbHost;
    auto promise = startedPromise<Result<QString>>();
    whenReady(this, m_bridge.connect_orvala(args), [this, promise](const Result<QString> &result) {
        if (!result.ok) {
            fulfil(promise, result);
            return;
        }
        m_token = result.value;
        m_connected = true;
        // A new session: whatever was under way for the previous one stops.
        ++m_epoch;
        endChain();
        m_log.info(QStringLiteral("connectWithAuth: OK, token=") + kMaskedToken);
        startHeartbeat();
        // Whoever follows the status learns that the link is up (and that a
        // reconnection ended by this session is over).
        Q_EMIT statusChanged(false, false);
        fulfil(promise, result);
    });
    return promise->future();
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
    m_token.clear();
    m_reconnecting = false;
    endChain();
    // Answers still under way for this session must not bring it back.
    ++m_epoch;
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
    if (!m_connected || m_reconnecting)
        return;
    const quint64 epoch = m_epoch;
    whenReady(
        this, m_bridge.send_command(m_token, QStringLiteral("auth.ping"), QStringLiteral("{}")),
        [this, epoch](const Result<QJsonValue> &result) {
            if (epoch != m_epoch)
                return;
            if (result.ok) {
                const QJsonValue valid =
                    result.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("valid"));
                if (valid.isBool() && !valid.toBool()) {
                    m_log.warn(QStringLiteral("heartbeat: sessão expirada — iniciando re-login automático"));
                    scheduleReconnect();
                }
                return;
            }
            if (!isConnectionError(result.error))
                return;
            m_log.warn(QStringLiteral("heartbeat: conexão perdida — ") + result.error);
            m_connected = false;
            Q_EMIT statusChanged(true, false);
            scheduleReconnect();
        });
}

QFuture<bool> SessionManager::doReconnect()
{
    if (!m_hasLast || m_last.host.isEmpty())
        return readyFuture(false);

    m_log.warn(QStringLiteral("doReconnect: tentando reconectar..."));
    Q_EMIT statusChanged(true, true);

    const quint64 epoch = m_epoch;
    auto promise = startedPromise<bool>();
    whenReady(this, m_bridge.disconnect_server(), [this, promise, epoch] {
        if (epoch != m_epoch) {
            fulfil(promise, false);
            return;
        }
        ConnectArgs args = m_last;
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
                m_reconnecting = false;
                Q_EMIT statusChanged(true, false);
                fulfil(promise, false);
                return;
            }
            m_token = result.value;
            m_connected = true;
            m_reconnecting = false;
            ++m_reconnectSuccesses;
            m_log.info(QStringLiteral("doReconnect: TCP reconectado. Tentando re-login..."));

            if (!hasRememberedLogin()) {
                Q_EMIT statusChanged(false, false);
                fulfil(promise, true);
                return;
            }
            const QJsonObject params{{QStringLiteral("login"), m_lastLogin},
                                     {QStringLiteral("senha"), m_lastSenha},
                                     {QStringLiteral("empresa_cod"), m_lastEmpresaCod}};
            // No reconnection of its own: a fault here ends this attempt.
            whenReady(this, exchange(QStringLiteral("auth"), QStringLiteral("login"), params, false),
                      [this, promise, epoch](const Result<QJsonValue> &login) {
                          if (epoch != m_epoch) {
                              fulfil(promise, false);
                              return;
                          }
                          if (login.ok) {
                              const QJsonObject response = login.value.toObject();
                              if (isSuccessStatus(response.value(QStringLiteral("status")))) {
                                  m_log.info(QStringLiteral("doReconnect: re-login automático OK"));
                                  const QJsonValue token =
                                      response.value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
                                  if (token.isString() && !token.toString().isEmpty())
                                      setToken(token.toString());
                                  Q_EMIT statusChanged(false, false);
                                  fulfil(promise, true);
                                  return;
                              }
                              m_log.warn(QStringLiteral("doReconnect: re-login falhou — ")
                                         + fieldText(response, QStringLiteral("message")));
                          } else {
                              m_log.warn(QStringLiteral("doReconnect: re-login erro — Error: ") + login.error);
                          }
                          Q_EMIT statusChanged(false, false);
                          Q_EMIT sessionExpired();
                          fulfil(promise, true);
                      });
        });
    });
    return promise->future();
}

void SessionManager::scheduleReconnect()
{
    if (m_chainActive)
        return;
    m_chainActive = true;
    m_reconnecting = true;
    m_chainEpoch = m_epoch;
    runChainAttempt(++m_chainId, 1);
}

void SessionManager::runChainAttempt(quint64 chain, int attempt)
{
    whenReady(this, doReconnect(), [this, chain, attempt](bool up) {
        if (!m_chainActive || chain != m_chainId)
            return;
        if (up) {
            endChain();
            return;
        }
        if (attempt >= kReconnectAttempts) {
            m_log.error(QStringLiteral("doReconnect: desistindo após %1 tentativas").arg(kReconnectAttempts));
            endChain();
            return;
        }
        const int wait = m_timings.reconnectWaitsMs[static_cast<std::size_t>(attempt - 1)];
        m_log.warn(QStringLiteral("doReconnect: próxima tentativa em %1s...").arg(secondsText(wait)));
        m_chainNextAttempt = attempt + 1;
        m_chainSuccessesMark = m_reconnectSuccesses;
        m_chainWait.start(wait);
    });
}

void SessionManager::chainWaitOver()
{
    if (!m_chainActive)
        return;
    // Another reconnection (of a command) brought the session back while
    // this chain waited: nothing is left to do.
    if (m_epoch != m_chainEpoch || m_reconnectSuccesses != m_chainSuccessesMark) {
        endChain();
        return;
    }
    runChainAttempt(m_chainId, m_chainNextAttempt);
}

void SessionManager::endChain()
{
    m_chainActive = false;
    m_chainWait.stop();
    ++m_chainId;
}

QFuture<Result<QJsonValue>> SessionManager::sendCommand(const QString &module, const QString &action,
                                                        const QJsonObject &params)
{
    return exchange(module, action, params, true);
}

QFuture<Result<QJsonValue>> SessionManager::exchange(const QString &module, const QString &action,
                                                     const QJsonObject &params, bool reconnectOnFault)
{
    using R = Result<QJsonValue>;
    if (!m_connected)
        return readyFuture(R::failure(QStringLiteral("Não conectado ao servidor")));

    const QString command = module + u'.' + action;
    const QByteArray paramsJson = wire::toCompactJson(params);
    const QString paramsText = QString::fromUtf8(paramsJson);
    m_log.debug(u"sendCommand: " + command + u" params=" + QString::fromUtf8(wire::maskedLogBytes(paramsJson, params)));

    const quint64 epoch = m_epoch;
    auto promise = startedPromise<R>();
    whenReady(this, m_bridge.send_command(m_token, command, paramsText),
              [this, promise, command, paramsText, reconnectOnFault, epoch](const R &result) {
                  if (result.ok) {
                      m_log.debug(QStringLiteral("sendCommand: %1 → status=%2").arg(command, statusText(result.value)));
                      fulfil(promise, result);
                      return;
                  }
                  m_log.error(QStringLiteral("sendCommand %1: %2").arg(command, result.error));
                  if (!reconnectOnFault || !isConnectionError(result.error) || epoch != m_epoch) {
                      fulfil(promise, result);
                      return;
                  }
                  retryAfterReconnect(promise, command, paramsText, result.error, epoch);
              });
    return promise->future();
}

void SessionManager::retryAfterReconnect(const SharedPromise<Result<QJsonValue>> &promise, const QString &command,
                                         const QString &paramsText, const QString &error, quint64 epoch)
{
    using R = Result<QJsonValue>;
    m_log.warn(QStringLiteral("sendCommand: conexão perdida, tentando reconectar..."));
    m_connected = false;
    whenReady(this, doReconnect(), [this, promise, command, paramsText, error, epoch](bool up) {
        if (epoch != m_epoch) {
            fulfil(promise, R::failure(error));
            return;
        }
        if (!up) {
            scheduleReconnect();
            fulfil(promise, R::failure(error));
            return;
        }
        whenReady(this, m_bridge.send_command(m_token, command, paramsText), [this, promise, command](const R &retry) {
            if (retry.ok)
                m_log.debug(
                    QStringLiteral("sendCommand (retry): %1 → status=%2").arg(command, statusText(retry.value)));
            else
                m_log.error(QStringLiteral("sendCommand (retry) %1: %2").arg(command, retry.error));
            fulfil(promise, retry);
        });
    });
}

} // namespace orvala
