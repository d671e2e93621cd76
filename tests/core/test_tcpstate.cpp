/*
 * Drives TcpState against ScriptedServer, a local listener whose callback plays the server side of
 * each connection, and checks both the results and the entries left in a LogState. connect sends
 * one auth request as a JSON line and keeps the token from the answer. send then writes one JSON
 * line per command and reads one line back as its answer. Failures come back in a Result carrying
 * the text, a FailureKind and, for send, a Progress saying how far the exchange got. The tests
 * also fix which failures drop the session, how secrets are masked in the log and where long
 * answers are cut.
 */
#include "core/log/logstate.h"
#include "core/session/tcpstate.h"
#include "tests/core/scriptedserver.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <vector>

using namespace orvala;
using test::ScriptedConnection;
using test::ScriptedServer;

namespace {

// Fills every connect field with fixed values. The auth test checks each one in the JSON the
// server receives and in the log, so changing a value here changes those expected strings.
ConnectParams paramsFor(quint16 port)
{
    ConnectParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.database = QStringLiteral("orvala_demo");
    p.username = QStringLiteral("orvala");
    p.password = QStringLiteral("segredo");
    p.servidorDb = QStringLiteral("db.local");
    p.portaDb = 5432;
    p.orvalafiscalUrl = QStringLiteral("http://fiscal:8080");
    p.ambienteNfe = 2;
    return p;
}

// Log entries without their time stamp: "[LEVEL] message".
QStringList entries(const LogState &log)
{
    QStringList out;
    for (const QString &line : log.get_logs())
        out << line.mid(line.indexOf(u']') + 2);
    return out;
}

// log is declared before tcp, so it is built first and destroyed last; tcp is constructed from it.
struct Fixture
{
    LogState log;
    TcpState tcp{log};
};

} // namespace

