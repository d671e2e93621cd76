// The fault matrix: the desktop client's session stack, driven through
// `orvala-cli --session`, against the demo server's fault mode and real
// outages (the server killed, restarted, silent, closing, answering garbage
// or 16 MiB), in the C and the pt_BR locales. The system's own error texts
// follow the locale; the outcome must not. Each case ends in one row: the
// session recovered (and how many commands got through), or the exact
// Portuguese text the operator is shown; nothing the server may have run is
// sent twice.
//
// Timers are shortened through the tool's test flags: waits of tens of
// milliseconds between reconnection attempts, a receive timeout of 2.5 s for
// the cases where the server stays silent past it.

#include "tests/e2e/demoserverprocess.h"
#include "tests/e2e/sessioncli.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>

using namespace orvala;
using orvala::test::DemoServerProcess;
using orvala::test::SessionCli;

namespace {

// This is the operator text expected when a write's outcome is unknown: the server stayed silent
// past the timeout, or it closed after the request.
const QString kNoAnswer =
    QStringLiteral("Sem resposta do servidor; confira se a operação foi concluída antes de repetir.");
// These flags are passed to the tool so that reconnection attempts follow each other after tens of
// milliseconds instead of real delays.
const QStringList kQuickChain{QStringLiteral("--reconnect-waits-ms"), QStringLiteral("50,50,50,50"),
                              QStringLiteral("--slow-retry-ms"), QStringLiteral("150")};

// Only the parameter "pt_BR" selects pt_BR.UTF-8; any other parameter, "C" included, runs the tool
// in the C locale.
QString localeName(const char *param)
{
    return QString::fromLatin1(param) == u"pt_BR" ? QStringLiteral("pt_BR.UTF-8") : QStringLiteral("C");
}

// The rule gets "tipo", "comando" and a "vezes" of 1 on top of the caller's extra fields (such as
// "ms" or "bytes"). Any same-named extra field is overwritten.
QJsonObject rule(const char *tipo, const char *comando, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("tipo"), QString::fromLatin1(tipo));
    extra.insert(QStringLiteral("comando"), QString::fromLatin1(comando));
    extra.insert(QStringLiteral("vezes"), 1);
    return extra;
}

QJsonObject newRegister(const QString &nome)
{
    return QJsonObject{{QStringLiteral("nome"), nome},
                       {QStringLiteral("hrsabtr"), QStringLiteral("08:00")},
                       {QStringLiteral("hrsfecha"), QStringLiteral("18:00")}};
}

// This is true only when the tool's "ok" flag is set and the server's own "status" inside
// "resposta" is "ok". The empty object that answer() returns on timeout counts as not answered.
bool answered(const QJsonObject &line)
{
    return line.value(QStringLiteral("ok")).toBool()
           && line.value(QStringLiteral("resposta")).toObject().value(QStringLiteral("status")) == QStringLiteral("ok");
}

// This returns an empty string for a line without "erro", including the empty object of a
// timed-out answer.
QString errorOf(const QJsonObject &line)
{
    return line.value(QStringLiteral("erro")).toString();
}

// Each case runs once per locale parameter. Rows from every case are collected in s_rows and
// printed as a table when the suite ends.
class FaultMatrix : public ::testing::TestWithParam<const char *>
{
public:
    // The seeding server runs without arguments and is stopped before the copy, so its database
    // file is closed when it is copied. If seeding fails, the suite setup stops there and no seed
    // file exists.
    static void SetUpTestSuite()
    {
        // The demo data is seeded once; every case starts from a copy.
        s_seedDir = new QTemporaryDir;
        DemoServerProcess seeding;
        QString error;
        ASSERT_TRUE(seeding.start({}, &error)) << qPrintable(error);
        seeding.stop();
        ASSERT_TRUE(QFile::copy(seeding.dataFile(), seedFile()));
    }
    // std::map orders the rows by case name and then by locale. Only cases that reached record()
    // appear. Deleting the temporary folder removes the seed copy.
    static void TearDownTestSuite()
    {
        std::printf("\nFault matrix (case | locale | outcome):\n");
        for (const auto &[key, outcome] : s_rows)
            std::printf("  %s | %s | %s\n", qPrintable(key.first), qPrintable(key.second), qPrintable(outcome));
        delete s_seedDir;
        s_seedDir = nullptr;
    }

protected:
    void SetUp() override
    {
        m_locale = localeName(GetParam());
        // The pt_BR locale is probed by setting it in this process. When it is missing, the case
        // fails if ORVALA_REQUIRE_PT_BR is 1 and is skipped otherwise; FAIL() returns, so the skip
        // is then never reached.
        if (m_locale != u"C" && !std::setlocale(LC_ALL, "pt_BR.UTF-8")) {
            if (qEnvironmentVariableIntValue("ORVALA_REQUIRE_PT_BR") == 1)
                FAIL() << "the pt_BR.UTF-8 locale is missing (scripts/deps.sh installs it)";
            GTEST_SKIP() << "pt_BR.UTF-8 locale not installed";
        }
        // The test process goes back to the C locale; only the child tool gets pt_BR, through its
        // environment.
        std::setlocale(LC_ALL, "C");
        // Copying the seed into the server's own temporary data file means start() finds an
        // existing file and does no seeding. Every case begins from the same fresh data.
        ASSERT_TRUE(QFile::copy(seedFile(), m_server.dataFile()));
        startServer();
    }

