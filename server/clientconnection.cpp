/*
 * Reads one client's bytes into a buffer, cuts it at line feeds and passes each line to the
 * CommandDispatcher, writing each answer before the next line is taken. m_consumed marks where
 * unread lines start and m_scanned how far past it no line feed is known, so each byte is searched
 * once. m_busy halts processing while a deferred answer runs or a Delay fault holds one back;
 * whoever clears it calls readAvailable again to resume. m_closing, set on disconnect or by
 * closeConnection, stops any further reading, writing and delivery.
 */
#include "server/clientconnection.h"

#include <QFutureWatcher>
#include <QTcpSocket>
#include <QTimer>

namespace orvala::server {

namespace {

// Caps both Qt's read buffer for the socket and the size of any single read call.
constexpr qint64 kSocketBuffer = 1024 * 1024;

} // namespace

ClientConnection::ClientConnection(QTcpSocket *socket, CommandDispatcher &dispatcher, int idleTimeoutMs,
                                   QObject *parent)
    : QObject(parent), m_socket(socket), m_dispatcher(dispatcher), m_idleTimeoutMs(idleTimeoutMs)
{
    // The connection takes ownership of the socket, so deleting the connection deletes it too.
    m_socket->setParent(this);
    m_loginDeadline.setSingleShot(true);
    m_lineDeadline.setSingleShot(true);
    connect(&m_loginDeadline, &QTimer::timeout, this, [this] {
        closeIdle(QStringLiteral("Conexão encerrada: autenticação não recebida em %1 s").arg(m_idleTimeoutMs / 1000.0));
    });
    connect(&m_lineDeadline, &QTimer::timeout, this, [this] {
        closeIdle(
            QStringLiteral("Conexão encerrada: requisição incompleta por mais de %1 s").arg(m_idleTimeoutMs / 1000.0));
    });
    // Started once here and stopped only by a successful "auth" in deliver; it is never restarted,
    // so the whole login must fit in one timeout.
    m_loginDeadline.start(m_idleTimeoutMs);
    // Bounded buffers: while a client's lines wait, the kernel holds the rest.
    m_socket->setReadBufferSize(kSocketBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientConnection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        Q_EMIT finished();
    });
    // Bytes may already be waiting before readyRead was connected, so they are read at once.
    readAvailable();
}

void ClientConnection::readAvailable()
{
    // Take in no more than one maximal line beyond what is queued.
    while (!m_closing && m_socket->bytesAvailable() > 0 && pending() <= CommandDispatcher::kMaxLineBytes) {
        // Consumed bytes are dropped only once they make up half the buffer or more, e.g. 10 of
        // 100 stay while 60 of 100 are removed, so the buffer is not shifted after every short
        // line.
        if (m_consumed > 0 && m_consumed >= m_buffer.size() / 2) {
            m_buffer.remove(0, m_consumed);
            m_consumed = 0;
        }
        // Lets pending grow to at most kMaxLineBytes + 1, one byte past the limit, which is enough
        // for processLines to see an over-long line and close.
        const qint64 room = CommandDispatcher::kMaxLineBytes + 1 - pending();
        m_buffer.append(m_socket->read(std::min<qint64>(room, kSocketBuffer)));
    }
    processLines();
}

