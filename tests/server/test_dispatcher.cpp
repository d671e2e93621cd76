// The command rules, driven in-process through the dispatcher over a seeded
// database: envelope checks, tokens, logins, company access, parameters.

#include "core/session/wirecodec.h"
#include "server/cnpj.h"
#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace orvala;
using namespace orvala::server;

namespace {

// Fixture that shares one database across the whole suite and builds a fresh dispatcher for each
// test. Rows written by one test (sessions, access links) stay visible to later tests, so a test
// that changes seeded rows must put them back, as the access-loss test does.
class Dispatcher : public ::testing::Test
{
protected:
    // Runs once for the suite. The database file lives in a temporary directory, so every run
    // starts from a new file and the same seed.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_settings = new ServerSettings;
        s_settings->dataFile = s_dir->filePath(QStringLiteral("demo.sqlite"));
        // A 1000 ms session lifetime lets expiry be tested with the fake clock. The ping test
        // moves m_now past the limit instead of sleeping.
        s_settings->sessionTtlMs = 1000;
        s_db = new Database;
        // open returns an optional error text: an engaged value means the database could not be
        // prepared. The ASSERT stops suite setup and prints that text.
        const auto error = s_db->open(s_settings->dataFile, *s_settings);
        ASSERT_FALSE(error.has_value()) << qPrintable(*error);
    }
    // Deletes in reverse order of creation: the database first, then the settings it was opened
    // with, and the directory last, so its file is removed only after the database object is gone.
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_settings;
        delete s_dir;
    }

    void SetUp() override
    {
        // The clock lambda captures this and reads m_now, so a test moves time by changing m_now.
        // Each test gets a new fixture object, so the clock starts at 0 every time.
        m_dispatcher = std::make_unique<CommandDispatcher>(*s_settings, *s_db, [this] { return m_now; });
    }

    // The answer to one raw line, as it goes on the wire.
    QByteArray raw(const QByteArray &line)
    {
        // Goes through the same steps the server uses for one line: handle it, resolve the reply,
        // and encode it with the request id. Tests therefore compare the exact bytes sent,
        // including the newline terminator.
        Dispatch d = m_dispatcher->handleLine(line);
        return CommandDispatcher::encode(d.reply.resolve(), d.requestId);
    }
    QJsonObject answer(const QByteArray &line)
    {
        QJsonValue v;
        // A parse failure is only a non-fatal expectation. The empty object that results makes the
        // caller's own checks fail with their own messages.
        EXPECT_TRUE(wire::parseJson(raw(line), v));
        return v.toObject();
    }
    QJsonObject call(const QString &command, const QJsonObject &data = {}, const QString &token = {})
    {
        // Always sends command, data and token. A missing token goes out as an empty string, which
        // the dispatcher treats as no session.
        return answer(wire::toCompactJson(QJsonObject{
            {QStringLiteral("command"), command}, {QStringLiteral("data"), data}, {QStringLiteral("token"), token}}));
    }
    static QJsonObject dataOf(const QJsonObject &a) { return a.value(QStringLiteral("data")).toObject(); }
    static QString messageOf(const QJsonObject &a) { return a.value(QStringLiteral("message")).toString(); }
    // Success is the status text "ok"; refusals carry "erro". Any other value counts as not ok.
    static bool isOk(const QJsonObject &a) { return a.value(QStringLiteral("status")).toString() == u"ok"; }

    QString connect()
    {
        // Connects with the demo database credentials and returns the connection token. If the
        // connection is refused, the result is an empty string.
        return dataOf(call(QStringLiteral("auth"), {{QStringLiteral("database"), QStringLiteral("orvala_demo")},
                                                    {QStringLiteral("username"), QStringLiteral("orvala")},
                                                    {QStringLiteral("password"), QStringLiteral("orvala")}}))
            .value(QStringLiteral("token"))
            .toString();
    }
    // empresa is a QJsonValue rather than an int so refusal cases can send a string, a zero or a
    // null; a null is reported as a missing parameter.
    QJsonObject login(const QString &token, const QString &user, const QString &password, const QJsonValue &empresa)
    {
        return call(QStringLiteral("auth.login"),
                    {{QStringLiteral("login"), user},
                     {QStringLiteral("senha"), password},
                     {QStringLiteral("empresa_cod"), empresa}},
                    token);
    }
    QString loginToken(const QString &user, const QString &password, int empresa)
    {
        // Each login needs its own fresh connection token. If either the connection or the login
        // fails, the result is an empty string, which some callers assert against.
        return dataOf(login(connect(), user, password, empresa)).value(QStringLiteral("token")).toString();
    }

    static QTemporaryDir *s_dir;
    static ServerSettings *s_settings;
    // Owned by the fixture: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static Database *s_db;
    // Fake clock in milliseconds, read through the lambda given to the dispatcher.
    qint64 m_now = 0;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
};