    // m_port is 0 on the first start, so the server picks a free port. Later starts ask for that
    // same port, so the running tool, which was given m_port, can reconnect to the address it
    // knows. "--fault" is always passed so that fault.set works.
    void startServer(const QStringList &extra = {})
    {
        QString error;
        ASSERT_TRUE(m_server.start(QStringList{QStringLiteral("--fault")} + extra, &error, 60000, m_port))
            << qPrintable(error);
        m_port = m_server.port();
    }

    // Starts the tool and logs in as admin of company 1.
    void logIn(const QStringList &args = {})
    {
        ASSERT_TRUE(m_cli.start(m_port, m_locale, args));
        const int login =
            m_cli.send(QStringLiteral("auth.login"), QJsonObject{{QStringLiteral("login"), QStringLiteral("admin")},
                                                                 {QStringLiteral("senha"), QStringLiteral("admin")},
                                                                 {QStringLiteral("empresa_cod"), 1}});
        // The login answer waits for up to 30 s by default. On failure, the tool's error output is
        // printed so that the connection log explains why.
        ASSERT_TRUE(answered(m_cli.answer(login))) << qPrintable(m_cli.errorOutput());
    }

    void setFault(const QJsonObject &r)
    {
        // The rule goes out as a one-element "regras" array through the tool's own session, on the
        // same connection the fault will hit.
        const int n = m_cli.send(QStringLiteral("fault.set"), QJsonObject{{QStringLiteral("regras"), QJsonArray{r}}});
        ASSERT_TRUE(answered(m_cli.answer(n))) << qPrintable(m_cli.errorOutput());
    }

    // A read that needs the logged-in session: its answer proves the session.
    bool sessionWorks()
    {
        // Checking "empresa_cod" against 1 shows that the session, and not just the connection, is
        // back with the company chosen at login.
        const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
        return answered(line)
               && line.value(QStringLiteral("resposta"))
                          .toObject()
                          .value(QStringLiteral("data"))
                          .toObject()
                          .value(QStringLiteral("empresa_cod"))
                          .toInt()
                      == 1;
    }

    int registersNamed(const QString &nome)
    {
        // This lists up to 500 registers and counts exact name matches. It returns 0 when no
        // answer came, which a write-once check would misread as "not run".
        const QJsonObject line =
            m_cli.answer(m_cli.send(QStringLiteral("caixa.listar"), QJsonObject{{QStringLiteral("limite"), 500}}));
        int n = 0;
        const QJsonArray items = line.value(QStringLiteral("resposta"))
                                     .toObject()
                                     .value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("items"))
                                     .toArray();
        for (const QJsonValue &item : items)
            n += item.toObject().value(QStringLiteral("nome")).toString() == nome ? 1 : 0;
        return n;
    }

    void restartServer(const QStringList &extra = {})
    {
        // SIGKILL leaves the data file in place, and startServer() reuses m_port, so the server
        // comes back on the same port with the same data.
        m_server.kill();
        startServer(extra);
    }

    void record(const QString &outcome)
    {
        // Parameterized test names end in "/C" or "/pt_BR". Keeping the part before '/' gives one
        // row key per case, with the locale taken from GetParam().
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).section(u'/', 0, 0);
        s_rows[{name, QString::fromLatin1(GetParam())}] = outcome;
    }

    // Under pt_BR the system's text in the client log is Portuguese: the
    // locale reached the tool.
    void expectSystemLanguage(const QString &english, const QString &portuguese)
    {
        // Only the error output collected so far is searched, so callers run this after a wait
        // that has already read the relevant lines.
        EXPECT_TRUE(m_cli.errorOutput().contains(m_locale == u"C" ? english : portuguese))
            << qPrintable(m_cli.errorOutput());
    }

    static QString seedFile() { return QDir(s_seedDir->path()).filePath(QStringLiteral("seed.sqlite")); }

    static QTemporaryDir *s_seedDir;
    static std::map<std::pair<QString, QString>, QString> s_rows;

    QString m_locale;
    DemoServerProcess m_server;
    quint16 m_port = 0;
    SessionCli m_cli;
};

