// The server process over real sockets: framing, oversized and broken input,
// many clients at once, and the fault mode.

#include "core/version.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/lineclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvala;
using test::LineClient;

namespace {

// Returns the "data" member of an answer. A missing or non-object member gives an empty object, so
// a later .value() on it yields an undefined value instead of failing.
QJsonObject dataOf(const QJsonObject &a)
{
    return a.value(QStringLiteral("data")).toObject();
}

// Fixture that shares one server process, started with --fault, across every test in the suite.
// TearDown runs after each test and clears the fault rules, so rules set by one test cannot reach
// the next.
class ServerSocket : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process is kept through a static pointer so it outlives single tests, and it is
        // deleted once in TearDownTestSuite.
        s_server = new test::DemoServerProcess;
        QString error;
        // The fault tests below rely on the --fault argument. If launching fails, the reason the
        // start reported is printed with the failure.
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
        // A fresh connection is used because the test's own client may have been closed by a
        // fault. The token from auth is needed because fault commands are refused without one, as
        // FaultRulesAreValidatedAndNeedAToken shows.
        ASSERT_TRUE(control.connectTo(s_server->port()));
        const QString token = control.auth();
        ASSERT_FALSE(token.isEmpty());
        // The answer is not inspected. The isRunning check after it is what catches a server that
        // died during the test.
        control.call(QStringLiteral("fault.limpar"), {}, token);
        EXPECT_TRUE(s_server->isRunning());
    }

    static void setFaults(const QJsonArray &rules)
    {
        // Uses its own short-lived connection and token, separate from the client the test uses
        // afterwards. It fails the calling test with the server's message unless the status is
        // "ok".
        LineClient control;
        ASSERT_TRUE(control.connectTo(s_server->port()));
        const QJsonObject a =
            control.call(QStringLiteral("fault.set"), {{QStringLiteral("regras"), rules}}, control.auth());
        ASSERT_EQ(a.value(QStringLiteral("status")).toString(), QStringLiteral("ok"))
            << qPrintable(a.value(QStringLiteral("message")).toString());
    }

    // Set in SetUpTestSuite and shared by every ServerSocket test and by TearDown.
    static test::DemoServerProcess *s_server;
};

test::DemoServerProcess *ServerSocket::s_server = nullptr;

TEST_F(ServerSocket, PipelinedLinesAreAnsweredInOrderAndBlankLinesIgnored)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    // One write carries a CRLF-ended request, an empty line, a whitespace-only line, a non-JSON
    // line and a second request. The expected reads show the server splits on \n, accepts the
    // trailing \r, skips blank lines, answers "lixo" with an error, and keeps send order: a, then
    // the error, then b.
    c.sendRaw("{\"command\":\"auth.ping\",\"request_id\":\"a\"}\r\n\n   \n"
              "lixo\n"
              "{\"command\":\"auth.ping\",\"request_id\":\"b\"}\n");
    EXPECT_TRUE(c.readLine().contains("\"request_id\":\"a\""));
    EXPECT_TRUE(c.readLine().contains("Requisição não é JSON válido"));
    EXPECT_TRUE(c.readLine().contains("\"request_id\":\"b\""));
    // Waiting 200 ms and getting nothing shows that the two blank lines produced no answers.
    EXPECT_TRUE(c.readLine(200).isEmpty()); // nothing more
}

TEST_F(ServerSocket, BadInputLeavesTheConnectionUsable)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth();
    // Four malformed lines go out: four raw bytes that include a NUL (the explicit length keeps
    // the \x00), 5000 nested '[', a command given as an array, and a ping whose data opens 100000
    // nested '{'.
    for (const QByteArray &bad :
         {QByteArray("\xff\xfe\x00\x01", 4), QByteArray(5000, '['), QByteArray("{\"command\":[]}"),
          QByteArray(QByteArray("{\"command\":\"auth.ping\",\"data\":") + QByteArray(100000, '{'))}) {
        c.sendRaw(bad + '\n');
        const QByteArray answer = c.readLine();
        // Every error answer starts with empty data followed by message, which fixes the key order
        // data, message, status. The first 80 bytes are printed on a mismatch.
        EXPECT_TRUE(answer.startsWith("{\"data\":{},\"message\":")) << answer.left(80).constData();
        EXPECT_TRUE(answer.contains("\"status\":\"erro\""));
    }
    // After all four errors, the same connection and token are still answered normally.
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
    // The long wait allows for pushing 16 MiB through the socket before the refusal can come back.
    const QByteArray answer = c.readLine(30000);
    EXPECT_EQ(
        answer,
        QByteArray(
            R"({"data":{},"message":"Linha da requisição excede o limite de 16 MiB; conexão encerrada","status":"erro"})"));
    // After the refusal the server closes this connection.
    EXPECT_TRUE(c.closed(10000));

    // Other clients are served meanwhile and afterwards.
    LineClient other;
    // A separate client can still connect and authenticate, so the oversized line did not block
    // the server.
    ASSERT_TRUE(other.connectTo(s_server->port()));
    EXPECT_FALSE(other.auth().isEmpty());
}

