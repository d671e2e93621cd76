// The client's whole session stack (native bridge, client log, session
// manager, command catalogue) against the real demo server process, with the
// server killed in the middle of a session: brought back on the same port and
// database, the manager reconnects, logs in again and delivers the retried
// answer; gone for good, the reconnection chain gives up after five attempts
// and commands fail at once.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "tests/support/spin.h"

using namespace orvala;
using orvala::test::spinUntil;

namespace {

template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(spinUntil([&] { return future.isFinished(); })) << "a future never finished";
    return future.isFinished() ? future.result() : T{};
}

QJsonObject dataOf(const Result<QJsonValue> &r)
{
    return r.value.toObject().value(QStringLiteral("data")).toObject();
}

QString statusOf(const Result<QJsonValue> &r)
{
    return r.value.toObject().value(QStringLiteral("status")).toString();
}

class Reliability : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start({}, &error)) << qPrintable(error);
        m_port = m_server.port();
        // Waits of milliseconds; the heartbeat stays out of the way unless a
        // test asks for it.
        SessionTimings t;
        t.heartbeatIntervalMs = 60'000;
        t.reconnectWaitsMs = {20, 20, 20, 20};
        m_manager.setTimings(t);
        QObject::connect(&m_manager, &SessionManager::statusChanged, [this](bool lost, bool reconnecting) {
            m_status.append({lost, reconnecting});
        });
        QObject::connect(&m_manager, &SessionManager::sessionExpired, [this] { ++m_expired; });
    }

    // Connects and logs in as the login view does; the ERP token.
    QString logIn()
    {
        const Result<QString> connected =
            await(m_manager.connectWithAuth(QStringLiteral("127.0.0.1"), m_port, QStringLiteral("orvala_demo"),
                                            QStringLiteral("orvala"), QStringLiteral("orvala")));
        EXPECT_TRUE(connected.ok) << qPrintable(connected.error);
        EXPECT_EQ(m_status, (QList<std::pair<bool, bool>>{{false, false}})); // a new session reports the link up
        m_status.clear();
        const Result<QJsonValue> login =
            await(m_catalogue.login(QStringLiteral("admin"), QStringLiteral("admin"), QJsonValue(1)));
        EXPECT_TRUE(login.ok) << qPrintable(login.error);
        EXPECT_EQ(statusOf(login), QStringLiteral("ok"));
        const QString token = dataOf(login).value(QStringLiteral("token")).toString();
        EXPECT_FALSE(token.isEmpty());
        m_manager.setToken(token);
        return token;
    }

    int logCount(const QString &message) const
    {
        int n = 0;
        for (const LogEntry &e : m_log.getEntries())
            n += e.msg == message;
        return n;
    }

    test::DemoServerProcess m_server;
    quint16 m_port = 0;
    NativeBridge m_bridge;
    ClientLog m_log;
    SessionManager m_manager{m_bridge, m_log};
    CommandCatalogue m_catalogue{m_manager};
    QList<std::pair<bool, bool>> m_status;
    int m_expired = 0;
};

TEST_F(Reliability, ServerBackOnTheSamePortGetsTheSessionBackAndTheRetriedAnswer)
{
    const QString firstToken = logIn();
    ASSERT_EQ(statusOf(await(m_catalogue.obterParametros())), QStringLiteral("ok"));

    m_server.kill();
    QString error;
    ASSERT_TRUE(m_server.start({}, &error, 60000, m_port)) << qPrintable(error);
    ASSERT_EQ(m_server.port(), m_port);

    // The server's close reaches the client as an end of stream: the first
    // send after it reads nothing ("Resposta vazia"), which names no
    // connection fault, so the session is kept; the send after that meets
    // the dead socket and is what brings the session back. A reset seen
    // earlier by the kernel makes the first send the one that reconnects.
    Result<QJsonValue> answer = await(m_catalogue.obterParametros());
    if (!answer.ok) {
        EXPECT_EQ(answer.error, QStringLiteral("Resposta vazia para 'parametros.obter'"));
        EXPECT_EQ(logCount(QStringLiteral("doReconnect: re-login automático OK")), 0);
        answer = await(m_catalogue.obterParametros());
    }
    ASSERT_TRUE(answer.ok) << qPrintable(answer.error);
    // parametros.obter needs a logged-in session: the answer is the retried
    // one, sent with the token of the automatic re-login.
    EXPECT_EQ(statusOf(answer), QStringLiteral("ok"));
    EXPECT_EQ(dataOf(answer).value(QStringLiteral("empresa_cod")).toInt(), 1);
    EXPECT_EQ(logCount(QStringLiteral("sendCommand: conexão perdida, tentando reconectar...")), 1);
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: TCP reconectado. Tentando re-login...")), 1);
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: re-login automático OK")), 1);
    EXPECT_NE(m_manager.getToken(), firstToken);
    EXPECT_TRUE(m_manager.isConnected());
    EXPECT_FALSE(m_manager.hasReconnectChain());
    EXPECT_EQ(m_expired, 0);
    const QList<std::pair<bool, bool>> expected{{true, true}, {false, false}};
    EXPECT_EQ(m_status, expected);

    // And the session goes on as before.
    EXPECT_EQ(statusOf(await(m_catalogue.obterParametros())), QStringLiteral("ok"));
}

