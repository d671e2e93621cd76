#include "server/demoserver.h"

#include "server/clientconnection.h"

#include <QTcpSocket>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace orvala::server {

namespace {

// Files the process keeps open besides its connections (database, its
// journal, the listener, standard streams, the event loop's own).
constexpr int kReservedFiles = 32;

// The cap on connections: the setting, below the limit of open files so that
// a connection over the cap can still be accepted and told why it is refused.
int capFor(int setting)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const auto room = static_cast<long long>(limit.rlim_cur) - kReservedFiles;
        return static_cast<int>(std::clamp<long long>(room, 1, setting));
    }
#endif
    return setting;
}

} // namespace

DemoServer::DemoServer(ServerSettings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this, &DemoServer::acceptPending);
    connect(&m_listener, &QTcpServer::acceptError, this, &DemoServer::acceptFailed);
    m_acceptRetry.setSingleShot(true);
    connect(&m_acceptRetry, &QTimer::timeout, this, [this] { m_listener.resumeAccepting(); });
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
    // The port first: a server that cannot listen says so at once, before
    // creating (and seeding) a database it would never serve. Connections
    // that come meanwhile wait in the backlog until the event loop runs.
    if (!m_listener.listen(m_settings.host, m_settings.port)) {
        QString reason;
        switch (m_listener.serverError()) {
        case QAbstractSocket::AddressInUseError:
            reason = QStringLiteral("a porta já está em uso por outro programa (outro servidor já está ativo?)");
            break;
        case QAbstractSocket::SocketAccessError:
            reason = QStringLiteral("sem permissão para usar esta porta");
            break;
        case QAbstractSocket::SocketAddressNotAvailableError:
            reason = QStringLiteral("o endereço não pertence a esta máquina");
            break;
        default:
            reason = m_listener.errorString();
            break;
        }
        return QStringLiteral("Não foi possível escutar em %1:%2: %3")
            .arg(m_settings.host.toString())
            .arg(m_settings.port)
            .arg(reason);
    }
    if (auto error = m_db.open(m_settings.dataFile, m_settings)) {
        m_listener.close();
        return error;
    }
    m_dispatcher = std::make_unique<CommandDispatcher>(m_settings, m_db);
    m_cap = capFor(m_settings.maxConnections);
    // Expired tokens are forgotten on use; the sweep frees the ones nobody uses again.
    m_sweep.setInterval(static_cast<int>(std::clamp<qint64>(m_settings.sessionTtlMs, 1000, 60000)));
    connect(&m_sweep, &QTimer::timeout, this, [this] { m_dispatcher->sessions().purgeExpired(); });
    m_sweep.start();
    return std::nullopt;
}

void DemoServer::acceptFailed()
{
    // Accepting failed (out of file handles, say): the listener has stopped
    // accepting; it starts again a little later instead of spinning on a
    // connection it cannot take.
    if (!m_acceptRetry.isActive()) {
        qWarning().noquote() << "Falha ao aceitar conexão:" << m_listener.errorString();
        m_listener.pauseAccepting();
        m_acceptRetry.start(kAcceptRetryMs);
    }
}

void DemoServer::acceptPending()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        if (m_connections >= m_cap) {
            ClientConnection::refuse(
                socket,
                QStringLiteral("Servidor ocupado: limite de %1 conexões atingido. Tente novamente em instantes.")
                    .arg(m_cap));
            continue;
        }
        auto *connection = new ClientConnection(socket, *m_dispatcher, m_settings.idleTimeoutMs, this);
        ++m_connections;
        connect(connection, &ClientConnection::finished, this, [this, connection] {
            --m_connections;
            connection->deleteLater();
        });
    }
}

} // namespace orvala::server