TEST_F(ServerSocket, ALineJustUnderTheLimitIsStillRead)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    QByteArray line = R"({"command":"auth.ping","data":{"x":")";
    // The header, the filler and the three closing bytes add up to exactly 16 * 1024 * 1024 =
    // 16777216 bytes, which the next line checks. The newline added when sending is not counted
    // against the limit.
    line += QByteArray(16 * 1024 * 1024 - line.size() - 3, 'x');
    line += "\"}}";
    ASSERT_EQ(line.size(), 16 * 1024 * 1024);
    c.sendRaw(line + '\n');
    // The request has no token, so a normal valid:false ping answer proves the whole 16 MiB line
    // was read and parsed.
    EXPECT_TRUE(c.readLine(30000).contains("\"valid\":false"));
}

TEST_F(ServerSocket, ManyClientsAtOnceNeverGetEachOthersAnswers)
{
    // Eight threads each open their own connection and send 40 requests. Each request has a unique
    // id "c<thread>-<round>" and alternates between auth.listarEmpresas and auth.ping, so any
    // answer carrying a different id means answers crossed between clients.
    constexpr int kClients = 8;
    constexpr int kRounds = 40;
    std::atomic<int> mismatches{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    const quint16 port = s_server->port();
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([t, port, &mismatches, &answered] {
            LineClient c;
            // A thread that cannot connect returns without counting anything, so the answered
            // total below still catches it.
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
    // The expected total is 8 × 40 = 320 answers, all with matching ids.
    EXPECT_EQ(answered.load(), kClients * kRounds);
}

TEST_F(ServerSocket, ClientLeavingDuringALoginDoesNotDisturbTheServer)
{
    {
        // The scope ends right after the login is sent, which destroys the socket before the
        // answer can be read.
        LineClient c;
        ASSERT_TRUE(c.connectTo(s_server->port()));
        const QString token = c.auth();
        c.sendRaw(R"({"command":"auth.login","data":{"login":"admin","senha":"admin","empresa_cod":1},"token":")"
                  + token.toUtf8() + "\"}\n");
    } // closed before the answer
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    // A new client can still log in with the same credentials, so the abandoned login left the
    // server working.
    EXPECT_FALSE(c.login(c.auth(), QStringLiteral("admin"), QStringLiteral("admin"), 1).isEmpty());
}

TEST_F(ServerSocket, DelayHoldsTheAnswerAndKeepsTheOrder)
{
    // A 400 ms "atraso" rule that matches only auth.ping.
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("atraso")},
                           {QStringLiteral("comando"), QStringLiteral("auth.ping")},
                           {QStringLiteral("ms"), 400}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    // The auth.listarEmpresas request is sent right behind the held ping, and the rule does not
    // match it.
    c.sendRaw("{\"command\":\"auth.ping\",\"request_id\":\"1\"}\n{\"command\":\"auth.listarEmpresas\",\"request_id\":"
              "\"2\"}\n");
    // After 100 ms nothing has arrived, not even request 2's answer. Request 2 is not delayed
    // itself, so its answer is kept behind the held one rather than overtaking it.
    EXPECT_TRUE(c.readLine(100).isEmpty()); // still held back
    EXPECT_TRUE(c.readLine(5000).contains("\"request_id\":\"1\""));
    EXPECT_TRUE(c.readLine(5000).contains("\"request_id\":\"2\""));
}

TEST_F(ServerSocket, CloseAfterNCommands)
{
    // A rule without "comando" applies to every command. "apos" 2 lets two commands through, and
    // "vezes" 1 makes the rule fire only once.
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("fechar")},
                           {QStringLiteral("apos"), 2},
                           {QStringLiteral("vezes"), 1}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth(); // first
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(dataOf(c.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")), QJsonValue(true));
    c.sendRaw("{\"command\":\"auth.ping\"}\n");
    // No answer arrives for the third command; the connection is closed instead.
    EXPECT_TRUE(c.readLine(5000).isEmpty());
    EXPECT_TRUE(c.closed());
    // Spent: the next connection is served.
    LineClient next;
    ASSERT_TRUE(next.connectTo(s_server->port()));
    EXPECT_FALSE(next.auth().isEmpty());
}

TEST_F(ServerSocket, GarbageAndSilenceThenNormalService)
{
    // Two rules, each firing once: "lixo" on auth.ping and "silencio" on auth.listarEmpresas.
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
    // The ping's answer line is replaced by this fixed text.
    EXPECT_EQ(c.readLine(), QByteArray("<<resposta corrompida pelo modo de falhas>>"));
    // The "mudo" request gets no answer at all. The next line read belongs to "fala", so the
    // silenced answer is dropped rather than delayed, and answering continues in order.
    c.sendRaw(R"({"command":"auth.listarEmpresas","request_id":"mudo","token":")" + token.toUtf8() + "\"}\n");
    c.sendRaw(R"({"command":"auth.listarEmpresas","request_id":"fala","token":")" + token.toUtf8() + "\"}\n");
    const QByteArray next = c.readLine();
    EXPECT_TRUE(next.contains("\"request_id\":\"fala\"")) << next.left(80).constData();
    // Both rules are spent, so an ordinary ping is answered normally on the same connection.
    EXPECT_EQ(dataOf(c.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")), QJsonValue(true));
}

TEST_F(ServerSocket, FaultRulesAreValidatedAndNeedAToken)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    // Without a token, fault.set is refused with the session message before the rules are looked
    // at.
    EXPECT_EQ(c.call(QStringLiteral("fault.set"), {{QStringLiteral("regras"), QJsonArray()}})
                  .value(QStringLiteral("message"))
                  .toString(),
              QStringLiteral("Sessão inválida ou expirada. Faça login novamente."));
    const QString token = c.auth();
    // An unknown "tipo" is rejected, and the message lists the accepted kinds.
    EXPECT_EQ(
        c.call(QStringLiteral("fault.set"),
               {{QStringLiteral("regras"), QJsonArray{QJsonObject{{QStringLiteral("tipo"), QStringLiteral("x")}}}}},
               token)
            .value(QStringLiteral("message"))
            .toString(),
        QStringLiteral("Tipo de falha desconhecido: 'x' (use atraso, fechar, lixo, silencio, meia ou grande)"));
    // Leaving out "regras" altogether is rejected with its own message.
    EXPECT_EQ(c.call(QStringLiteral("fault.set"), {}, token).value(QStringLiteral("message")).toString(),
              QStringLiteral("Parâmetro 'regras' deve ser uma lista"));
}

TEST_F(ServerSocket, HalfLineAndLargeAnswerFaults)
{
    // Both rules match auth.listarEmpresas once. Rules are tried in order, so the first call gets
    // "grande" and, once that rule is spent, the second call gets "meia".
    setFaults({QJsonObject{{QStringLiteral("tipo"), QStringLiteral("grande")},
                           {QStringLiteral("comando"), QStringLiteral("auth.listarEmpresas")},
                           {QStringLiteral("bytes"), 1024 * 1024},
                           {QStringLiteral("vezes"), 1}},
               QJsonObject{{QStringLiteral("tipo"), QStringLiteral("meia")},
                           {QStringLiteral("comando"), QStringLiteral("auth.listarEmpresas")},
                           {QStringLiteral("vezes"), 1}}});
    LineClient c;
    ASSERT_TRUE(c.connectTo(s_server->port()));
    const QString token = c.auth();
    const QJsonObject big = c.call(QStringLiteral("auth.listarEmpresas"), {}, token);
    EXPECT_EQ(big.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    // The padding field must be close to the requested 1 MiB, within 1024 characters. The real
    // items must still be present beside it.
    EXPECT_GT(dataOf(big).value(QStringLiteral("preenchimento")).toString().size(), 1024 * 1024 - 1024);
    EXPECT_FALSE(dataOf(big).value(QStringLiteral("items")).toArray().isEmpty());

    c.sendRaw(R"({"command":"auth.listarEmpresas","token":")" + token.toUtf8() + "\"}\n");
    QByteArray half;
    QElapsedTimer clock;
    clock.start();
    // readLine cannot be used for a line that never ends. Raw bytes are gathered instead until the
    // server drops the connection or 5 s pass.
    while (c.socket().state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        c.socket().waitForReadyRead(100);
        half += c.socket().readAll();
    }
    // A final readAll collects any bytes that arrived together with the disconnect.
    half += c.socket().readAll();
    EXPECT_NE(c.socket().state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(half.startsWith("{\"data\":{\"items\":[")) << half.left(40).constData();
    // What arrived is the start of a normal answer with no terminating newline.
    EXPECT_FALSE(half.contains('\n'));
}

// A server that runs with tight limits: a connection cap, a short idle
// timeout, few files.
class ServerLimits : public ::testing::Test
{
protected:
    // Each ServerLimits test starts its own server with its own arguments, unlike the shared
    // process in ServerSocket.
    void start(const QStringList &args)
    {
        QString error;
        ASSERT_TRUE(m_server.start(args, &error)) << qPrintable(error);
    }
    test::DemoServerProcess m_server;
};

TEST_F(ServerLimits, ConnectionsOverTheCapAreRefusedPolitely)
{
    // A cap of 3 connections.
    start({QStringLiteral("--max-connections"), QStringLiteral("3")});
    std::vector<std::unique_ptr<LineClient>> served;
    for (int i = 0; i < 3; ++i) {
        served.push_back(std::make_unique<LineClient>());
        ASSERT_TRUE(served.back()->connectTo(m_server.port()));
        // Authenticating on each connection shows it is really being served, not just accepted at
        // the TCP level.
        ASSERT_FALSE(served.back()->auth().isEmpty());
    }
    LineClient over;
    // The fourth TCP connect still succeeds. The refusal comes as a message, followed by the
    // server closing the socket.
    ASSERT_TRUE(over.connectTo(m_server.port()));
    const QByteArray refusal = over.readLine();
    EXPECT_TRUE(refusal.contains("Servidor ocupado: limite de 3 conexões atingido. Tente novamente em instantes."))
        << refusal.constData();
    EXPECT_TRUE(over.closed());

    // Destroying one served client frees a slot. The server may notice the disconnect late, so
    // fresh clients are retried for up to 10 s.
    served.pop_back(); // one leaves: the next client is served
    QElapsedTimer clock;
    clock.start();
    bool servedAgain = false;
    while (!servedAgain && clock.elapsed() < 10000) {
        LineClient next;
        servedAgain = next.connectTo(m_server.port()) && !next.auth().isEmpty();
    }
    EXPECT_TRUE(servedAgain);
}

TEST_F(ServerLimits, IdleAndHalfSentConnectionsAreClosed)
{
    // An idle timeout of 0.3 s.
    start({QStringLiteral("--idle-timeout"), QStringLiteral("0.3")});
    LineClient silent;
    ASSERT_TRUE(silent.connectTo(m_server.port()));
    // A connection that never authenticates is closed, with a message naming the 0.3 s limit.
    EXPECT_TRUE(silent.readLine(5000).contains("Conexão encerrada: autenticação não recebida em 0.3 s"));
    EXPECT_TRUE(silent.closed());

    // Authenticated and idle: kept, as an operator who reads a screen is.
    LineClient idle;
    ASSERT_TRUE(idle.connectTo(m_server.port()));
    const QString token = idle.auth();
    ASSERT_FALSE(token.isEmpty());
    LineClient slow;
    ASSERT_TRUE(slow.connectTo(m_server.port()));
    ASSERT_FALSE(slow.auth().isEmpty());
    // A line that keeps trickling in is still bounded by the timeout.
    QElapsedTimer clock;
    clock.start();
    // A partial request is sent, then one space about every 50 ms. The trickle of bytes does not
    // extend the limit for an incomplete line, so the server must close the connection well inside
    // 5 s.
    slow.sendRaw(R"({"command":"auth.ping",)");
    while (slow.socket().state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        slow.sendRaw(" ");
        slow.socket().waitForReadyRead(50);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(slow.readLine(1000).contains("Conexão encerrada: requisição incompleta por mais de 0.3 s"));

    // The idle connection, silent since it authenticated and now far past 0.3 s, is still
    // answered.
    EXPECT_EQ(dataOf(idle.call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")),
              QJsonValue(true));
}

namespace {

// Seconds of processor time the process has used.
double cpuSeconds(qint64 pid)
{
    // Reads the Linux /proc/<pid>/stat file and returns 0 if it cannot be opened.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    // Zero-based fields 13 and 14 are user and system time in clock ticks. Dividing by 100 assumes
    // 100 ticks per second.
    return (fields.value(13).toDouble() + fields.value(14).toDouble()) / 100.0;
}

} // namespace

// With few file handles and more clients than they allow, the server serves
// what fits, turns the rest away, never spins, and serves again afterwards.
TEST_F(ServerLimits, RunningOutOfFilesNeitherSpinsNorStopsService)
{
    // The server gets 100 file handles, and 150 connections are opened against it.
    m_server.setOpenFileLimit(100);
    start({});
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 150; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->connectToHost(QStringLiteral("127.0.0.1"), m_server.port());
    }
    for (auto &s : flood)
        s->waitForConnected(2000);
    // After a 200 ms settle, CPU time is measured over about 500 ms. For example, 0.1 s of CPU in
    // 0.5 s gives a share of 0.2, which is under 0.3.
    QThread::msleep(200);
    const double before = cpuSeconds(m_server.processId());
    QElapsedTimer window;
    window.start();
    QThread::msleep(500);
    const double share = (cpuSeconds(m_server.processId()) - before) / (window.elapsed() / 1000.0);
    EXPECT_LT(share, 0.3) << "the server spins while its files are used up";
    // Some of the flood is turned away (however slowly a loaded machine
    // lets the server get to them).
    int refused = 0;
    QElapsedTimer reading;
    reading.start();
    // Each round waits up to 20 ms on each socket, repeating until at least one refusal is read or
    // 20 s pass.
    while (refused == 0 && reading.elapsed() < 20000) {
        for (auto &s : flood) {
            s->waitForReadyRead(20);
            refused += s->readAll().contains("Servidor ocupado") ? 1 : 0;
        }
    }
    EXPECT_GT(refused, 0);
    // Closing every flood socket frees the server's handles again.
    flood.clear();

    QElapsedTimer clock;
    clock.start();
    bool served = false;
    // A new client is tried for up to 30 s, each attempt with a 2 s connect timeout. On failure
    // the message shows whether the server is alive and the last 2000 bytes of its error output.
    while (!served && clock.elapsed() < 30000) {
        LineClient next;
        served = next.connectTo(m_server.port(), 2000) && !next.auth().isEmpty();
    }
    EXPECT_TRUE(served) << "server running: " << m_server.isRunning()
                        << "; its errors: " << m_server.standardError().right(2000).constData();
}

} // namespace

TEST(ServerStart, ASecondServerOnAPortInUseSaysSoAndExitsWithFailure)
{
    test::DemoServerProcess first;
    QString error;
    ASSERT_TRUE(first.start({}, &error)) << qPrintable(error);
    QTemporaryDir dir;
    QProcess second;
    // ORVALA_DEMO_SERVER_PATH is a compile-time string naming the server binary. The second server
    // is pointed at the first one's port, with its own database path in a temporary directory.
    second.start(QStringLiteral(ORVALA_DEMO_SERVER_PATH),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(first.port()),
                  QStringLiteral("--data"), dir.filePath(QStringLiteral("second.sqlite"))});
    // The second server must exit on its own with a non-zero code and explain the failure on
    // standard error.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    const QString text = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(text.contains(QStringLiteral("a porta já está em uso"))) << qPrintable(text);
    // It said so before making a database it would never serve.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("second.sqlite"))));
    EXPECT_TRUE(first.isRunning());
}

TEST(ServerStart, VersionIsPrintedWithoutStarting)
{
    QProcess server;
    // With --version, the server prints its name and ORVALA_VERSION to standard output and exits
    // with 0 without serving.
    server.start(QStringLiteral(ORVALA_DEMO_SERVER_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(server.readAllStandardOutput()).trimmed(),
              QStringLiteral("orvala-demo-server " ORVALA_VERSION));
}