// Out-of-class definitions for the static members shared by every case of the suite.
QTemporaryDir *FaultMatrix::s_seedDir = nullptr;
std::map<std::pair<QString, QString>, QString> FaultMatrix::s_rows;

} // namespace

TEST_P(FaultMatrix, ServerKilledMidSession)
{
    logIn(kQuickChain);
    m_server.kill();
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    // With the server dead, the command fails before it is sent, and the error text names the
    // command.
    EXPECT_EQ(errorOf(line), QStringLiteral("Conexão encerrada pelo servidor antes do envio de 'parametros.obter'"));
    EXPECT_TRUE(m_cli.waitForError(QStringLiteral("orvala-cli: conexão com o servidor perdida; aguardando reconexão")));
    // The refused reconnection shows the operating system's error text, whose language follows the
    // tool's locale.
    expectSystemLanguage(QStringLiteral("Connection refused (os error 111)"),
                         QStringLiteral("Conexão recusada (os error 111)"));
    record(errorOf(line));
}

TEST_P(FaultMatrix, ServerRestarted)
{
    logIn(kQuickChain);
    restartServer();
    EXPECT_TRUE(sessionWorks()) << qPrintable(m_cli.errorOutput());
    // Exactly one automatic re-login is expected in the log; a second would mean the restart was
    // handled twice.
    EXPECT_EQ(m_cli.countInError(QStringLiteral("doReconnect: re-login automático OK")), 1);
    record(QStringLiteral("recuperou; 1 de 1 comandos"));
}

TEST_P(FaultMatrix, SilentPastTheTimeoutOnARead)
{
    logIn(kQuickChain + QStringList{QStringLiteral("--receive-timeout-ms"), QStringLiteral("2500")});
    // The server holds back parametros.obter for 5000 ms, twice the 2500 ms receive timeout. This
    // forces the timeout path on a read.
    setFault(rule("atraso", "parametros.obter", {{QStringLiteral("ms"), 5000}}));
    EXPECT_TRUE(sessionWorks()) << qPrintable(m_cli.errorOutput());
    // A read whose answer never came is sent once more, after the reconnection.
    EXPECT_EQ(m_cli.countInError(QStringLiteral("[DEBUG] sendCommand (retry): parametros.obter → status=ok")), 1);
    expectSystemLanguage(QStringLiteral("Connection timed out (os error 110)"),
                         QStringLiteral("Tempo esgotado para conexão (os error 110)"));
    record(QStringLiteral("recuperou; 1 de 1 comandos (leitura reenviada uma vez)"));
}

TEST_P(FaultMatrix, SilentPastTheTimeoutOnAWrite)
{
    logIn(kQuickChain + QStringList{QStringLiteral("--receive-timeout-ms"), QStringLiteral("2500")});
    setFault(rule("atraso", "caixa.novo", {{QStringLiteral("ms"), 5000}}));
    const QString nome = QStringLiteral("Caixa Silêncio");
    // The server delays this write past the timeout but still runs it, so it must count once
    // afterwards. A count of 2 would show it was sent again.
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("caixa.novo"), newRegister(nome)));
    EXPECT_EQ(errorOf(line), kNoAnswer);
    EXPECT_EQ(registersNamed(nome), 1); // the server ran it once; it was not sent again
    EXPECT_TRUE(sessionWorks());
    record(errorOf(line) + QStringLiteral(" (executado 1 vez)"));
}

