/*
 * Runs the built command-line client as a separate process against a ScriptedServer. It checks the
 * client's standard output, standard error and exit status, and the lines the server received.
 * runCli sets or removes the password variable, writes any standard input, and collects the
 * results. connection builds the host, port, database and user options in a fixed order that some
 * tests edit by index. Tests cover one-shot commands, a password read from standard input, usage
 * and connection errors, and line-by-line session mode.
 */
#include "tests/core/scriptedserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using orvala::test::ScriptedConnection;
using orvala::test::ScriptedServer;

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList &args, const QByteArray &stdinText = {}, const QString &password = QStringLiteral("pw"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A null password removes the variable entirely, which the standard-input test needs; an empty
    // but non-null password would still set it.
    if (password.isNull())
        env.remove(QStringLiteral("ORVALA_DB_PASSWORD"));
    else
        env.insert(QStringLiteral("ORVALA_DB_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVALA_CLI_PATH), args);
    EXPECT_TRUE(p.waitForStarted());
    if (!stdinText.isEmpty())
        p.write(stdinText);
    // Closing stdin lets the client see end of input while it reads a password or session lines,
    // instead of blocking until the 30-second wait runs out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList connection(quint16 port)
{
    // Elements 0 and 1 are --host and its value, and element 3 is the port; the usage test removes
    // the first pair and overwrites the port.
    return {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),  QStringLiteral("--port"),
            QString::number(port),    QStringLiteral("--database"), QStringLiteral("orvala_demo"),
            QStringLiteral("--user"), QStringLiteral("orvala")};
}

// Answers "ok" with the request's data echoed, except for commands named
// "quebrado.*", which get a line that is not JSON.
void echoServer(ScriptedConnection &c, std::promise<std::string> *auth = nullptr)
{
    const std::string authLine = orvala::test::acceptAuth(c);
    if (auth)
        auth->set_value(authLine);
    std::string line;
    while (c.readLine(line)) {
        // Commands named quebrado.* get a reply that is not JSON, so tests can see how the client
        // reports a broken answer.
        if (line.find("\"quebrado.") != std::string::npos) {
            c.write("isto nao e json\n");
            continue;
        }
        // Seven is the length of "data":, so start points at the value, and the echo relies on
        // request_id following data in the request line.
        const auto start = line.find("\"data\":") + 7;
        const auto end = line.find(",\"request_id\"");
        c.write("{\"status\":\"ok\",\"data\":" + line.substr(start, end - start) + "}\n");
    }
}

} // namespace

TEST(OrvalaCli, SendsEachCommandOnOneSessionAndPrintsCompactLines)
{
    std::promise<std::string> auth;
    ScriptedServer server([&](ScriptedConnection &c) { echoServer(c, &auth); });
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("cli.log"));
    const CliRun r =
        runCli(connection(server.port())
               + QStringList{QStringLiteral("--log"), logFile, QStringLiteral("auth.ping"), QStringLiteral("{}"),
                             QStringLiteral("produto.listar"), QStringLiteral(R"({"z":1, "a":{"c":2,"b":3}})"),
                             QStringLiteral("x.y"), QStringLiteral("nao json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Keys come out sorted and without spaces, and x.y, given "nao json", is answered with empty
    // data.
    EXPECT_EQ(r.out, QStringLiteral("{\"data\":{},\"status\":\"ok\"}\n"
                                    "{\"data\":{\"a\":{\"b\":3,\"c\":2},\"z\":1},\"status\":\"ok\"}\n"
                                    "{\"data\":{},\"status\":\"ok\"}\n"));
    // All three commands share one connection.
    EXPECT_EQ(server.connectionCount(), 1);
    const std::string authLine = auth.get_future().get();
    EXPECT_NE(authLine.find("\"password\":\"pw\""), std::string::npos);
    EXPECT_NE(authLine.find("\"servidor_db\":\"127.0.0.1\""), std::string::npos); // defaults to --host
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logText.contains(QStringLiteral("[SEND] CMD produto.listar [")));
    // The log records the command, but the password never appears in it.
    EXPECT_FALSE(logText.contains(QStringLiteral("\"pw\"")));
}

TEST(OrvalaCli, PasswordFromStandardInputAndFailedCommandsDoNotStopTheRest)
{
    std::promise<std::string> auth;
    ScriptedServer server([&](ScriptedConnection &c) { echoServer(c, &auth); });
    const CliRun r = runCli(connection(server.port())
                                + QStringList{QStringLiteral("--password-stdin"), QStringLiteral("quebrado.um"),
                                              QStringLiteral("{}"), QStringLiteral("auth.ping"), QStringLiteral("{}")},
                            "s3nha da entrada\n", QString());
    // The broken answer sets exit status 1, yet auth.ping after it still runs and its answer is
    // printed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QStringLiteral("{\"data\":{},\"status\":\"ok\"}\n"));
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("JSON inválido para 'quebrado.um': "))) << r.err.toStdString();
    // The password is the standard-input line without its trailing line feed.
    EXPECT_NE(auth.get_future().get().find("\"password\":\"s3nha da entrada\""), std::string::npos);
}