TEST(TcpState, AuthenticatesWithTheExactRequestAndLogsEveryStep)
{
    // acceptAuth answers with the given token and returns the request line it read, which the
    // promise carries back to this thread.
    std::promise<std::string> authLine;
    ScriptedServer server(
        [&](ScriptedConnection &c) { authLine.set_value(test::acceptAuth(c, "abcdefghijklmnopqrstuvwxyz")); });
    Fixture f;
    const Result<QString> r = f.tcp.connect(paramsFor(server.port()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_TRUE(f.tcp.isConnected());
    // The request keys come out sorted, client_id repeats the database name, and the token is
    // empty before authentication.
    EXPECT_EQ(
        authLine.get_future().get(),
        R"({"command":"auth","data":{"ambiente_nfe":2,"client_id":"orvala_demo","database":"orvala_demo",)"
        R"("orvalafiscal_url":"http://fiscal:8080","password":"segredo","porta_db":5432,"servidor_db":"db.local",)"
        R"("username":"orvala"},"token":""})");
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The log shows the same request with password and token replaced by eight asterisks, and the
    // token in the answer is masked the same way.
    const QStringList expected{
        QStringLiteral("[INFO] connect_orvala: host=127.0.0.1 port=%1 database=orvala_demo username=orvala "
                       "servidor_db=db.local porta_db=5432 orvalafiscal_url=http://fiscal:8080 ambiente_nfe=2")
            .arg(server.port()),
        QStringLiteral("[INFO] TCP connect → ") + address,
        QStringLiteral(R"([SEND] AUTH → {"command":"auth","data":{"ambiente_nfe":2,"client_id":"orvala_demo",)"
                       R"("database":"orvala_demo","orvalafiscal_url":"http://fiscal:8080","password":"********",)"
                       R"("porta_db":5432,"servidor_db":"db.local","username":"orvala"},"token":"********"})"),
        QStringLiteral(R"([RECV] AUTH ← {"data":{"token":"********"},"message":"ok","status":"ok"})"),
        QStringLiteral("[INFO] connect_orvala: OK, token=********"),
    };
    EXPECT_EQ(entries(f.log), expected);
    // Checking a twelve-letter prefix of the token also catches a value that was only partly
    // masked.
    for (const QString &line : f.log.get_logs())
        EXPECT_FALSE(line.contains(QStringLiteral("abcdefghijkl"))) << "token leaked: " << line.toStdString();
}

TEST(TcpState, AuthenticationFailuresGiveTheirTexts)
{
    struct Case
    {
        const char *answer;
        const char *error;
    };
    // Each answer is written after the request is read, and then the server closes. A "success"
    // status with a token is accepted. An error status without a message falls back to a default
    // text. The answer with no status and a numeric message shows empty parentheses and the
    // default text. A missing or empty token, and a close with no non-blank line, each get their
    // own text.
    const Case cases[] = {
        {R"({"status":"success","data":{"token":"t1"}})"
         "\n",
         nullptr},
        {R"({"status":"erro"})"
         "\n",
         "Autenticação falhou (erro): Falha na autenticação com o banco"},
        {R"({"status":"erro","message":"Senha inválida"})"
         "\n",
         "Autenticação falhou (erro): Senha inválida"},
        {R"({"message":5})"
         "\n",
         "Autenticação falhou (): Falha na autenticação com o banco"},
        {R"({"status":"ok","data":{}})"
         "\n",
         "Servidor não retornou token de sessão"},
        {R"({"status":"ok","data":{"token":""}})"
         "\n",
         "Servidor não retornou token de sessão"},
        {"", "Servidor fechou conexão sem resposta"},
        {"\r\n", "Servidor fechou conexão sem resposta"},
    };
    for (const Case &c : cases) {
        ScriptedServer server([&](ScriptedConnection &conn) {
            std::string line;
            conn.readLine(line);
            conn.write(c.answer);
            conn.close();
        });
        Fixture f;
        const Result<QString> r = f.tcp.connect(paramsFor(server.port()));
        // A null error marks the one case that must succeed. Only the failing cases check the
        // text, the last log entry and that the session stays down.
        if (!c.error) {
            EXPECT_TRUE(r.ok) << c.answer;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.answer;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        EXPECT_EQ(entries(f.log).last(), u"[ERROR] " + QString::fromUtf8(c.error));
        EXPECT_FALSE(f.tcp.isConnected());
    }
}

TEST(TcpState, AuthAnswerThatIsNotJsonIsReported)
{
    ScriptedServer server([](ScriptedConnection &c) {
        std::string line;
        c.readLine(line);
        c.write("HTTP/1.1 400 Bad Request\n");
    });
    Fixture f;
    const Result<QString> r = f.tcp.connect(paramsFor(server.port()));
    ASSERT_FALSE(r.ok);
    // The line is not JSON, so the error starts with the parser's message and ends with the raw
    // answer after " — resposta: ", without its line feed.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("JSON inválido: "))) << r.error.toStdString();
    EXPECT_TRUE(r.error.endsWith(QStringLiteral(" — resposta: HTTP/1.1 400 Bad Request")));
}

TEST(TcpState, RefusedConnectionNamesTheAddressAndSystemError)
{
    quint16 port;
    {
        // The probe server is destroyed at the end of the block, so its port has no listener and
        // connecting to it is refused.
        ScriptedServer probe([](ScriptedConnection &) {});
        port = probe.port();
    }
    Fixture f;
    const Result<QString> r = f.tcp.connect(paramsFor(port));
    ASSERT_FALSE(r.ok);
    // The text names host and port and appends the system's message with its error number.
    EXPECT_EQ(r.error, QStringLiteral("Erro ao conectar em 127.0.0.1:%1: Connection refused (os error 111)").arg(port));
    EXPECT_EQ(entries(f.log).last(), u"[ERROR] " + r.error);
}

TEST(TcpState, SendsCommandsByteExactAndReturnsAnyJsonValue)
{
    std::promise<std::vector<std::string>> seen;
    // The server answers the four commands in order and records each request line for the checks
    // below.
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::vector<std::string> lines;
        std::string line;
        const char *answers[] = {
            "{\"status\":\"ok\",\"data\":{\"n\":1}}\r\n",
            "  {\"status\":\"ok\", \"message\":\" a  b \"}\n\n\r\n",
            "42\n",
            "{\"status\":\"ok\",\"data\":{\"token\":\"x\",\"lista\":[{\"senha\":\"y\"}]}}\n",
        };
        for (const char *answer : answers) {
            if (!c.readLine(line))
                break;
            lines.push_back(line);
            c.write(answer);
        }
        seen.set_value(lines);
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);

    // Keys of the data object are sorted at every depth, arrays keep their order, and non-ASCII
    // text goes out unescaped.
    Result<QJsonValue> r = f.tcp.send(QStringLiteral("T0K"), QStringLiteral("produto.listar"),
                                      QStringLiteral(R"({"z":{"b":1,"a":[{"d":2,"c":3}]},"busca":"café","limit":50})"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("n")).toInt(), 1);
    // An empty data string goes out as an empty object.
    r = f.tcp.send(QStringLiteral("T0K"), QStringLiteral("auth.ping"), QString());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("message")).toString(), QStringLiteral(" a  b "));
    // Data that is not JSON also goes out as an empty object. The answer 42 shows that any JSON
    // value is returned, not only objects.
    r = f.tcp.send(QStringLiteral("T0K"), QStringLiteral("x.numero"), QStringLiteral("{nao e json"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.value.isDouble());
    EXPECT_EQ(r.value.toInt(), 42);
    r = f.tcp.send(QStringLiteral("T0K"), QStringLiteral("x.segredo"),
                   QStringLiteral(R"({"cert_base64":"MIIB","senha":"abc"})"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const std::vector<std::string> lines = seen.get_future().get();
    ASSERT_EQ(lines.size(), 4u);
    // request_id is 16 lowercase hex digits, the thirteenth of which is 4.
    static const std::regex idForm("[0-9a-f]{12}4[0-9a-f]{3}");
    std::smatch m;
    const std::regex first(
        R"re(\{"command":"produto\.listar","data":\{"busca":"café","limit":50,"z":\{"a":\[\{"c":3,"d":2\}\],"b":1\}\},"request_id":"([0-9a-f]{16})","token":"T0K"\})re");
    ASSERT_TRUE(std::regex_match(lines[0], m, first)) << lines[0];
    EXPECT_TRUE(std::regex_match(m[1].str(), idForm));
    const std::regex empty(R"re(\{"command":"auth\.ping","data":\{\},"request_id":"[0-9a-f]{16}","token":"T0K"\})re");
    EXPECT_TRUE(std::regex_match(lines[1], empty)) << lines[1];
    const std::regex garbage(R"re(\{"command":"x\.numero","data":\{\},"request_id":"[0-9a-f]{16}","token":"T0K"\})re");
    EXPECT_TRUE(std::regex_match(lines[2], garbage)) << lines[2];

    // Both directions are logged with every secret masked, the wire unchanged.
    EXPECT_NE(lines[3].find(R"("cert_base64":"MIIB","senha":"abc")"), std::string::npos);
    const QStringList log = entries(f.log);
    // The last two entries are the SEND and RECV of x.segredo. The SEND entry carries the request
    // id in brackets after the command name. The mid call below takes it from after the second
    // '[', so the expected text matches whatever id was drawn.
    const QString sendEntry = log.at(log.size() - 2);
    const QString recvEntry = log.last();
    EXPECT_TRUE(sendEntry.startsWith(QStringLiteral("[SEND] CMD x.segredo [")));
    EXPECT_TRUE(sendEntry.endsWith(QStringLiteral(R"(] → {"command":"x.segredo","data":{"cert_base64":"********",)"
                                                  R"("senha":"********"},"request_id":")")
                                   + sendEntry.mid(sendEntry.indexOf(u'[', 7) + 1, 16)
                                   + QStringLiteral(R"(","token":"********"})")))
        << sendEntry.toStdString();
    EXPECT_EQ(
        recvEntry,
        QStringLiteral(
            R"([RECV] CMD x.segredo ← {"data":{"lista":[{"senha":"********"}],"token":"********"},"status":"ok"})"));
    // The answer with leading spaces is logged as received, spaces kept. The blank lines written
    // after it do not disturb the next exchange.
    EXPECT_TRUE(log.contains(QStringLiteral(R"([RECV] CMD auth.ping ←   {"status":"ok", "message":" a  b "})")));
}

TEST(TcpState, ServerClosingAfterARequestGivesEmptyAnswerAndEndsTheSession)
{
    // The server reads the request and closes without answering.
    ScriptedServer server([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        c.readLine(line);
        c.close();
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("auth.ping"), QStringLiteral("{}"));
    EXPECT_EQ(r.error, QStringLiteral("Resposta vazia para 'auth.ping'"));
    EXPECT_EQ(r.kind, FailureKind::ConnectionLost);
    EXPECT_EQ(r.progress, Progress::PeerClosed);
    // The empty answer is still logged as a RECV entry with no text, just before the error.
    EXPECT_EQ(entries(f.log).mid(entries(f.log).size() - 2),
              (QStringList{QStringLiteral("[RECV] CMD auth.ping ← "),
                           QStringLiteral("[ERROR] Resposta vazia para 'auth.ping'")}));
    // The dead socket is not kept: the next command is known not to be sent.
    EXPECT_FALSE(f.tcp.isConnected());
    const Result<QJsonValue> next = f.tcp.send(QStringLiteral("t"), QStringLiteral("auth.ping"), QStringLiteral("{}"));
    EXPECT_EQ(next.error, QStringLiteral("Não conectado ao servidor"));
    EXPECT_EQ(next.progress, Progress::NotSent);
}

TEST(TcpState, FailuresCarryTheirKindAndHowFarTheExchangeGot)
{
    // Each case runs against its own server and session with short timeouts. It checks the error
    // text, the kind, the progress and whether the session is kept.
    struct Case
    {
        const char *name;
        std::function<void(ScriptedConnection &)> answer; // after the request line was read
        const char *error;                                // exact, or the start when it ends in "*"
        FailureKind kind;
        Progress progress;
        bool staysConnected;
    };
    using namespace std::chrono_literals;
    // Garbage or a blank line is a whole line, so the stream stays in step and the session is
    // kept. A half line followed by a close or by silence leaves the stream mid-answer, so the
    // session is dropped. Progress is Sent when nothing of the answer arrived, and AnswerStarted
    // once any byte did.
    const std::vector<Case> cases = {
        {"garbage line", [](ScriptedConnection &c) { c.write("<<lixo>>\n"); }, "JSON inválido para 'a.b': *",
         FailureKind::Protocol, Progress::AnswerStarted, true},
        {"blank line", [](ScriptedConnection &c) { c.write("\n"); }, "Resposta vazia para 'a.b'", FailureKind::Protocol,
         Progress::AnswerStarted, true},
        {"half line then close",
         [](ScriptedConnection &c) {
             c.write("{\"status\":\"o");
             c.close();
         },
         "JSON inválido para 'a.b': *", FailureKind::ConnectionLost, Progress::AnswerStarted, false},
        {"silence", [](ScriptedConnection &) { std::this_thread::sleep_for(400ms); },
         "Erro ao ler resposta de 'a.b': Connection timed out (os error 110)", FailureKind::Timeout, Progress::Sent,
         false},
        {"half line then silence",
         [](ScriptedConnection &c) {
             c.write("{\"status\":\"ok\",\"data\":[1,2,");
             std::this_thread::sleep_for(400ms);
         },
         "Erro ao ler resposta de 'a.b': Connection timed out (os error 110)", FailureKind::Timeout,
         Progress::AnswerStarted, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](ScriptedConnection &conn) {
            test::acceptAuth(conn);
            std::string line;
            if (conn.readLine(line))
                c.answer(conn);
            // After its answer the server keeps reading until readLine fails, so in cases without
            // close it never ends the connection first.
            while (conn.readLine(line)) {
            }
        });
        Fixture f;
        f.tcp.setTimeouts(150, 150);
        ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
        const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.b"), QStringLiteral("{}"));
        ASSERT_FALSE(r.ok);
        const QString expected = QString::fromUtf8(c.error);
        if (expected.endsWith(u'*'))
            EXPECT_TRUE(r.error.startsWith(expected.chopped(1))) << r.error.toStdString();
        else
            EXPECT_EQ(r.error, expected);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.progress, c.progress);
        EXPECT_EQ(f.tcp.isConnected(), c.staysConnected);
    }
}

TEST(TcpState, ServerThatClosedWhileIdleIsFoundBeforeTheRequestIsWritten)
{
    std::promise<void> closed;
    std::atomic<int> requests{0};
    // The server closes right after authenticating, while the client is idle.
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        c.close();
        closed.set_value();
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    closed.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the close reaches the client
    // send finds the closed socket before writing. Nothing is sent, no SEND entry is logged, and
    // the progress is NotSent.
    const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("caixa.abrir"), QStringLiteral("{}"));
    EXPECT_EQ(r.error, QStringLiteral("Conexão encerrada pelo servidor antes do envio de 'caixa.abrir'"));
    EXPECT_EQ(r.kind, FailureKind::ConnectionLost);
    EXPECT_EQ(r.progress, Progress::NotSent);
    EXPECT_FALSE(f.tcp.isConnected());
    for (const QString &line : entries(f.log))
        EXPECT_FALSE(line.startsWith(QStringLiteral("[SEND] CMD caixa.abrir"))) << line.toStdString();
}

TEST(TcpState, ConnectFailuresCarryTheirKind)
{
    // The same session first meets an auth refusal, which is a ServerRefusal rather than a socket
    // error. It then meets a port with no listener, which is Refused.
    Fixture f;
    ScriptedServer refusing([](ScriptedConnection &c) {
        std::string line;
        c.readLine(line);
        c.write(R"({"status":"erro","message":"Senha inválida"})"
                "\n");
    });
    Result<QString> r = f.tcp.connect(paramsFor(refusing.port()));
    EXPECT_EQ(r.kind, FailureKind::ServerRefusal);

    quint16 closedPort = 0;
    {
        ScriptedServer gone([](ScriptedConnection &) {});
        closedPort = gone.port();
    }
    r = f.tcp.connect(paramsFor(closedPort));
    EXPECT_EQ(r.kind, FailureKind::Refused);
    EXPECT_TRUE(r.error.contains(QStringLiteral("(os error 111)"))) << r.error.toStdString();
}

// The system words its errors in its own language: under pt_BR the texts are
// Portuguese and name no English keyword, and their kind is the same.
TEST(TcpState, KindsDoNotDependOnTheSystemLanguage)
{
    // The string setlocale returns may be overwritten by later calls, so it is copied before the
    // locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) {
        // With ORVALA_REQUIRE_PT_BR set to 1, a missing locale fails the test instead of skipping
        // it.
        if (qEnvironmentVariableIntValue("ORVALA_REQUIRE_PT_BR") == 1)
            FAIL() << "the pt_BR.UTF-8 locale is missing (scripts/deps.sh installs it)";
        GTEST_SKIP() << "pt_BR.UTF-8 locale not installed";
    }
    // Restores the old locale in its destructor, so later tests run under it even if an assertion
    // below returns early.
    struct Restore
    {
        std::string locale;
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{previous};

    ScriptedServer silent([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line)) {
        }
    });
    Fixture f;
    f.tcp.setTimeouts(100, 100);
    ASSERT_TRUE(f.tcp.connect(paramsFor(silent.port())).ok);
    const Result<QJsonValue> timedOut = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.b"), QStringLiteral("{}"));
    // The timeout text comes out in Portuguese, yet its kind is still Timeout. The refused text
    // below likewise keeps its error number and its kind.
    EXPECT_EQ(timedOut.error,
              QStringLiteral("Erro ao ler resposta de 'a.b': Tempo esgotado para conexão (os error 110)"));
    EXPECT_EQ(timedOut.kind, FailureKind::Timeout);

    quint16 closedPort = 0;
    {
        ScriptedServer gone([](ScriptedConnection &) {});
        closedPort = gone.port();
    }
    const Result<QString> refused = f.tcp.connect(paramsFor(closedPort));
    EXPECT_TRUE(refused.error.endsWith(QStringLiteral("Conexão recusada (os error 111)")))
        << refused.error.toStdString();
    EXPECT_EQ(refused.kind, FailureKind::Refused);
}

