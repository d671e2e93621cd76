#pragma once

// The demo application server: listens, keeps the database and the
// sessions, and hands each accepted socket to a ClientConnection. Everything
// runs on the thread that owns the server; only password hashing goes to a
// thread pool.

#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <optional>

namespace orvala::server {

class DemoServer : public QObject
{
    Q_OBJECT
public:
    explicit DemoServer(ServerSettings settings, QObject *parent = nullptr);
    ~DemoServer() override;

    // Opens the database and starts listening; the error text on failure.
    std::optional<QString> start();

    QHostAddress address() const { return m_listener.serverAddress(); }
    quint16 port() const { return m_listener.serverPort(); }
    int connectionCount() const { return m_connections; }
    // The connections served at once: the setting, held below the limit of
    // open files of the process.
    int connectionCap() const { return m_cap; }
    static constexpr int kAcceptRetryMs = 200;
    const ServerSettings &settings() const { return m_settings; }

private:
    void acceptPending();
    void acceptFailed();

    ServerSettings m_settings;
    Database m_db;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    QTcpServer m_listener;
    QTimer m_sweep;
    QTimer m_acceptRetry;
    int m_connections = 0;
    int m_cap = 0;
};

} // namespace orvala::server