// Static members stay null until SetUpTestSuite runs.
QTemporaryDir *Dispatcher::s_dir = nullptr;
ServerSettings *Dispatcher::s_settings = nullptr;
Database *Dispatcher::s_db = nullptr;

// Every malformed envelope must get status "erro", the exact message and an empty data object. A
// missing or null data does not pass.
TEST_F(Dispatcher, BadLinesGetAnErrorEnvelope)
{
    // The truncated object is 11 bytes long, so its error points at position 11, the end of input.
    // 0xff can never appear in UTF-8, and 0xc3 followed by 0x28 lacks a continuation byte. 65
    // nested arrays are one level past 64. With 100000 open braces the nesting error is reported
    // rather than a truncation error. fault.set passes the shape checks and still gets the
    // unknown-command reply.
    const struct
    {
        QByteArray line;
        const char *message;
    } cases[] = {
        {"isto não é json", "Requisição não é JSON válido (posição 1)"},
        {"{\"command\":", "Requisição não é JSON válido (posição 11)"},
        {"[1,2]", "Requisição deve ser um objeto JSON"},
        {"{}", "Campo 'command' ausente ou não é texto"},
        {R"({"command":7})", "Campo 'command' ausente ou não é texto"},
        {R"({"command":""})", "Campo 'command' ausente ou não é texto"},
        {R"({"command":"auth.ping","token":5})", "Campo 'token' deve ser texto"},
        {R"({"command":"auth.ping","data":[]})", "Campo 'data' deve ser um objeto"},
        {R"({"command":"auth.ping","data":"x"})", "Campo 'data' deve ser um objeto"},
        {R"({"command":"nao.existe","data":{}})", "Comando desconhecido: nao.existe"},
        {R"({"command":"fault.set","data":{"regras":[]}})", "Comando desconhecido: fault.set"},
        {"{\"command\":\"auth\xff\"}", "Requisição com texto UTF-8 inválido"},
        {"{\"command\":\"\xc3\x28\"}", "Requisição com texto UTF-8 inválido"},
        {"{\"command\":\"\xed\xa0\x80\"}", "Requisição com texto UTF-8 inválido"}, // encoded surrogate
        {QByteArray(65, '[') + QByteArray(65, ']'), "Requisição com aninhamento excessivo (máximo de 64 níveis)"},
        {QByteArray(100000, '{'), "Requisição com aninhamento excessivo (máximo de 64 níveis)"},
    };
    for (const auto &c : cases) {
        const QJsonObject a = answer(c.line);
        // The first 40 bytes of the line label the failing case, which keeps the huge nesting
        // cases readable.
        EXPECT_EQ(a.value(QStringLiteral("status")).toString(), QStringLiteral("erro")) << c.line.left(40).constData();
        EXPECT_EQ(messageOf(a), QString::fromUtf8(c.message)) << c.line.left(40).constData();
        // data must equal an empty object exactly, not merely be absent.
        EXPECT_EQ(a.value(QStringLiteral("data")), QJsonValue(QJsonObject()));
    }
}

