// The client's whole session stack (native bridge, client log, session
// manager, command catalogue) against the real demo server process, with the
// server killed in the middle of a session: brought back on the same port and
// database, the manager reconnects, logs in again and delivers the command;
// gone for longer than the five quick attempts, commands fail at once while
// the chain keeps trying, and the session comes back on its own with the
// server.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "tests/support/spin.h"

using namespace orvala;
using orvala::test::await;
using orvala::test::spinUntil;

namespace {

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

    // The server's close reaches the client before the next command is
    // written: that command never reached the dead connection, so it is sent
    // once the session is back.
    const Result<QJsonValue> answer = await(m_catalogue.obterParametros());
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

TEST_F(Reliability, ServerGoneLongerThanTheQuickAttemptsComesBackOnItsOwn)
{
    SessionTimings t = m_manager.timings();
    t.slowRetryMs = 100;
    m_manager.setTimings(t);
    logIn();
    m_server.kill();

    const Result<QJsonValue> answer = await(m_catalogue.obterParametros());
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, QStringLiteral("Conexão encerrada pelo servidor antes do envio de 'parametros.obter'"));
    EXPECT_EQ(answer.kind, FailureKind::ConnectionLost);

    ASSERT_TRUE(spinUntil([&] { return m_manager.isRetryingSlowly(); }));
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: 5 tentativas falharam — tentando a cada 0.1s")), 1);
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: próxima tentativa em 0.02s...")), 4);
    EXPECT_FALSE(m_manager.isConnected());
    EXPECT_EQ(m_status.first(), std::make_pair(true, true));
    EXPECT_TRUE(m_status.contains(std::make_pair(true, false)));
    // Meanwhile commands fail at once.
    const QFuture<Result<QJsonValue>> during = m_catalogue.obterParametros();
    ASSERT_TRUE(during.isFinished());
    EXPECT_EQ(during.result().error, QStringLiteral("Não conectado ao servidor"));

    QString error;
    ASSERT_TRUE(m_server.start({}, &error, 60000, m_port)) << qPrintable(error);
    ASSERT_TRUE(spinUntil([&] { return m_manager.isConnected(); }));
    EXPECT_FALSE(m_manager.hasReconnectChain());
    EXPECT_EQ(m_status.last(), std::make_pair(false, false));
    EXPECT_EQ(logCount(QStringLiteral("doReconnect: re-login automático OK")), 1);
    const Result<QJsonValue> after = await(m_catalogue.obterParametros());
    ASSERT_TRUE(after.ok) << qPrintable(after.error);
    EXPECT_EQ(statusOf(after), QStringLiteral("ok"));
    EXPECT_EQ(m_expired, 0);
}

} // namespace
