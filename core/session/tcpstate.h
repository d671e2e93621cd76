#pragma once

// The one TCP session with the application server: the authentication
// exchange, then one request line and one response line at a time. Every step
// is recorded in the native log with secrets masked.

#include "core/session/linereader.h"
#include "core/session/nativesocket.h"
#include "core/session/result.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <mutex>

namespace orvala {

class LogState;

struct ConnectParams
{
    QString host;
    quint16 port = 9090;
    QString database;
    QString username;
    QString password;
    QString servidorDb;
    quint16 portaDb = 5432;
    QString orvalafiscalUrl;
    quint8 ambienteNfe = 2;
};

class TcpState
{
public:
    static constexpr int kReceiveTimeoutMs = 30000;
    static constexpr int kSendTimeoutMs = 10000;

    explicit TcpState(LogState &log);
    ~TcpState();

    Result<QString> connect(const ConnectParams &params);
    Result<QJsonValue> send(const QString &token, const QString &command, const QString &params);
    void disconnect();

    bool isConnected() const;

    // Wakes an exchange that is waiting on the server, from any thread,
    // without waiting for the session lock; used when the process ends.
    void interrupt();

    // Tests shorten these; they apply to the next connect.
    void setTimeouts(int receiveMs, int sendMs);

private:
    void closeLocked();

    LogState &m_log;
    mutable std::mutex m_mutex;
    std::mutex m_interruptMutex; // guards m_writer's handle for interrupt(); taken inside m_mutex
    std::unique_ptr<net::NativeSocket> m_writer;
    std::unique_ptr<net::LineReader> m_reader;
    QByteArray m_line; // reused between exchanges, so large answers do not fault in fresh pages
    int m_receiveTimeoutMs = kReceiveTimeoutMs;
    int m_sendTimeoutMs = kSendTimeoutMs;
};

} // namespace orvala
