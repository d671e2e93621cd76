#pragma once

// One client's socket: splits what arrives into lines, answers them one at a
// time and in order (a line is taken up only after the previous answer has
// gone out), and enacts the fault rules. A client that does not authenticate
// within the idle timeout, or leaves a line half-sent for that long, is
// told so and disconnected: an idle peer never holds a connection for good.

#include "server/commanddispatcher.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

namespace orvala::server {

class ClientConnection : public QObject
{
    Q_OBJECT
public:
    ClientConnection(QTcpSocket *socket, CommandDispatcher &dispatcher, int idleTimeoutMs, QObject *parent = nullptr);

    // Writes `envelope` and closes: for a connection turned away.
    static void refuse(QTcpSocket *socket, const QString &message);

Q_SIGNALS:
    void finished();

private:
    void readAvailable();
    void processLines();
    void deliver(const Envelope &envelope, const QJsonValue &requestId, FaultAction fault, const QString &command);
    void write(const QByteArray &bytes);
    void closeConnection();
    void closeIdle(const QString &message);
    qsizetype pending() const { return m_buffer.size() - m_consumed; }

    QTcpSocket *m_socket;
    CommandDispatcher &m_dispatcher;
    QByteArray m_buffer;
    qsizetype m_consumed = 0; // bytes of m_buffer already taken as lines
    qsizetype m_scanned = 0;  // bytes after m_consumed known to hold no line feed
    bool m_busy = false;      // an answer is still being made or held back
    bool m_closing = false;
    int m_idleTimeoutMs;
    QTimer m_loginDeadline; // running until the client has authenticated
    QTimer m_lineDeadline;  // running while a line is half-sent
};

} // namespace orvala::server