TEST(OrvalaCli, BadUsageAndConnectionFailuresHaveTheirExitStatus)
{
    // The probe server is destroyed at once, which leaves a port with nothing listening on it.
    quint16 closedPort;
    {
        ScriptedServer probe([](ScriptedConnection &) {});
        closedPort = probe.port();
    }
    const QStringList ping{QStringLiteral("auth.ping"), QStringLiteral("{}")};
    struct Case
    {
        QStringList args;
        int exitCode;
    };
    QStringList noHost = connection(closedPort);
    noHost.remove(0, 2);
    QStringList badPort = connection(closedPort);
    badPort[3] = QStringLiteral("70000");
    // Exit status 2 marks usage errors found before any connection, and 1 marks a refused
    // connection. In every case standard output stays empty and standard error does not.
    const Case cases[] = {
        {connection(closedPort), 2},                                            // no command
        {connection(closedPort) + QStringList{QStringLiteral("auth.ping")}, 2}, // odd pair
        {noHost + ping, 2},
        {badPort + ping, 2},
        {connection(closedPort) + QStringList{QStringLiteral("--bogus")} + ping, 2},
        {connection(closedPort) + ping, 1}, // refused
    };
    for (const Case &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
    const CliRun refused = runCli(connection(closedPort) + ping);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Erro ao conectar em 127.0.0.1:%1: ").arg(closedPort)));
}

// --session: one command per input line, numbered from 1 (blank lines do not
// count), each answer or error as one JSON line; the exit status tells
// whether every command was answered.
TEST(OrvalaCli, SessionModeNumbersTheLinesAndReportsEachOutcome)
{
    ScriptedServer server([](ScriptedConnection &c) { echoServer(c); });
    // Numbering gives auth.ping 1 and skips the blank line, so produto.listar is 2, semponto 3,
    // "x.y [1]" 4, "x.y {nao" 5 and quebrado.um 6. A command with no parameters is still sent and
    // answered.
    const CliRun r = runCli(connection(server.port()) + QStringList{QStringLiteral("--session")},
                            "auth.ping\n\nproduto.listar {\"b\":1}\nsemponto {}\nx.y [1]\nx.y {nao\nquebrado.um\n");
    // The exit status is 1 because four of the six commands failed.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    std::sort(lines.begin(), lines.end()); // answers are printed as they come
    const QStringList expected{
        QStringLiteral(
            R"x({"erro":"Comando inválido: 'semponto' (use modulo.acao PARAMETROS-JSON)","linha":3,"ok":false})x"),
        QStringLiteral(R"({"erro":"Parâmetros devem ser um objeto JSON","linha":4,"ok":false})"),
        QStringLiteral(R"({"linha":1,"ok":true,"resposta":{"data":{},"status":"ok"}})"),
        QStringLiteral(R"({"linha":2,"ok":true,"resposta":{"data":{"b":1},"status":"ok"}})"),
    };
    // After sorting, error lines come first in order of their text, and the two successful lines
    // come last in order of linha. The malformed-JSON error sorts third because "não" comes after
    // "devem".
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines.mid(0, 2), expected.mid(0, 2));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral(R"({"erro":"Parâmetros não são JSON válido: )")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(R"(","linha":5,"ok":false})")));
    // An answer that is no JSON, to a command the catalogue does not mark as
    // a read: it may have run, and the operator is told to check.
    EXPECT_EQ(lines[3],
              QStringLiteral(R"({"erro":"Sem resposta do servidor; confira se a operação foi concluída antes )"
                             R"(de repetir.","linha":6,"ok":false})"));
    EXPECT_EQ(lines.mid(4), expected.mid(2));

    const CliRun allGood =
        runCli(connection(server.port())
                   + QStringList{QStringLiteral("--session"), QStringLiteral("--parallel"), QStringLiteral("3")},
               "auth.ping\nauth.ping {}\nauth.ping\n");
    // With --parallel 3 every command succeeds, so the exit status is 0.
    EXPECT_EQ(allGood.exitCode, 0) << allGood.err.toStdString();
    EXPECT_EQ(allGood.out.count(QStringLiteral("\"ok\":true")), 3);

    const CliRun mixed =
        runCli(connection(server.port())
               + QStringList{QStringLiteral("--session"), QStringLiteral("auth.ping"), QStringLiteral("{}")});
    // --session combined with commands on the command line is a usage error.
    EXPECT_EQ(mixed.exitCode, 2);
}