TEST(TcpState, LargeAnswerIsLoggedAsItsFirst64KiBAndItsSize)
{
    // 16 MiB of payload, far above kMaxTextBytes.
    const std::string payload(16 * 1024 * 1024, 'x');
    const std::string answer = "{\"data\":\"" + payload + "\",\"status\":\"ok\"}";
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        c.readLine(line);
        c.write(answer + "\n");
        c.readLine(line);
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.grande"), QStringLiteral("{}"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("data")).toString().size(), 16 * 1024 * 1024);
    const QString recv = entries(f.log).filter(QStringLiteral("[RECV] CMD a.grande")).value(0);
    // The entry keeps the first kMaxTextBytes bytes of the answer and reports its full size, which
    // leaves out the line feed the server adds.
    const QString expected = QStringLiteral("[RECV] CMD a.grande ← ")
                             + QString::fromStdString(answer.substr(0, LogState::kMaxTextBytes))
                             + QStringLiteral("… (%1 bytes)").arg(answer.size());
    // Comparing sizes first, then with EXPECT_TRUE, keeps a failure from printing two strings of
    // 64 KiB each.
    EXPECT_EQ(recv.size(), expected.size());
    EXPECT_TRUE(recv == expected);
}

// A long answer is scanned for secret keys only as far as the log keeps it:
// a secret there is masked, one past the cut never reaches the log at all.
TEST(TcpState, SecretsOfALargeAnswerAreMaskedWhereTheLogKeepsThem)
{
    const std::string filler(200 * 1024, 'x');
    const std::vector<std::string> answers{
        R"({"data":{"a":{"senha":"s3gr3d0"},"b":")" + filler + R"("},"status":"ok"})",
        R"({"data":{"a":")" + filler + R"(","b":{"token":"s3gr3d0"}},"status":"ok"})",
        R"({"data":{"a":{"pass\u0077ord":"s3gr3d0"},"b":")" + filler + R"("},"status":"ok"})",
    };
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        for (const std::string &answer : answers) {
            if (!c.readLine(line))
                return;
            c.write(answer + "\n");
        }
        c.readLine(line);
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.grande"), QStringLiteral("{}"));
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.value.toObject().value(QStringLiteral("data")).toObject().contains(QStringLiteral("b")));
    }
    const QStringList recv = entries(f.log).filter(QStringLiteral("[RECV] CMD a.grande"));
    ASSERT_EQ(recv.size(), 3);
    // No secret appears: the first and third are masked, and the second lies past the cut, so it
    // is never logged. The 200 extra characters allow for the level, command name and size suffix.
    for (const QString &line : recv) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3gr3d0")));
        EXPECT_TRUE(line.endsWith(QStringLiteral(" bytes)")));
        EXPECT_LE(line.size(), LogState::kMaxTextBytes + 200);
    }
    EXPECT_TRUE(recv.at(0).contains(QStringLiteral(R"({"senha":"********"})")));
    // The escaped key is logged in its decoded form and masked.
    EXPECT_TRUE(recv.at(2).contains(QStringLiteral(R"({"password":"********"})")));
}

