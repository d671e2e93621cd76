/*
 * Validates and narrows the connect arguments into ConnectParams, then sends each command to one
 * of three serial queues. Server exchanges go to their own thread, connect and disconnect go to
 * the control queue, and the log commands go to a queue that shares the control pool. Every call
 * returns a future at once. The destructor interrupts the session and waits for the pool before
 * the members go.
 */
#include "core/bridge/nativebridge.h"

#include "core/bridge/readyfuture.h"

namespace orvala {

namespace {

// Both ends are allowed. For example, port 65535 passes, while 70000 or -1 gives the error text
// naming the field, the value and the maximum.
std::optional<QString> checkRange(const QString &name, qint64 value, qint64 max)
{
    if (value < 0 || value > max)
        return QStringLiteral("Valor inválido para %1: %2 (deve estar entre 0 e %3)").arg(name).arg(value).arg(max);
    return std::nullopt;
}

} // namespace

NativeBridge::NativeBridge() : NativeBridge(SerialQueue::Executor()) {}

// An empty executor falls back to starting tasks on m_controlPool. The lambda reaches the pool
// only when a task is started, after construction has finished.
NativeBridge::NativeBridge(SerialQueue::Executor controlExecutor)
    : m_controlQueue(controlExecutor ? std::move(controlExecutor)
                                     : [this](std::function<void()> task) { m_controlPool.start(task); })
{
    // Two threads let the control queue and the log queue each drain at once, so a log read is not
    // held behind a connect waiting for the server.
    m_controlPool.setMaxThreadCount(2);
}

NativeBridge::~NativeBridge()
{
    // Nothing may wait out a slow server when the process ends.
    // The exchanges still queued then fail at once; m_exchanges, destroyed
    // before the session, runs them out.
    m_session.interrupt();
    // Lets pool tasks that are still running finish before the session and log they use are
    // destroyed.
    m_controlPool.waitForDone();
}

std::optional<QString> NativeBridge::checkConnectArgs(const ConnectArgs &args)
{
    if (auto error = checkRange(QStringLiteral("a porta do servidor"), args.port, 65535))
        return error;
    if (auto error = checkRange(QStringLiteral("a porta do banco de dados"), args.portaDb, 65535))
        return error;
    if (auto error = checkRange(QStringLiteral("o ambiente da NF-e"), args.ambienteNfe, 255))
        return error;
    return std::nullopt;
}

QFuture<Result<QString>> NativeBridge::connect_orvala(const ConnectArgs &args)
{
    // Out-of-range arguments never reach the queue. The failure comes back in a future that has
    // already finished.
    if (auto error = checkConnectArgs(args))
        return readyFuture(Result<QString>::failure(*error));
    ConnectParams params;
    params.host = args.host;
    // These narrowing casts keep the value only because checkConnectArgs has already bounded the
    // ports to 65535 and the NF-e environment to 255.
    params.port = static_cast<quint16>(args.port);
    params.database = args.database;
    params.username = args.username;
    params.password = args.password;
    params.servidorDb = args.servidorDb;
    params.portaDb = static_cast<quint16>(args.portaDb);
    params.orvalafiscalUrl = args.orvalafiscalUrl;
    params.ambienteNfe = static_cast<quint8>(args.ambienteNfe);
    // The params are captured by copy, so the caller's arguments need not outlive the queued
    // connect.
    return m_controlQueue.run([this, params] { return m_session.connect(params); });
}

QFuture<Result<QJsonValue>> NativeBridge::send_command(const QString &token, const QString &command,
                                                       const QString &params)
{
    // Token, command and params are copied into the task, which runs later on the exchange thread
    // in the order the calls were made.
    return m_exchanges.run([this, token, command, params] { return m_session.send(token, command, params); });
}

QFuture<void> NativeBridge::disconnect_server()
{
    return m_controlQueue.run([this] { m_session.disconnect(); });
}

QFuture<void> NativeBridge::set_log_path(const QString &path)
{
    return m_logQueue.run([this, path] { m_log.set_log_path(path); });
}

QFuture<QStringList> NativeBridge::get_logs()
{
    return m_logQueue.run([this] { return m_log.get_logs(); });
}

QFuture<void> NativeBridge::clear_logs()
{
    return m_logQueue.run([this] { m_log.clear_logs(); });
}

} // namespace orvala