TEST_F(Reliability, HeartbeatNoticesTheDeadLinkAndTheChainBringsTheSessionBack)
{
    logIn();
    m_server.kill();
    QString error;
    ASSERT_TRUE(m_server.start({}, &error, 60000, m_port)) << qPrintable(error);

    SessionTimings t = m_manager.timings();
    t.heartbeatIntervalMs = 30;
    m_manager.setTimings(t);
    ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("doReconnect: re-login automático OK")) == 1; }));
    EXPECT_TRUE(m_manager.isConnected());
    // Back to a long heartbeat so that no further ping interleaves.
    t.heartbeatIntervalMs = 60'000;
    m_manager.setTimings(t);
    const Result<QJsonValue> answer = await(m_catalogue.obterParametros());
    ASSERT_TRUE(answer.ok) << qPrintable(answer.error);
    EXPECT_EQ(statusOf(answer), QStringLiteral("ok"));
    EXPECT_EQ(m_status.last(), std::make_pair(false, false));
    EXPECT_EQ(m_expired, 0);
}

TEST_F(Reliability, ServerGoneForGoodEndsTheChainAfterFiveAttemptsAndCommandsFailAtOnce)
{
    logIn();
    m_server.kill();

    // Sends until one meets the fault that names the connection: its
    // reconnection fails, it fails with its own error, and the chain starts.
    Result<QJsonValue> answer = await(m_catalogue.obterParametros());
    if (answer.ok || !SessionManager::isConnectionError(answer.error))
        answer = await(m_catalogue.obterParametros());
    ASSERT_FALSE(answer.ok);
    EXPECT_TRUE(SessionManager::isConnectionError(answer.error)) << qPrintable(answer.error);

    ASSERT_TRUE(spinUntil([&] { return !m_manager.hasReconnectChain(); }));
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: desistindo após 5 tentativas")), 1);
    // One attempt for the command, five for the chain; each is announced and
    // each fails.
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: tentando reconectar...")), 6);
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: próxima tentativa em 0.02s...")), 4);
    QList<std::pair<bool, bool>> expected;
    for (int i = 0; i < 6; ++i)
        expected << std::make_pair(true, true) << std::make_pair(true, false);
    EXPECT_EQ(m_status, expected);
    EXPECT_FALSE(m_manager.isConnected());
    EXPECT_FALSE(m_manager.isReconnecting());

    // Nothing is sent any more: the answer is there at once.
    const QFuture<Result<QJsonValue>> after = m_catalogue.obterParametros();
    ASSERT_TRUE(after.isFinished());
    EXPECT_FALSE(after.result().ok);
    EXPECT_EQ(after.result().error, QStringLiteral("Não conectado ao servidor"));
    // No further attempt happens on its own.
    const int attempts = logCount(QStringLiteral("doReconnect: tentando reconectar..."));
    QElapsedTimer idle;
    idle.start();
    spinUntil([&] { return idle.elapsed() > 200; });
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: tentando reconectar...")), attempts);
    EXPECT_EQ(m_expired, 0);
}

} // namespace
