#pragma once

// One client's socket: splits what arrives into lines, answers them one at a
// time and in order (a line is taken up only after the previous answer has
// gone out), and enacts the fault rules.

#include "server/commanddispatcher.h"

#include <QObject>
#include <QPointer>

class QTcpSocket;

namespace orvala::server {

class ClientConnection : public QObject
{
    Q_OBJECT
public:
    ClientConnection(QTcpSocket *socket, CommandDispatcher &dispatcher, QObject *parent = nullptr);

Q_SIGNALS:
    void finished();

private:
    void readAvailable();
    void processLines();
    void deliver(const Envelope &envelope, const QJsonValue &requestId, FaultAction fault);
    void write(const QByteArray &bytes);
    void closeConnection();
    qsizetype pending() const { return m_buffer.size() - m_consumed; }

    QTcpSocket *m_socket;
    CommandDispatcher &m_dispatcher;
    QByteArray m_buffer;
    qsizetype m_consumed = 0; // bytes of m_buffer already taken as lines
    qsizetype m_scanned = 0;  // bytes after m_consumed known to hold no line feed
    bool m_busy = false;      // an answer is still being made or held back
    bool m_closing = false;
};

} // namespace orvala::server
