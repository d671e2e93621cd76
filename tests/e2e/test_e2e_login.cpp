// The real client core against the real demo server: connect, list the
// companies, log in, read the parameters, keep the session alive, and see an
// expired session reported as invalid.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvala;

namespace {

// Builds connection arguments for the demo database on localhost. Only the port and the password
// vary, so the refused-password test uses the same host, database and user as the happy path.
ConnectArgs argsFor(quint16 port, const QString &password = QStringLiteral("orvala"))
{
    ConnectArgs a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.database = QStringLiteral("orvala_demo");
    a.username = QStringLiteral("orvala");
    a.password = password;
    a.servidorDb = QStringLiteral("127.0.0.1");
    return a;
}

// Blocks on the bridge's future. A transport failure is recorded as a non-fatal expectation, and
// the function then returns an empty object, because toObject on a non-object QJsonValue gives
// one. The later status checks then fail instead of the test crashing.
QJsonObject send(NativeBridge &bridge, const QString &token, const QString &command,
                 const QString &params = QStringLiteral("{}"))
{
    const Result<QJsonValue> r = bridge.send_command(token, command, params).result();
    EXPECT_TRUE(r.ok) << qPrintable(r.error);
    return r.value.toObject();
}

QJsonObject dataOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("data")).toObject();
}

// This is the session lifetime handed to the server in seconds, so 600 ms becomes "0.6". Pings
// every 200 ms (kTtlMs / 3) stay inside it, while the final wait of 900 ms goes past it.
constexpr int kTtlMs = 600;

class EndToEnd : public ::testing::Test
{
protected:
    // One server process serves every test in the suite. It is started with the short session
    // lifetime, so the expiry scenario waits only about 1.5 seconds in total.
    static void SetUpTestSuite()
    {
        s_server = new test::DemoServerProcess;
        QString error;
        ASSERT_TRUE(s_server->start({QStringLiteral("--session-ttl"), QString::number(kTtlMs / 1000.0)}, &error))
            << qPrintable(error);
    }
    static void TearDownTestSuite()
    {
        // The static pointer is reset after deletion so that nothing later in the run can reach a
        // deleted server object.
        delete s_server;
        s_server = nullptr;
    }
    static test::DemoServerProcess *s_server;
};

test::DemoServerProcess *EndToEnd::s_server = nullptr;

TEST_F(EndToEnd, ListsCompaniesLogsInPingsAndSeesExpiry)
{
    NativeBridge bridge;
    const Result<QString> connected = bridge.connect_orvala(argsFor(s_server->port())).result();
    ASSERT_TRUE(connected.ok) << qPrintable(connected.error);
    // This token identifies the database connection. auth.listarEmpresas and auth.login are sent
    // with it, and the ERP token returned by the login is used for every command after that.
    const QString dbToken = connected.value;

    const QJsonObject empresas = send(bridge, dbToken, QStringLiteral("auth.listarEmpresas"));
    EXPECT_EQ(empresas.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    const QJsonArray items = dataOf(empresas).value(QStringLiteral("items")).toArray();
    // The demo data holds exactly three companies, and the login's empresas_acesso is expected to
    // list the same three.
    ASSERT_EQ(items.size(), 3);
    const QJsonObject first = items.first().toObject();
    for (const char *field : {"cod", "nome", "fantazia", "cnpj"})
        EXPECT_TRUE(first.contains(QLatin1String(field))) << field;
    // Fourteen characters is the length of a CNPJ without punctuation.
    EXPECT_EQ(first.value(QStringLiteral("cnpj")).toString().size(), 14);

    const int cod = first.value(QStringLiteral("cod")).toInt();
    // The first company's code is spliced into the JSON text with arg, so the login targets the
    // company that was just listed.
    const QJsonObject login = send(bridge, dbToken, QStringLiteral("auth.login"),
                                   QStringLiteral(R"({"login":"admin","senha":"admin","empresa_cod":%1})").arg(cod));
    ASSERT_EQ(login.value(QStringLiteral("status")).toString(), QStringLiteral("ok"))
        << qPrintable(login.value(QStringLiteral("message")).toString());
    const QJsonObject session = dataOf(login);
    const QString erpToken = session.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(erpToken.isEmpty());
    EXPECT_NE(erpToken, dbToken);
    EXPECT_EQ(session.value(QStringLiteral("usuario")).toObject().value(QStringLiteral("login")).toString(),
              QStringLiteral("admin"));
    EXPECT_EQ(session.value(QStringLiteral("empresa")).toObject().value(QStringLiteral("cod")).toInt(), cod);
    EXPECT_EQ(session.value(QStringLiteral("empresas_acesso")).toArray().size(), 3);
    EXPECT_FALSE(session.value(QStringLiteral("funcoes")).toArray().isEmpty());

    const QJsonObject params = send(bridge, erpToken, QStringLiteral("parametros.obter"));
    EXPECT_EQ(dataOf(params).value(QStringLiteral("empresa_cod")).toInt(), cod);
    EXPECT_EQ(dataOf(params).value(QStringLiteral("casasdecimais")).toInt(), 2);

    // Pings within the lifetime keep the session alive.
    for (int i = 0; i < 3; ++i) {
        // Each sleep is a third of the lifetime. The three pings therefore span a whole lifetime,
        // and each one arrives before the previous one's lifetime ends. Passing shows that a ping
        // renews the session instead of just reading it.
        QThread::msleep(kTtlMs / 3);
        EXPECT_TRUE(
            dataOf(send(bridge, erpToken, QStringLiteral("auth.ping"))).value(QStringLiteral("valid")).toBool());
    }
    // Left unused for longer than its lifetime, the token is reported invalid,
    // as an ordinary answer.
    QThread::msleep(kTtlMs + 300);
    // Expiry is reported with status "ok" and valid false rather than as an error. Because of
    // that, send's expectation of a successful transport still holds here.
    const QJsonObject expired = send(bridge, erpToken, QStringLiteral("auth.ping"));
    EXPECT_EQ(expired.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(dataOf(expired).value(QStringLiteral("valid")), QJsonValue(false));
    // ... and every other command refuses it with a Portuguese message.
    const QJsonObject refused = send(bridge, erpToken, QStringLiteral("parametros.obter"));
    EXPECT_EQ(refused.value(QStringLiteral("status")).toString(), QStringLiteral("erro"));
    EXPECT_EQ(refused.value(QStringLiteral("message")).toString(),
              QStringLiteral("Sessão inválida ou expirada. Faça login novamente."));
    // Waits for the disconnect future to finish before the bridge goes out of scope.
    bridge.disconnect_server().waitForFinished();
}

TEST_F(EndToEnd, WrongDatabasePasswordIsRefusedWithTheServersReason)
{
    NativeBridge bridge;
    // The password is wrong, so the connection itself fails. The error string is a client prefix
    // followed by the server's own reason.
    const Result<QString> r = bridge.connect_orvala(argsFor(s_server->port(), QStringLiteral("errada"))).result();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Autenticação falhou (erro): Usuário ou senha do banco de dados inválidos"));
}

TEST_F(EndToEnd, ServerStopsCleanlyOnTerminate)
{
    // This is a separate server with default arguments, so stopping it leaves the suite's shared
    // server running.
    test::DemoServerProcess server;
    ASSERT_TRUE(server.start());
    server.stop();
    // Normal exit with code 0 shows that stop ended the process on request rather than through a
    // crash.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

} // namespace