TEST_P(FaultMatrix, GarbageLine)
{
    logIn(kQuickChain);
    // The garbage answer's error must name the command and quote the received content, and the
    // tool must then reconnect on its own.
    setFault(rule("lixo", "parametros.obter"));
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    EXPECT_TRUE(errorOf(line).startsWith(QStringLiteral("JSON inválido para 'parametros.obter': ")))
        << qPrintable(errorOf(line));
    EXPECT_TRUE(errorOf(line).endsWith(QStringLiteral(" — conteúdo: <<resposta corrompida pelo modo de falhas>>")));
    EXPECT_TRUE(m_cli.waitForError(QStringLiteral("doReconnect: re-login automático OK")));
    EXPECT_TRUE(sessionWorks());
    record(errorOf(line) + QStringLiteral("; reconectou"));
}

TEST_P(FaultMatrix, HalfLineThenClose)
{
    logIn(kQuickChain);
    setFault(rule("meia", "auth.listarEmpresas"));
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("auth.listarEmpresas")));
    EXPECT_TRUE(errorOf(line).startsWith(QStringLiteral("JSON inválido para 'auth.listarEmpresas': ")))
        << qPrintable(errorOf(line));
    // Only the start of the half answer is checked, since its cut point is not fixed. The recorded
    // row replaces the content with a placeholder so that it stays short.
    EXPECT_TRUE(errorOf(line).contains(QStringLiteral(" — conteúdo: {\"data\":{\"items\":[")));
    EXPECT_TRUE(sessionWorks());
    record(errorOf(line).section(QStringLiteral(" — "), 0, 0)
           + QStringLiteral(" — conteúdo: {meia linha}; reconectou"));
}

TEST_P(FaultMatrix, CloseAfterARequestForARead)
{
    logIn(kQuickChain);
    setFault(rule("fechar", "parametros.obter"));
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    // A close with no answer to a read gives the "empty answer" text. The same close after a write
    // gives the unknown-outcome text instead.
    EXPECT_EQ(errorOf(line), QStringLiteral("Resposta vazia para 'parametros.obter'"));
    EXPECT_TRUE(sessionWorks());
    record(errorOf(line) + QStringLiteral("; reconectou"));
}

TEST_P(FaultMatrix, CloseAfterARequestForAWrite)
{
    logIn(kQuickChain);
    setFault(rule("fechar", "caixa.novo"));
    const QString nome = QStringLiteral("Caixa Fechado");
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("caixa.novo"), newRegister(nome)));
    EXPECT_EQ(errorOf(line), kNoAnswer);
    // The closed connection must leave the register unwritten, and the tool must not resend a
    // write whose fate it cannot know.
    EXPECT_EQ(registersNamed(nome), 0); // the server did not run it, and it was not sent again
    record(errorOf(line) + QStringLiteral(" (não executado, não reenviado)"));
}

TEST_P(FaultMatrix, SixteenMebibyteAnswer)
{
    QTemporaryDir logDir;
    const QString logFile = QDir(logDir.path()).filePath(QStringLiteral("orvala-erp.log"));
    logIn(kQuickChain + QStringList{QStringLiteral("--log"), logFile});
    setFault(rule("grande", "parametros.obter", {{QStringLiteral("bytes"), 16 * 1024 * 1024}}));
    // The 16 MiB answer gets 60 s instead of the default 30 s.
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")), 60000);
    ASSERT_TRUE(answered(line));
    const QString padding = line.value(QStringLiteral("resposta"))
                                .toObject()
                                .value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("preenchimento"))
                                .toString();
    // The lower bound leaves 2048 bytes of slack for the envelope around the padding.
    EXPECT_GT(padding.size(), 16 * 1024 * 1024 - 2048);
    EXPECT_EQ(m_cli.finish(), 0);
    // The log keeps the first 64 KiB of the answer and its size.
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    qsizetype longest = 0;
    for (const QByteArray &l : lines) {
        longest = std::max(longest, l.size());
        if (l.contains("[RECV] CMD parametros.obter ← ")) {
            // The 200 bytes above 64 KiB leave room for the log line's prefix and the size note at
            // its end. The whole log must also stay under 1 MiB.
            EXPECT_LT(l.size(), 64 * 1024 + 200);
            EXPECT_TRUE(l.endsWith(" bytes)")) << l.right(40).constData();
        }
    }
    EXPECT_LT(file.size(), 1024 * 1024);
    record(QStringLiteral("1 de 1 comandos; entrada do log com %1 bytes").arg(longest));
}

