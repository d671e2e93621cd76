#include "core/bridge/nativebridge.h"

#include "core/bridge/readyfuture.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvala {

namespace {

std::optional<QString> checkRange(const QString &name, qint64 value, qint64 max)
{
    if (value < 0 || value > max)
        return QStringLiteral("Valor inválido para %1: %2 (deve estar entre 0 e %3)").arg(name).arg(value).arg(max);
    return std::nullopt;
}

} // namespace

NativeBridge::NativeBridge()
{
    m_exchangePool.setMaxThreadCount(1);
    m_sessionControlPool.setMaxThreadCount(1);
    m_controlPool.setMaxThreadCount(4);
}

NativeBridge::~NativeBridge()
{
    // Nothing may wait out a slow server when the process ends.
    m_session.interrupt();
    m_exchangePool.waitForDone();
    m_sessionControlPool.waitForDone();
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
    if (auto error = checkConnectArgs(args))
        return readyFuture(Result<QString>::failure(*error));
    ConnectParams params;
    params.host = args.host;
    params.port = static_cast<quint16>(args.port);
    params.database = args.database;
    params.username = args.username;
    params.password = args.password;
    params.servidorDb = args.servidorDb;
    params.portaDb = static_cast<quint16>(args.portaDb);
    params.orvalafiscalUrl = args.orvalafiscalUrl;
    params.ambienteNfe = static_cast<quint8>(args.ambienteNfe);
    return QtConcurrent::run(&m_sessionControlPool, [this, params] { return m_session.connect(params); });
}

QFuture<Result<QJsonValue>> NativeBridge::send_command(const QString &token, const QString &command,
                                                       const QString &params)
{
    return QtConcurrent::run(&m_exchangePool,
                             [this, token, command, params] { return m_session.send(token, command, params); });
}

QFuture<void> NativeBridge::disconnect_server()
{
    return QtConcurrent::run(&m_sessionControlPool, [this] { m_session.disconnect(); });
}

QFuture<void> NativeBridge::set_log_path(const QString &path)
{
    return QtConcurrent::run(&m_controlPool, [this, path] { m_log.set_log_path(path); });
}

QFuture<QStringList> NativeBridge::get_logs()
{
    return QtConcurrent::run(&m_controlPool, [this] { return m_log.get_logs(); });
}

QFuture<void> NativeBridge::clear_logs()
{
    return QtConcurrent::run(&m_controlPool, [this] { m_log.clear_logs(); });
}

} // namespace orvala
