// The server process over real sockets: framing, oversized and broken input,
// many clients at once, and the fault mode.

#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/lineclient.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvala;
using test::LineClient;

namespace {

QJsonObject dataOf(const QJsonObject &a)
{
    return a.value(QStringLiteral("data")).toObject();
}

class ServerSocket : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new test::DemoServerProcess;
        QString error;
        ASSERT_TRUE(s_server->start({QStringLiteral("--fault")}, &error)) << qPrintable(error);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void TearDown() override
    {
        // Faults never leak into the next test, and the server is still up.
        LineClient control;
        ASSERT_TRUE(control.connectTo(s_server->port()));
        const QString token = control.auth();
        ASSERT_FALSE(token.isEmpty());
        control.call(QStringLiteral("fault.limpar"), {}, token);
        EXPECT_TRUE(s_server->isRunning());
    }

    static void setFaults(const QJsonArray &rules)
    {
        LineClient control;
        ASSERT_TRUE(control.connectTo(s_server->port()));
        const QJsonObject a =
            control.call(QStringLiteral("fault.set"), {{QStringLiteral("regras"), rules}}, control.auth());
        ASSERT_EQ(a.value(QStringLiteral("status")).toString(), QStringLiteral("ok"))
            << qPrintable(a.value(QStringLiteral("message")).toString());
    }

    static test::DemoServerProcess *s_server;
};

test::DemoServerProcess *ServerSocket::s_server = nullptr;

TEST_F(ServerSocket, PipelinedLinesAreAnsweredInOrderAndBlankLinesIgnored)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    c.sendRaw("{\"command\":\"auth.ping\",\"request_id\":\"a\"}\r\n\n   \n"
              "lixo\n"
              "{\"command\":\"auth.ping\",\"request_id\":\"b\"}\n");
    EXPECT_TRUE(c.readLine().contains("\"request_id\":\"a\""));
    EXPECT_TRUE(c.readLine().contains("Requisição não é JSON válido"));
    EXPECT_TRUE(c.readLine().contains("\"request_id\":\"b\""));
    EXPECT_TRUE(c.readLine(200).isEmpty()); // nothing more
}

TEST_F(ServerSocket, BadInputLeavesTheConnectionUsable)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth();
    for (const QByteArray &bad :
         {QByteArray("\xff\xfe\x00\x01", 4), QByteArray(5000, '['), QByteArray("{\"command\":[]}"),
          QByteArray(QByteArray("{\"command\":\"auth.ping\",\"data\":") + QByteArray(100000, '{'))}) {
        c.sendRaw(bad + '\n');
        const QByteArray answer = c.readLine();
        EXPECT_TRUE(answer.startsWith("{\"data\":{},\"message\":")) << answer.left(80).constData();
        EXPECT_TRUE(answer.contains("\"status\":\"erro\""));
    }
    EXPECT_EQ(dataOf(c.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")), QJsonValue(true));
}

TEST_F(ServerSocket, OversizedLineIsRefusedAndTheConnectionClosed)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    // 16 MiB and one byte without a line feed.
    const QByteArray chunk(1024 * 1024, 'a');
    for (int i = 0; i < 16; ++i)
        c.sendRaw(chunk);
    c.sendRaw("a");
    const QByteArray answer = c.readLine(30000);
    EXPECT_EQ(
        answer,
        QByteArray(
            R"({"data":{},"message":"Linha da requisição excede o limite de 16 MiB; conexão encerrada","status":"erro"})"));
    EXPECT_TRUE(c.closed(10000));

    // Other clients are served meanwhile and afterwards.
    LineClient other;
    ASSERT_TRUE(other.connectTo(s_server->port()));
    EXPECT_FALSE(other.auth().isEmpty());
}

TEST_F(ServerSocket, ALineJustUnderTheLimitIsStillRead)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    QByteArray line = R"({"command":"auth.ping","data":{"x":")";
    line += QByteArray(16 * 1024 * 1024 - line.size() - 3, 'x');
    line += "\"}}";
    ASSERT_EQ(line.size(), 16 * 1024 * 1024);
    c.sendRaw(line + '\n');
    EXPECT_TRUE(c.readLine(30000).contains("\"valid\":false"));
}

