#pragma once

// The six commands through which the interface reaches the native core. Each
// call returns at once; the work runs on the core's own threads and the
// future completes with the value or the Portuguese error text.

#include "core/session/result.h"

#include <QFuture>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace orvala {

struct ConnectArgs
{
    QString host;
    qint64 port = 9090; // 0–65535
    QString database;
    QString username;
    QString password;
    QString servidorDb;
    qint64 portaDb = 5432; // 0–65535
    QString orvalafiscalUrl;
    qint64 ambienteNfe = 2; // 0–255
};

class CommandBridge
{
public:
    virtual ~CommandBridge() = default;

    // The session token, or the connect error text.
    virtual QFuture<Result<QString>> connect_orvala(const ConnectArgs &args) = 0;
    // The server's response as parsed JSON, or the send error text.
    virtual QFuture<Result<QJsonValue>> send_command(const QString &token, const QString &command,
                                                     const QString &params) = 0;
    virtual QFuture<void> disconnect_server() = 0;
    virtual QFuture<void> set_log_path(const QString &path) = 0;
    // The native log lines, oldest first.
    virtual QFuture<QStringList> get_logs() = 0;
    virtual QFuture<void> clear_logs() = 0;
};

} // namespace orvala