TEST(TcpState, LateAnswerAfterTimeoutIsNeverTakenForAnotherCommand)
{
    // The server answers the first command only after the client gave up on
    // it; every later answer names its own command.
    std::atomic<bool> first{true};
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line)) {
            // The request line starts with {"command":" (12 characters), so this takes the command
            // name up to its closing quote.
            const std::string command = line.substr(12, line.find('"', 12) - 12);
            // The flag is shared across connections, so only the very first request is held 600
            // ms, past the 200 ms timeouts.
            if (first.exchange(false))
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
            c.write("{\"status\":\"ok\",\"data\":{\"cmd\":\"" + command + "\"}}\n");
        }
    });
    Fixture f;
    f.tcp.setTimeouts(200, 200);
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("lento.um"), QStringLiteral("{}"));
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Erro ao ler resposta de 'lento.um': Connection timed out (os error 110)"));
    EXPECT_EQ(entries(f.log).last(), u"[ERROR] " + r.error);
    // A timed-out session is dropped, so its late answer cannot be read as the reply to a later
    // command on the same socket.
    EXPECT_FALSE(f.tcp.isConnected());
    r = f.tcp.send(QStringLiteral("t"), QStringLiteral("rapido.dois"), QStringLiteral("{}"));
    EXPECT_EQ(r.error, QStringLiteral("Não conectado ao servidor"));

    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // the late answer has been written by now
    // The reconnect opens a fresh connection, and each of its answers names the command it replies
    // to.
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    for (const char *command : {"rapido.tres", "rapido.quatro"}) {
        r = f.tcp.send(QStringLiteral("t"), QString::fromLatin1(command), QStringLiteral("{}"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("cmd")).toString(),
                  QString::fromLatin1(command));
    }
}

