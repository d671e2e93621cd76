#pragma once

// A blocking line client for the demo server's protocol, for tests and
// benchmarks: one request line out, one answer line in.

#include "core/session/wirecodec.h"

#include <QJsonObject>
#include <QTcpSocket>

namespace orvala::test {

class LineClient
{
public:
    bool connectTo(quint16 port, int timeoutMs = 10000)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(timeoutMs);
    }

    void sendRaw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }

    // The next line without its line feed; empty when none came within the
    // timeout or the connection closed (see closed()).
    QByteArray readLine(int timeoutMs = 10000)
    {
        for (;;) {
            const qsizetype nl = m_buffer.indexOf('\n');
            if (nl >= 0) {
                QByteArray line = m_buffer.left(nl);
                m_buffer.remove(0, nl + 1);
                return line;
            }
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs))
                return {};
            m_buffer += m_socket.readAll();
        }
    }

    // Whether the server closed the connection (waits up to `timeoutMs`).
    bool closed(int timeoutMs = 5000)
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        m_socket.waitForReadyRead(timeoutMs);
        m_buffer += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    QJsonObject call(const QString &command, const QJsonObject &data = {}, const QString &token = {},
                     const QString &requestId = {})
    {
        QJsonObject request{
            {QStringLiteral("command"), command}, {QStringLiteral("data"), data}, {QStringLiteral("token"), token}};
        if (!requestId.isEmpty())
            request.insert(QStringLiteral("request_id"), requestId);
        sendRaw(wire::toCompactJson(request) + '\n');
        QJsonValue answer;
        wire::parseJson(readLine(), answer);
        return answer.toObject();
    }

    // The connection token, or empty.
    QString auth(const QString &password = QStringLiteral("orvala"))
    {
        const QJsonObject r = call(QStringLiteral("auth"), {{QStringLiteral("database"), QStringLiteral("orvala_demo")},
                                                            {QStringLiteral("username"), QStringLiteral("orvala")},
                                                            {QStringLiteral("password"), password}});
        return r.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
    }

    // The ERP token of a login, or empty.
    QString login(const QString &token, const QString &user, const QString &password, int empresa)
    {
        const QJsonObject r = call(QStringLiteral("auth.login"),
                                   {{QStringLiteral("login"), user},
                                    {QStringLiteral("senha"), password},
                                    {QStringLiteral("empresa_cod"), empresa}},
                                   token);
        return r.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
    }

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace orvala::test