TEST_P(FaultMatrix, DownLongerThanTheChainThenBack)
{
    logIn(kQuickChain);
    m_server.kill();
    const QJsonObject first = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    EXPECT_FALSE(answered(first));
    // The test waits for the tool to log that all five attempts failed, so the next command meets
    // the "not connected" state rather than a reconnection in progress.
    ASSERT_TRUE(m_cli.waitForError(QStringLiteral("doReconnect: 5 tentativas falharam")));
    const QJsonObject whileDown = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    EXPECT_EQ(errorOf(whileDown), QStringLiteral("Não conectado ao servidor"));
    // The server comes back on the same port, and the tool must reconnect with no new command to
    // prompt it.
    startServer();
    ASSERT_TRUE(m_cli.waitForError(QStringLiteral("orvala-cli: conexão com o servidor restabelecida")))
        << qPrintable(m_cli.errorOutput());
    EXPECT_TRUE(sessionWorks());
    record(QStringLiteral("recuperou sozinho após as 5 tentativas rápidas; 1 de 1 comandos depois da volta"));
}

TEST_P(FaultMatrix, BurstOfElevenAfterARestart)
{
    // Eleven commands are allowed in flight at once, so the whole burst meets the dropped
    // connection together.
    logIn(kQuickChain + QStringList{QStringLiteral("--parallel"), QStringLiteral("11")});
    restartServer();
    const char *const commands[] = {"parametros.obter",       "dashboard.kpis",         "dashboard.status",
                                    "dashboard.vendas_canal", "dashboard.top_clientes", "financeiro.saldo_atual",
                                    "estoque.dashboard_kpis", "compras.dashboard_kpis", "caixa.listar",
                                    "cliente.listar",         "auth.listarEmpresas"};
    QList<int> numbers;
    for (const char *command : commands)
        numbers << m_cli.send(QString::fromLatin1(command));
    int through = 0;
    for (int n : numbers) {
        const QJsonObject line = m_cli.answer(n);
        through += line.value(QStringLiteral("ok")).toBool() ? 1 : 0;
        EXPECT_TRUE(line.value(QStringLiteral("ok")).toBool()) << n << ": " << qPrintable(errorOf(line));
    }
    EXPECT_EQ(through, 11);
    // All eleven must share a single reconnection; one attempt per command would log more than
    // one.
    EXPECT_EQ(m_cli.countInError(QStringLiteral("doReconnect: tentando reconectar...")), 1);
    record(QStringLiteral("recuperou; %1 de 11 comandos").arg(through));
}

TEST_P(FaultMatrix, TokenExpired)
{
    // stop() ends the server with SIGTERM before it is restarted with "--session-ttl" 1. The 1500
    // ms heartbeat then finds the expired session and triggers the re-login.
    m_server.stop();
    startServer({QStringLiteral("--session-ttl"), QStringLiteral("1")});
    logIn(kQuickChain + QStringList{QStringLiteral("--heartbeat-ms"), QStringLiteral("1500")});
    ASSERT_TRUE(m_cli.waitForError(QStringLiteral("heartbeat: sessão expirada — iniciando re-login automático")));
    ASSERT_TRUE(m_cli.waitForError(QStringLiteral("doReconnect: re-login automático OK")));
    EXPECT_TRUE(sessionWorks()) << qPrintable(m_cli.errorOutput());
    record(QStringLiteral("recuperou pelo re-login automático; 1 de 1 comandos"));
}

TEST_P(FaultMatrix, ReloginRefused)
{
    logIn(kQuickChain);
    // The restarted server has a different admin password, so the automatic re-login fails and the
    // operator is told to log in again.
    restartServer({QStringLiteral("--admin-password"), QStringLiteral("outra-senha")});
    const QJsonObject line = m_cli.answer(m_cli.send(QStringLiteral("parametros.obter")));
    EXPECT_EQ(errorOf(line), QStringLiteral("Sessão expirada. Faça login novamente."));
    EXPECT_TRUE(m_cli.waitForError(QStringLiteral("orvala-cli: Sessão expirada. Faça login novamente.")));
    record(errorOf(line));
}

// The name generator turns each parameter into the test name's suffix ("/C" or "/pt_BR"), which
// record() strips off.
INSTANTIATE_TEST_SUITE_P(Locales, FaultMatrix, ::testing::Values("C", "pt_BR"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