TEST(TcpState, BadAnswersGiveErrorTextsAndKeepTheStreamInStep)
{
    ScriptedServer server([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        c.readLine(line);
        c.write("{\"status\":\"ok\",\"m\":\"\xc3\x28\"}\n"); // invalid UTF-8
        c.readLine(line);
        c.write("{\"status\":\n");
        c.readLine(line);
        c.write("{\"status\":\"ok\",\"n\":3}\n");
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    // The invalid bytes fail the read with a UTF-8 error, and the line is still consumed: the next
    // exchanges get their own answers.
    Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.um"), QStringLiteral("{}"));
    EXPECT_EQ(r.error, QStringLiteral("Erro ao ler resposta de 'a.um': stream did not contain valid UTF-8"));
    r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.dois"), QStringLiteral("{}"));
    // The error for the truncated JSON ends with the raw line after " — conteúdo: ".
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("JSON inválido para 'a.dois': "))) << r.error.toStdString();
    EXPECT_TRUE(r.error.endsWith(QStringLiteral(R"( — conteúdo: {"status":)")));
    // The third answer parsing cleanly shows the stream stayed in step after both bad lines.
    r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.tres"), QStringLiteral("{}"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("n")).toInt(), 3);
}

TEST(TcpState, ReadsAnswersOfAnyLengthWholeAndKeepsBufferedBytes)
{
    // One answer line of just over 3 MiB, followed in the same write by a short second answer.
    const std::string big = "{\"status\":\"ok\",\"data\":\"" + std::string(3 * 1024 * 1024 + 17, 'x') + "\"}\n";
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        c.readLine(line);
        // Two answers in one write: the second must wait in the buffer.
        c.write(big + "{\"status\":\"ok\",\"n\":2}\n");
        c.readLine(line);
    });
    Fixture f;
    ASSERT_TRUE(f.tcp.connect(paramsFor(server.port())).ok);
    Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.grande"), QStringLiteral("{}"));
    // left(200) keeps the failure message short if the error quotes the huge content.
    ASSERT_TRUE(r.ok) << r.error.left(200).toStdString();
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("data")).toString().size(), 3 * 1024 * 1024 + 17);
    // The second answer arrived in the same write as the first and is served from bytes already
    // read.
    r = f.tcp.send(QStringLiteral("t"), QStringLiteral("a.pequeno"), QStringLiteral("{}"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.value.toObject().value(QStringLiteral("n")).toInt(), 2);
}