// Needs no ClientConnection: the socket is deleted at once if already unconnected, otherwise when
// it signals disconnected, so the answer can still be sent.
void ClientConnection::refuse(QTcpSocket *socket, const QString &message)
{
    socket->write(CommandDispatcher::encode(Envelope::failure(message), {}));
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ClientConnection::closeIdle(const QString &message)
{
    // A deadline that fires after the connection is closing writes nothing.
    if (m_closing)
        return;
    write(CommandDispatcher::encode(Envelope::failure(message), {}));
    closeConnection();
}

void ClientConnection::processLines()
{
    while (!m_busy && !m_closing) {
        // The search starts past the bytes already known to hold no line feed.
        const qsizetype from = m_consumed + m_scanned;
        const qsizetype nl = m_buffer.indexOf('\n', from);
        if (nl < 0) {
            // A line under way must be complete within the idle timeout,
            // however slowly its bytes come.
            if (pending() == 0)
                m_lineDeadline.stop();
            else if (!m_lineDeadline.isActive())
                m_lineDeadline.start(m_idleTimeoutMs);
            // All pending bytes are now known to hold no line feed, so the next search starts
            // after them.
            m_scanned = pending();
            // Reached only with more than kMaxLineBytes pending and no line feed, which
            // readAvailable's room limit makes possible by one byte.
            if (pending() > CommandDispatcher::kMaxLineBytes) {
                write(
                    CommandDispatcher::encode(Envelope::failure(QStringLiteral(
                                                  "Linha da requisição excede o limite de 16 MiB; conexão encerrada")),
                                              {}));
                closeConnection();
            }
            return;
        }
        // The line excludes its '\n'; a trailing '\r' is left for handleLine to strip.
        const QByteArray line = m_buffer.mid(m_consumed, nl - m_consumed);
        m_consumed = nl + 1;
        m_scanned = 0;
        m_lineDeadline.stop();
        if (line.trimmed().isEmpty())
            continue; // blank lines carry no request

        Dispatch d = m_dispatcher.handleLine(line);
        // Close and Silence come back without the command having run; Silence drops the line with
        // no answer at all.
        if (d.fault.kind == FaultKind::Close) {
            closeConnection();
            return;
        }
        if (d.fault.kind == FaultKind::Silence)
            continue;
        if (!d.reply.isDeferred()) {
            deliver(d.reply.now, d.requestId, d.fault, d.command);
            continue;
        }
        // m_busy stops this loop until the work ends; the watcher's slot runs on this object's
        // thread, builds the reply with finish(), sends it, then resumes reading and processing
        // through readAvailable. The lambda holds its own copies because `d` ends with this
        // iteration.
        m_busy = true;
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this,
                [this, watcher, finish = std::move(d.reply.finish), requestId = d.requestId, fault = d.fault,
                 command = d.command] {
                    watcher->deleteLater();
                    m_busy = false;
                    deliver(finish(), requestId, fault, command);
                    readAvailable();
                });
        watcher->setFuture(d.reply.work);
    }
}

void ClientConnection::deliver(const Envelope &envelope, const QJsonValue &requestId, FaultAction fault,
                               const QString &command)
{
    if (m_closing)
        return;
    if (command == u"auth" && envelope.ok)
        m_loginDeadline.stop();
    // Garbage replaces the answer with a garbage line, Big pads it to fault.bytes, HalfLine sends
    // half and closes, Delay holds it back fault.ms.
    QByteArray bytes = fault.kind == FaultKind::Garbage ? FaultInjector::garbageLine() + '\n'
                                                        : CommandDispatcher::encode(envelope, requestId);
    if (fault.kind == FaultKind::Big)
        bytes = FaultInjector::padded(bytes, fault.bytes);
    if (fault.kind == FaultKind::HalfLine) {
        // Integer halving: a 41-byte answer sends its first 20 bytes.
        write(bytes.left(bytes.size() / 2));
        closeConnection();
        return;
    }
    if (fault.kind == FaultKind::Delay && fault.ms > 0) {
        // While the answer is held back, m_busy keeps later lines queued so answers stay in order.
        m_busy = true;
        QTimer::singleShot(fault.ms, this, [this, bytes] {
            m_busy = false;
            write(bytes);
            readAvailable();
        });
        return;
    }
    write(bytes);
}

void ClientConnection::write(const QByteArray &bytes)
{
    if (!m_closing)
        m_socket->write(bytes);
}

void ClientConnection::closeConnection()
{
    if (m_closing)
        return;
    m_closing = true;
    // The finished signal is emitted later, from the disconnected handler, not here.
    m_socket->disconnectFromHost(); // answers already written still go out
}

} // namespace orvala::server
