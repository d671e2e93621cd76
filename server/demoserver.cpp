#include "server/demoserver.h"

#include "server/clientconnection.h"

#include <QTcpSocket>

namespace orvala::server {

DemoServer::DemoServer(ServerSettings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this, &DemoServer::acceptPending);
}

DemoServer::~DemoServer()
{
    // Connections go before the dispatcher and the database they use.
    m_listener.close();
    const auto connections = findChildren<ClientConnection *>(Qt::FindDirectChildrenOnly);
    for (ClientConnection *c : connections)
        delete c;
}

std::optional<QString> DemoServer::start()
{
    if (auto error = m_db.open(m_settings.dataFile, m_settings))
        return error;
    m_dispatcher = std::make_unique<CommandDispatcher>(m_settings, m_db);
    if (!m_listener.listen(m_settings.host, m_settings.port))
        return QStringLiteral("Não foi possível escutar em %1:%2: %3")
            .arg(m_settings.host.toString())
            .arg(m_settings.port)
            .arg(m_listener.errorString());
    // Expired tokens are forgotten on use; the sweep frees the ones nobody uses again.
    m_sweep.setInterval(static_cast<int>(std::clamp<qint64>(m_settings.sessionTtlMs, 1000, 60000)));
    connect(&m_sweep, &QTimer::timeout, this, [this] { m_dispatcher->sessions().purgeExpired(); });
    m_sweep.start();
    return std::nullopt;
}

void DemoServer::acceptPending()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        auto *connection = new ClientConnection(socket, *m_dispatcher, this);
        ++m_connections;
        connect(connection, &ClientConnection::finished, this, [this, connection] {
            --m_connections;
            connection->deleteLater();
        });
    }
}

} // namespace orvala::server