TEST_F(ServerSocket, ManyClientsAtOnceNeverGetEachOthersAnswers)
{
    constexpr int kClients = 8;
    constexpr int kRounds = 40;
    std::atomic<int> mismatches{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    const quint16 port = s_server->port();
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([t, port, &mismatches, &answered] {
            LineClient c;
            if (!c.connectTo(port))
                return;
            const QString token = c.auth();
            for (int i = 0; i < kRounds; ++i) {
                const QString id = QStringLiteral("c%1-%2").arg(t).arg(i);
                const QJsonObject a =
                    c.call(QString::fromLatin1(i % 2 ? "auth.listarEmpresas" : "auth.ping"), {}, token, id);
                if (a.value(QStringLiteral("request_id")).toString() != id)
                    ++mismatches;
                else
                    ++answered;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(answered.load(), kClients * kRounds);
}

TEST_F(ServerSocket, ClientLeavingDuringALoginDoesNotDisturbTheServer)
{
    {
        LineClient c;
        ASSERT_TRUE(c.connectTo(s_server->port()));
        const QString token = c.auth();
        c.sendRaw(R"({"command":"auth.login","data":{"login":"admin","senha":"admin","empresa_cod":1},"token":")"
                  + token.toUtf8() + "\"}\n");
    } // closed before the answer
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    EXPECT_FALSE(c.login(c.auth(), QStringLiteral("admin"), QStringLiteral("admin"), 1).isEmpty());
}

TEST_F(ServerSocket, DelayHoldsTheAnswerAndKeepsTheOrder)
{
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("atraso")},
                           {QStringLiteral("comando"), QStringLiteral("auth.ping")},
                           {QStringLiteral("ms"), 400}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    c.sendRaw("{\"command\":\"auth.ping\",\"request_id\":\"1\"}\n{\"command\":\"auth.listarEmpresas\",\"request_id\":"
              "\"2\"}\n");
    EXPECT_TRUE(c.readLine(100).isEmpty()); // still held back
    EXPECT_TRUE(c.readLine(5000).contains("\"request_id\":\"1\""));
    EXPECT_TRUE(c.readLine(5000).contains("\"request_id\":\"2\""));
}

TEST_F(ServerSocket, CloseAfterNCommands)
{
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("fechar")},
                           {QStringLiteral("apos"), 2},
                           {QStringLiteral("vezes"), 1}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth(); // first
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(dataOf(c.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")), QJsonValue(true));
    c.sendRaw("{\"command\":\"auth.ping\"}\n");
    EXPECT_TRUE(c.readLine(5000).isEmpty());
    EXPECT_TRUE(c.closed());
    // Spent: the next connection is served.
    LineClient next;
    ASSERT_TRUE(next.connectTo(s_server->port()));
    EXPECT_FALSE(next.auth().isEmpty());
}

TEST_F(ServerSocket, GarbageAndSilenceThenNormalService)
{
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("lixo")},
                           {QStringLiteral("comando"), QStringLiteral("auth.ping")},
                           {QStringLiteral("vezes"), 1}},
               QJsonObject{{QStringLiteral("tipo"), QStringLiteral("silencio")},
                           {QStringLiteral("comando"), QStringLiteral("auth.listarEmpresas")},
                           {QStringLiteral("vezes"), 1}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth();
    c.sendRaw("{\"command\":\"auth.ping\"}\n");
    EXPECT_EQ(c.readLine(), QByteArray("<<resposta corrompida pelo modo de falhas>>"));
    c.sendRaw(R"({"command":"auth.listarEmpresas","request_id":"mudo","token":")" + token.toUtf8() + "\"}\n");
    c.sendRaw(R"({"command":"auth.listarEmpresas","request_id":"fala","token":")" + token.toUtf8() + "\"}\n");
    const QByteArray next = c.readLine();
    EXPECT_TRUE(next.contains("\"request_id\":\"fala\"")) << next.left(80).constData();
    EXPECT_EQ(dataOf(c.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")), QJsonValue(true));
}

TEST_F(ServerSocket, FaultRulesAreValidatedAndNeedAToken)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    EXPECT_EQ(c.call(QStringLiteral("fault.set"), {{QStringLiteral("regras"), QJsonArray()}})
                  .value(QStringLiteral("message"))
                  .toString(),
              QStringLiteral("Sessão inválida ou expirada. Faça login novamente."));
    const QString token = c.auth();
    EXPECT_EQ(
        c.call(QStringLiteral("fault.set"),
               {{QStringLiteral("regras"), QJsonArray{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("x")}}}}},
               token)
            .value(QStringLiteral("message"))
            .toString(),
        QStringLiteral("Tipo de falha desconhecido: 'x' (use atraso, fechar, lixo ou silencio)"));
    EXPECT_EQ(c.call(QStringLiteral("fault.set"), {}, token).value(QStringLiteral("message")).toString(),
              QStringLiteral("Parâmetro 'regras' deve ser uma lista"));
}

} // namespace