TEST(TcpState, SendWhileConnectingFindsTheSessionDisconnected)
{
    std::promise<void> authSeen;
    std::promise<void> release;
    auto releaseFuture = release.get_future();
    ScriptedServer server([&](ScriptedConnection &c) {
        std::string line;
        c.readLine(line);
        authSeen.set_value();
        releaseFuture.wait();
        c.write("{\"status\":\"ok\",\"data\":{\"token\":\"t\"}}\n");
    });
    Fixture f;
    // connect runs on another thread and blocks until the server, released below, answers the
    // auth.
    auto connecting = std::async(std::launch::async, [&] { return f.tcp.connect(paramsFor(server.port())); });
    authSeen.get_future().wait();
    // While auth is still pending the session is not connected, so send returns the not-connected
    // error before the answer is released.
    const Result<QJsonValue> r = f.tcp.send(QStringLiteral("t"), QStringLiteral("auth.ping"), QStringLiteral("{}"));
    EXPECT_EQ(r.error, QStringLiteral("Não conectado ao servidor"));
    release.set_value();
    EXPECT_TRUE(connecting.get().ok);
}

TEST(TcpState, DisconnectWhileDisconnectedOnlyLogs)
{
    Fixture f;
    // disconnect on a session that never connected only adds its INFO entry, and the failed send
    // after it adds no entry at all.
    f.tcp.disconnect();
    EXPECT_EQ(entries(f.log), QStringList{QStringLiteral("[INFO] disconnect_server")});
    EXPECT_EQ(f.tcp.send(QStringLiteral("t"), QStringLiteral("a.b"), QStringLiteral("{}")).error,
              QStringLiteral("Não conectado ao servidor"));
    EXPECT_EQ(entries(f.log).size(), 1);
}