TEST_F(Dispatcher, NestingUpToTheLimitAndBracketsInTextsPass)
{
    // The request and its data are two levels: 62 more reach the limit.
    auto line = [](int depth) -> QByteArray {
        // The y string is full of brackets and braces, but they are text. The depth-62 line
        // passing shows they are not counted as levels.
        return QByteArray(R"({"command":"auth.ping","data":{"x":)") + QByteArray(depth, '[') + QByteArray(depth, ']')
               + R"(,"y":"[[[[{{{{"}})";
    };
    EXPECT_TRUE(isOk(answer(line(62)))) << raw(line(62)).constData();
    // 63 arrays plus the two outer levels make 65, one past the limit.
    EXPECT_EQ(messageOf(answer(line(63))),
              QStringLiteral("Requisição com aninhamento excessivo (máximo de 64 níveis)"));
}

TEST_F(Dispatcher, AnswersAreCompactSortedOneLineAndEchoTheRequestId)
{
    // The keys arrive out of order and the line ends in a carriage return. Both must be tolerated.
    const QByteArray out = raw(R"({"token":"","request_id":"0123456789abcdef","data":{},"command":"auth.ping"})"
                               "\r");
    // The answer has sorted keys, no spaces, the echoed request_id and one newline. With an empty
    // token, auth.ping still answers ok and reports valid false instead of failing.
    EXPECT_EQ(
        out, QByteArray(
                 R"({"data":{"valid":false},"message":"Sessão expirada","request_id":"0123456789abcdef","status":"ok"})"
                 "\n"));
}

TEST_F(Dispatcher, AuthChecksDatabaseAndCredentials)
{
    const QString token = connect();
    // Connection tokens are 64 characters long, and two connections never share one.
    EXPECT_EQ(token.size(), 64);
    EXPECT_NE(connect(), token);
    // The cases cover an unknown database, a wrong user, and a password with a trailing space,
    // which shows there is no trimming. They also cover a missing password, a numeric password,
    // and an optional porta_db sent as text. The last case shows optional parameters are
    // type-checked when present.
    const struct
    {
        QJsonObject data;
        const char *message;
    } refused[] = {
        {{{QStringLiteral("database"), QStringLiteral("outro")},
          {QStringLiteral("username"), QStringLiteral("orvala")},
          {QStringLiteral("password"), QStringLiteral("orvala")}},
         "Banco de dados \"outro\" não existe neste servidor"},
        {{{QStringLiteral("database"), QStringLiteral("orvala_demo")},
          {QStringLiteral("username"), QStringLiteral("root")},
          {QStringLiteral("password"), QStringLiteral("orvala")}},
         "Usuário ou senha do banco de dados inválidos"},
        {{{QStringLiteral("database"), QStringLiteral("orvala_demo")},
          {QStringLiteral("username"), QStringLiteral("orvala")},
          {QStringLiteral("password"), QStringLiteral("orvala ")}},
         "Usuário ou senha do banco de dados inválidos"},
        {{{QStringLiteral("database"), QStringLiteral("orvala_demo")},
          {QStringLiteral("username"), QStringLiteral("orvala")}},
         "Parâmetro obrigatório ausente: password"},
        {{{QStringLiteral("database"), QStringLiteral("orvala_demo")},
          {QStringLiteral("username"), QStringLiteral("orvala")},
          {QStringLiteral("password"), 123}},
         "Parâmetro 'password' deve ser texto"},
        {{{QStringLiteral("database"), QStringLiteral("orvala_demo")},
          {QStringLiteral("username"), QStringLiteral("orvala")},
          {QStringLiteral("password"), QStringLiteral("orvala")},
          {QStringLiteral("porta_db"), QStringLiteral("5432")}},
         "Parâmetro 'porta_db' deve ser um número inteiro"},
    };
    for (const auto &c : refused) {
        const QJsonObject a = call(QStringLiteral("auth"), c.data);
        EXPECT_FALSE(isOk(a));
        EXPECT_EQ(messageOf(a), QString::fromUtf8(c.message));
        // No refused connection may hand out a token.
        EXPECT_FALSE(dataOf(a).contains(QStringLiteral("token")));
    }
}

// An empty token and an unknown one must give the same session message. auth.ping is left out
// because it answers ok with valid false.
TEST_F(Dispatcher, EveryCommandButAuthNeedsALiveToken)
{
    // auth.login is included: logging in also needs a live connection token.
    for (const char *command : {"auth.listarEmpresas", "auth.login", "parametros.obter", "usuario.listar"}) {
        for (const QString &token : {QString(), QStringLiteral("inventado")}) {
            const QJsonObject a = call(QString::fromLatin1(command), {}, token);
            EXPECT_FALSE(isOk(a)) << command;
            EXPECT_EQ(messageOf(a), QStringLiteral("Sessão inválida ou expirada. Faça login novamente.")) << command;
        }
    }
}

TEST_F(Dispatcher, CompanyListHasValidCnpjs)
{
    const QJsonArray items =
        dataOf(call(QStringLiteral("auth.listarEmpresas"), {}, connect())).value(QStringLiteral("items")).toArray();
    // The seed holds three companies.
    ASSERT_EQ(items.size(), 3);
    std::set<QString> states;
    for (const QJsonValue &item : items) {
        const QJsonObject e = item.toObject();
        EXPECT_TRUE(cnpj::isValid(e.value(QStringLiteral("cnpj")).toString()))
            << qPrintable(e.value(QStringLiteral("cnpj")).toString());
        EXPECT_FALSE(e.value(QStringLiteral("nome")).toString().isEmpty());
        // fantazia is spelled the way the field is named on the wire.
        EXPECT_FALSE(e.value(QStringLiteral("fantazia")).toString().isEmpty());
        states.insert(e.value(QStringLiteral("uf")).toString());
    }
    // Three distinct uf values mean each company is in a different state.
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(Dispatcher, LoginAnswersTheSessionAsTheClientReadsIt)
{
    const QString dbToken = connect();
    // Logs in the seeded seller login on company 2 over the connection token.
    const QJsonObject a = login(dbToken, QStringLiteral("mariana"), QStringLiteral("demo"), 2);
    ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
    const QJsonObject d = dataOf(a);
    EXPECT_EQ(d.value(QStringLiteral("token")).toString().size(), 64);
    // Login issues a new session token rather than returning the connection token.
    EXPECT_NE(d.value(QStringLiteral("token")).toString(), dbToken);
    const QJsonObject usuario = d.value(QStringLiteral("usuario")).toObject();
    EXPECT_EQ(usuario.value(QStringLiteral("login")).toString(), QStringLiteral("mariana"));
    EXPECT_EQ(usuario.value(QStringLiteral("nome")).toString(), QStringLiteral("Mariana Souza Lima"));
    EXPECT_EQ(usuario.value(QStringLiteral("perfil")).toString(), QStringLiteral("Vendedor"));
    // cod must be a JSON number, not text.
    EXPECT_TRUE(usuario.value(QStringLiteral("cod")).isDouble());
    // The stored password hash must never reach the client.
    EXPECT_FALSE(usuario.contains(QStringLiteral("senha_hash")));
    EXPECT_EQ(d.value(QStringLiteral("empresa")).toObject().value(QStringLiteral("cod")).toInt(), 2);
    // This login has access to two companies.
    EXPECT_EQ(d.value(QStringLiteral("empresas_acesso")).toArray().size(), 2);
    EXPECT_EQ(d.value(QStringLiteral("config")).toObject().value(QStringLiteral("moeda")).toString(),
              QStringLiteral("BRL"));
    const QJsonArray funcoes = d.value(QStringLiteral("funcoes")).toArray();
    ASSERT_FALSE(funcoes.isEmpty());
    // For this profile, every listed function belongs to the comercial module.
    for (const QJsonValue &f : funcoes)
        EXPECT_EQ(f.toObject().value(QStringLiteral("modulo")).toString(), QStringLiteral("comercial"));
}

TEST_F(Dispatcher, LoginRefusals)
{
    const struct
    {
        const char *user;
        const char *password;
        QJsonValue empresa;
        const char *message;
    } cases[] = {
        {"mariana", "errada", 1, "Usuário ou senha inválidos"},
        {"ninguem", "demo", 1, "Usuário ou senha inválidos"},
        {"MARIANA", "demo", 1, "Usuário ou senha inválidos"},
        {"mariana", "demo", 3, "Usuário sem acesso à empresa 3"},
        {"admin", "admin", 99, "Empresa 99 não encontrada"},
        {"mariana", "demo", QStringLiteral("1"), "Parâmetro 'empresa_cod' deve ser um número inteiro"},
        {"mariana", "demo", 0, "Parâmetro 'empresa_cod' fora do intervalo permitido (1 a 2147483647)"},
        {"mariana", "demo", QJsonValue(), "Parâmetro obrigatório ausente: empresa_cod"},
    };
    // Staff without a password set cannot log in with any password.
    QSqlQuery q(s_db->handle());
    // Picks any seeded user whose senha_hash is NULL. The ASSERT requires the seed to contain one.
    ASSERT_TRUE(s_db->run(q, QStringLiteral("SELECT login FROM usuario WHERE senha_hash IS NULL LIMIT 1")) && q.next());
    const QByteArray staff = q.value(0).toString().toUtf8();
    const QString token = connect();
    for (const auto &c : cases) {
        const QJsonObject a = login(token, QString::fromUtf8(c.user), QString::fromUtf8(c.password), c.empresa);
        EXPECT_FALSE(isOk(a)) << c.user;
        EXPECT_EQ(messageOf(a), QString::fromUtf8(c.message)) << c.user;
    }
    // Both an empty password and the demo password must be refused for that user.
    for (const QString &password : {QString(), QStringLiteral("demo")})
        EXPECT_EQ(messageOf(login(token, QString::fromUtf8(staff), password, 1)),
                  QStringLiteral("Usuário ou senha inválidos"));
}

TEST_F(Dispatcher, CompanyComesFromTheSessionNeverFromThePayload)
{
    const QString token = loginToken(QStringLiteral("mariana"), QStringLiteral("demo"), 1);
    ASSERT_FALSE(token.isEmpty());
    // The payload asks for company 3 while the session is on company 1. The session wins.
    const QJsonObject a = call(QStringLiteral("parametros.obter"), {{QStringLiteral("empresa_cod"), 3}}, token);
    ASSERT_TRUE(isOk(a));
    EXPECT_EQ(dataOf(a).value(QStringLiteral("empresa_cod")).toInt(), 1);
    // dscmax 10 is company 1's value, which confirms that company's row was read.
    EXPECT_EQ(dataOf(a).value(QStringLiteral("dscmax")).toDouble(), 10.0);

    // A second session, on company 2, gets company 2's own parameters.
    const QJsonObject other =
        call(QStringLiteral("parametros.obter"), {}, loginToken(QStringLiteral("admin"), QStringLiteral("admin"), 2));
    EXPECT_EQ(dataOf(other).value(QStringLiteral("empresa_cod")).toInt(), 2);
    EXPECT_EQ(dataOf(other).value(QStringLiteral("casasdecimais")).toInt(), 3);
    EXPECT_TRUE(dataOf(other).value(QStringLiteral("trvtbpreco")).toBool());
    EXPECT_FALSE(dataOf(other).value(QStringLiteral("arredondar")).toBool());
    // An unset text parameter comes back as an empty string, not null.
    EXPECT_EQ(dataOf(other).value(QStringLiteral("lcslvxml")), QJsonValue(QString()));
}

TEST_F(Dispatcher, ConnectionTokenWithoutLoginCannotReachCompanyData)
{
    // A connection token carries no company until a login is made. Company-scoped commands refuse
    // it with a message different from the invalid-session one.
    const QJsonObject a = call(QStringLiteral("parametros.obter"), {}, connect());
    EXPECT_FALSE(isOk(a));
    EXPECT_EQ(messageOf(a), QStringLiteral("Faça login em uma empresa antes de usar este comando"));
}

TEST_F(Dispatcher, ConnectionTokenCarriesTheLoginMadeOverIt)
{
    const QString dbToken = connect();
    // Login over this token attaches company 3 to the connection session too, so the token reaches
    // that company's data afterwards.
    ASSERT_TRUE(isOk(login(dbToken, QStringLiteral("carlos"), QStringLiteral("demo"), 3)));
    const QJsonObject a = call(QStringLiteral("parametros.obter"), {}, dbToken);
    ASSERT_TRUE(isOk(a)) << qPrintable(messageOf(a));
    EXPECT_EQ(dataOf(a).value(QStringLiteral("empresa_cod")).toInt(), 3);
}

// Access is checked again on every command, not only at login. Once the company-2 link is deleted,
// the next call fails; re-inserting it restores access with the same token. The re-insert also
// restores the shared seed for later tests.
TEST_F(Dispatcher, AccessLostAfterLoginIsRefusedAtOnce)
{
    const QString token = loginToken(QStringLiteral("mariana"), QStringLiteral("demo"), 2);
    ASSERT_TRUE(isOk(call(QStringLiteral("parametros.obter"), {}, token)));
    QSqlQuery q(s_db->handle());
    ASSERT_TRUE(s_db->run(q, QStringLiteral("DELETE FROM usuario_empresa WHERE empresa_cod = 2 AND usuario_cod = "
                                            "(SELECT cod FROM usuario WHERE login = 'mariana')")));
    const QJsonObject a = call(QStringLiteral("parametros.obter"), {}, token);
    EXPECT_EQ(messageOf(a), QStringLiteral("Usuário sem acesso à empresa 2"));
    ASSERT_TRUE(s_db->run(q, QStringLiteral("INSERT INTO usuario_empresa (usuario_cod, empresa_cod) "
                                            "SELECT cod, 2 FROM usuario WHERE login = 'mariana'")));
    EXPECT_TRUE(isOk(call(QStringLiteral("parametros.obter"), {}, token)));
}

TEST_F(Dispatcher, FunctionRequiredByACommandIsChecked)
{
    // This is the seller login, which lacks the function; the message names the missing function.
    const QJsonObject a =
        call(QStringLiteral("usuario.listar"), {}, loginToken(QStringLiteral("mariana"), QStringLiteral("demo"), 1));
    EXPECT_FALSE(isOk(a));
    EXPECT_EQ(messageOf(a), QStringLiteral("Usuário sem permissão para esta função (setup.usuarios)"));
}

TEST_F(Dispatcher, UserListPagesSearchesAndKeepsToTheCompany)
{
    const QString token = loginToken(QStringLiteral("admin"), QStringLiteral("admin"), 1);
    const QJsonObject page = dataOf(call(QStringLiteral("usuario.listar"), {{QStringLiteral("limite"), 50}}, token));
    const qint64 total = page.value(QStringLiteral("total")).toInteger();
    EXPECT_GE(total, 60);
    // A page holds exactly 50 items out of at least 60.
    EXPECT_EQ(page.value(QStringLiteral("items")).toArray().size(), 50);
    const QJsonObject last = dataOf(call(QStringLiteral("usuario.listar"),
                                         {{QStringLiteral("limite"), 50}, {QStringLiteral("offset"), 50}}, token));
    // The second page holds the rest. For example, a total of 62 leaves 12.
    EXPECT_EQ(last.value(QStringLiteral("items")).toArray().size(), total - 50);

    const QJsonArray found =
        dataOf(call(QStringLiteral("usuario.listar"), {{QStringLiteral("busca"), QStringLiteral("mariana")}}, token))
            .value(QStringLiteral("items"))
            .toArray();
    // Searching for the seller login finds exactly that one user.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value(QStringLiteral("login")).toString(), QStringLiteral("mariana"));
    // Wildcards and quotes typed in the search are plain characters.
    for (const char *busca : {"%", "_", "' OR 1=1 --"})
        EXPECT_EQ(dataOf(call(QStringLiteral("usuario.listar"), {{QStringLiteral("busca"), QString::fromLatin1(busca)}},
                              token))
                      .value(QStringLiteral("total"))
                      .toInt(),
                  0)
            << busca;
    // Joana works only for company 3.
    EXPECT_EQ(
        dataOf(call(QStringLiteral("usuario.listar"), {{QStringLiteral("busca"), QStringLiteral("joana")}}, token))
            .value(QStringLiteral("total"))
            .toInt(),
        0);
    // limite 0 is below the allowed range of 1 to 500.
    EXPECT_EQ(messageOf(call(QStringLiteral("usuario.listar"), {{QStringLiteral("limite"), 0}}, token)),
              QStringLiteral("Parâmetro 'limite' fora do intervalo permitido (1 a 500)"));
}

// With a 1000 ms lifetime: at 900 the ping reports valid, and the ping counts as use. At 1800 the
// command passes, although it is 1800 ms after login. At 2801, 1001 ms have passed since that
// command and the session is gone.
TEST_F(Dispatcher, PingReportsExpiryAndUseRenewsTheToken)
{
    const QString token = loginToken(QStringLiteral("admin"), QStringLiteral("admin"), 1);
    auto valid = [&] { return dataOf(call(QStringLiteral("auth.ping"), {}, token)).value(QStringLiteral("valid")); };
    m_now += 900;
    EXPECT_EQ(valid(), QJsonValue(true));
    m_now += 900; // 900 ms since the last use: alive
    EXPECT_TRUE(isOk(call(QStringLiteral("parametros.obter"), {}, token)));
    m_now += 1001;
    const QJsonObject expired = call(QStringLiteral("auth.ping"), {}, token);
    // An expired token makes auth.ping answer ok with valid false, not an error.
    EXPECT_TRUE(isOk(expired));
    EXPECT_EQ(dataOf(expired).value(QStringLiteral("valid")), QJsonValue(false));
    // Once expired, other commands get the invalid-session message.
    EXPECT_EQ(messageOf(call(QStringLiteral("parametros.obter"), {}, token)),
              QStringLiteral("Sessão inválida ou expirada. Faça login novamente."));
}

TEST_F(Dispatcher, EveryCommandIsRegisteredOnceWithAHandler)
{
    std::set<std::string> names;
    for (const CommandSpec &spec : commandSpecs()) {
        // insert returns false for a name already seen, so a repeated name fails with that name
        // printed.
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_NE(spec.handler, nullptr) << spec.name;
    }
}

// Uses its own temporary file and default settings, not the suite database. Each Database is
// scoped so it is destroyed before the next one opens the same file.
TEST_F(Dispatcher, ReopeningKeepsDataAndRefusesANewerSchema)
{
    QTemporaryDir dir;
    ServerSettings settings;
    const QString file = dir.filePath(QStringLiteral("x.sqlite"));
    {
        Database db;
        ASSERT_FALSE(db.open(file, settings).has_value());
        // The first open creates the base schema at version 1.
        EXPECT_EQ(db.schemaVersion(QStringLiteral("base")), 1);
        QSqlQuery q(db.handle());
        ASSERT_TRUE(db.run(q, QStringLiteral("UPDATE empresa SET fantazia = 'Alterada' WHERE cod = 1")));
    }
    {
        Database db;
        ASSERT_FALSE(db.open(file, settings).has_value());
        QSqlQuery q(db.handle());
        ASSERT_TRUE(
            db.run(q, QStringLiteral("SELECT fantazia, (SELECT COUNT(*) FROM empresa) FROM empresa WHERE cod = 1"))
            && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Alterada"));
        // The second open keeps the edit and still finds three companies, so reopening does not
        // seed the rows again.
        EXPECT_EQ(q.value(1).toInt(), 3);
        // Marking the base schema as version 99 must make the next open refuse the file.
        ASSERT_TRUE(db.run(q, QStringLiteral("UPDATE schema_versao SET versao = 99 WHERE modulo = 'base'")));
    }
    Database db;
    const auto error = db.open(file, settings);
    ASSERT_TRUE(error.has_value());
    // The error text must say the file has a newer version.
    EXPECT_TRUE(error->contains(QStringLiteral("versão mais nova"))) << qPrintable(*error);
}

} // namespace
