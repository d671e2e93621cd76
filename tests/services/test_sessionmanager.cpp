/*
 * Exercises SessionManager against a FakeBridge that records every call with its kind, command,
 * token, params and time, and answers through the onConnect and onSend hooks. With deferSends set,
 * the bridge instead holds sends in pending until fulfil answers them. The fixture turns
 * statusChanged into (lost, reconnecting) pairs and counts sessionExpired. CommandCatalogue sends
 * through the same session, and its login remembers the credentials that the automatic re-login
 * reuses. The tests cover how failures are classified, the masking of secrets in the log, the
 * single retry after a reconnection, the reconnect chain with quick then slow attempts,
 * heartbeats, cancellation on disconnect or destruction, and which commands may be sent again.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

using Status = QPair<bool, bool>; // lost, reconnecting

// Commands are named "module.action", as the bridge records them.
const QString kListar = QStringLiteral("produto.listar");
const QString kLogin = QStringLiteral("auth.login");
const QString kPing = QStringLiteral("auth.ping");

// A transport success whose answer is an envelope with status "ok" around the given data.
Result<QJsonValue> ok(const QJsonValue &data = QJsonObject())
{
    return Result<QJsonValue>::success(envelope(QStringLiteral("ok"), data));
}
// A failure with no kind. Classification then falls back to the wording of the text.
Result<QJsonValue> fails(const QString &text)
{
    return Result<QJsonValue>::failure(text);
}
// A failure with a kind and with how far the exchange got. Both decide whether a command is sent
// again.
Result<QJsonValue> fails(const QString &text, FailureKind kind, Progress progress)
{
    return Result<QJsonValue>::failure(text, kind, progress);
}

class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        // The one-hour heartbeat never fires unless a test shortens it. The short waits keep any
        // reconnect chain fast.
        setTimings(3'600'000, {30, 60, 90, 120});
        QObject::connect(&session, &SessionManager::statusChanged, [this](bool lost, bool reconnecting) {
            statuses.append({lost, reconnecting});
        });
        QObject::connect(&session, &SessionManager::sessionExpired, [this] { ++expired; });
    }

    void setTimings(int heartbeatMs, std::array<int, 4> waits)
    {
        SessionTimings timings;
        timings.heartbeatIntervalMs = heartbeatMs;
        timings.reconnectWaitsMs = waits;
        session.setTimings(timings);
    }

    // ASSERT inside this void helper ends only the helper, not the test that called it.
    void connectNow()
    {
        const Result<QString> token = await(session.connectWithAuth(
            QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("dbuser"), QStringLiteral("dbpass")));
        ASSERT_TRUE(token.ok);
        // The statuses are cleared so that each test sees only the changes that come after the
        // connect.
        ASSERT_EQ(statuses.last(), Status(false, false)); // a new session reports the link up
        statuses.clear();
    }

    // "LEVEL message" for every entry of the client log.
    QStringList logLines() const
    {
        QStringList lines;
        for (const LogEntry &e : log.getEntries())
            lines << e.level + u' ' + e.msg;
        return lines;
    }
    bool logged(const QString &line) const { return logLines().contains(line); }

    FakeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
    QList<Status> statuses;
    int expired = 0;
};

} // namespace

// Matching by wording ignores case, so "connection REFUSED" counts. Portuguese texts, the
// empty-answer text, "Não conectado" and the empty string do not count.
TEST(SessionManagerStatic, ConnectionErrorTest)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"Erro ao ler resposta de 'x': Connection timed out (os error 110)", true},
        {"operation timed out", true},
        {"Broken pipe (os error 32)", true},
        {"Connection reset by peer", true},
        {"unexpected eof", true},
        {"Erro ao conectar em h:1: connection REFUSED", true},
        {"network unreachable", true},
        {"Resposta vazia para 'produto.listar'", false},
        {"Não conectado ao servidor", false},
        {"Conexão recusada", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SessionManager::isConnectionError(QString::fromUtf8(text)), expected) << text;
}

// Faults are told by their kind: the system's words follow its language.
TEST(SessionManagerStatic, ConnectionFaultByKindWhateverTheWording)
{
    struct Case
    {
        FailureKind kind;
        const char *text;
        bool fault;
    };
    // A known kind decides on its own, whatever the words say. Protocol counts as a fault, but a
    // server refusal that mentions "connection" does not. Only FailureKind::None falls back to the
    // English wording.
    const Case cases[] = {
        {FailureKind::Timeout, "Erro ao ler resposta de 'x': Tempo esgotado para conexão (os error 110)", true},
        {FailureKind::ConnectionLost, "Erro ao enviar 'x': Conexão fechada pela outra ponta (os error 104)", true},
        {FailureKind::ConnectionLost, "Erro ao ler resposta de 'x': Nenhuma rota para o host (os error 113)", true},
        {FailureKind::ConnectionLost, "Transport endpoint is not connected (os error 107)", true},
        {FailureKind::ConnectionLost, "Não conectado ao servidor", true},
        {FailureKind::ConnectionLost, "Resposta vazia para 'produto.listar'", true},
        {FailureKind::Refused, "Erro ao conectar em h:1: Conexão recusada (os error 111)", true},
        {FailureKind::Protocol, "JSON inválido para 'x': illegal value — conteúdo: <<>>", true},
        {FailureKind::ServerRefusal, "Autenticação falhou (erro): connection pool exhausted", false},
        // Without a kind, the words decide.
        {FailureKind::None, "Connection reset by peer", true},
        {FailureKind::None, "Tempo esgotado para conexão", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionManager::isConnectionFault(c.kind, QString::fromUtf8(c.text)), c.fault) << c.text;
}

TEST_F(SessionTest, ConnectLogsWithoutTheTokenAndStartsTheHeartbeat)
{
    connectNow();
    // With only the five required arguments, the connect carries the host as servidorDb, port 5432
    // and ambienteNfe 2, and the password unchanged.
    ASSERT_EQ(bridge.count(QStringLiteral("connect")), 1);
    const ConnectArgs &args = bridge.calls.first().connect;
    EXPECT_EQ(args.servidorDb, QStringLiteral("srv")); // empty means the server's host
    EXPECT_EQ(args.portaDb, 5432);
    EXPECT_EQ(args.ambienteNfe, 2);
    EXPECT_EQ(args.password, QStringLiteral("dbpass"));
    // Tokens appear in the log only as eight asterisks followed by "...".
    EXPECT_EQ(logLines(), QStringList({
                              QStringLiteral("INFO connectWithAuth: host=srv port=9090 database=erp username=dbuser "
                                             "servidorDB=srv portaDB=5432 orvalafiscalUrl= ambienteNfe=2"),
                              QStringLiteral("INFO connectWithAuth: OK, token=********..."),
                          }));
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.getToken(), QStringLiteral("conn-token-1"));
    EXPECT_TRUE(session.isHeartbeatActive());

    session.setToken(QStringLiteral("erp-token-123456789"));
    EXPECT_EQ(logLines().last(), QStringLiteral("INFO setToken: ********..."));
    // No line may contain "token-", a substring of both the connection token and the ERP token, so
    // neither leaked.
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("token-"))) << line.toStdString();
}

TEST_F(SessionTest, RefusedConnectIsPassedOnUnchanged)
{
    bridge.onConnect = [](const BridgeCall &) {
        return Result<QString>::failure(QStringLiteral("Erro ao conectar em srv:9090: Connection refused"));
    };
    const Result<QString> token =
        await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("u"),
                                      QStringLiteral("p"), QStringLiteral("db.local"), 5433, QStringLiteral("x"), 1));
    EXPECT_FALSE(token.ok);
    EXPECT_EQ(token.error, QStringLiteral("Erro ao conectar em srv:9090: Connection refused"));
    EXPECT_EQ(bridge.calls.first().connect.servidorDb, QStringLiteral("db.local"));
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.isHeartbeatActive());
}

TEST_F(SessionTest, SendWithoutConnectionFailsAtOnce)
{
    // With no connection the call fails before reaching the bridge, and nothing is logged.
    const Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    EXPECT_EQ(reply.error, QStringLiteral("Não conectado ao servidor"));
    EXPECT_TRUE(bridge.calls.isEmpty());
    EXPECT_TRUE(log.getEntries().isEmpty());
}

TEST_F(SessionTest, SendLogsMaskedParamsAndSendsThemUnchanged)
{
    connectNow();
    // The params reach the bridge unchanged. Only the logged copy has senha masked.
    const QJsonObject params{{QStringLiteral("login"), QStringLiteral("ana")},
                             {QStringLiteral("senha"), QStringLiteral("s3")}};
    const Result<QJsonValue> reply =
        await(session.sendCommand(QStringLiteral("auth"), QStringLiteral("login"), params));
    ASSERT_TRUE(reply.ok);
    const BridgeCall sent = bridge.callsOf(QStringLiteral("send")).first();
    EXPECT_EQ(sent.params, QStringLiteral(R"({"login":"ana","senha":"s3"})"));
    EXPECT_EQ(sent.token, QStringLiteral("conn-token-1"));
    EXPECT_TRUE(logged(QStringLiteral(R"(DEBUG sendCommand: auth.login params={"login":"ana","senha":"********"})")));
    EXPECT_TRUE(logged(QStringLiteral("DEBUG sendCommand: auth.login → status=ok")));
}

TEST_F(SessionTest, TimedOutSendReconnectsLogsInAgainAndRetriesOnce)
{
    connectNow();
    // The login remembers "ana", her password and company 5. The re-login later resends these as
    // empresa_cod 5.
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 5);
    bridge.calls.clear();
    int listings = 0;
    bool retryFails = false;
    bridge.onSend = [&](const BridgeCall &call) {
        if (call.command == kLogin)
            return ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-token-2")}});
        // The first listing times out with mixed-case English words and no kind. Matching by
        // wording must still treat it as a connection fault.
        if (++listings == 1)
            return fails(
                QStringLiteral("Erro ao ler resposta de 'produto.listar': Connection TiMeD OuT (os error 110)"));
        return retryFails ? fails(QStringLiteral("Broken pipe")) : ok(QJsonObject{{QStringLiteral("n"), 2}});
    };

    Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("n")), 2);

    QStringList kinds;
    for (const BridgeCall &c : bridge.calls)
        kinds << c.kind + u' ' + c.command;
    // Order of calls: the failed send, dropping the old link, a new connect, the re-login, then
    // one retry of the listing.
    EXPECT_EQ(kinds.join(u','),
              QStringLiteral("send produto.listar,disconnect ,connect ,send auth.login,send produto.listar"));
    const QList<BridgeCall> sends = bridge.callsOf(QStringLiteral("send"));
    // The re-login goes out with the new connection's token, not the first one.
    EXPECT_EQ(sends[1].token, QStringLiteral("conn-token-2"));
    EXPECT_EQ(QJsonDocument::fromJson(sends[1].params.toUtf8()).object(),
              obj(R"({"login":"ana","senha":"s3","empresa_cod":5})"));
    // The token of the automatic re-login is taken over.
    EXPECT_EQ(sends[2].token, QStringLiteral("erp-token-2"));
    EXPECT_EQ(session.getToken(), QStringLiteral("erp-token-2"));
    for (const char *line :
         {"ERROR sendCommand produto.listar: Erro ao ler resposta de 'produto.listar': Connection TiMeD OuT (os error "
          "110)",
          "WARN sendCommand: conexão perdida, tentando reconectar...", "WARN doReconnect: tentando reconectar...",
          "INFO doReconnect: TCP reconectado. Tentando re-login...", "INFO doReconnect: re-login automático OK",
          "DEBUG sendCommand (retry): produto.listar → status=ok"})
        EXPECT_TRUE(logged(QString::fromUtf8(line))) << line;
    // During recovery the status is reported as lost and reconnecting. Once the retry path
    // succeeds it goes back to up.
    EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
    EXPECT_EQ(expired, 0);
    EXPECT_TRUE(session.isConnected());

    // The retry's own failure is the caller's answer; nothing retries twice.
    listings = 0;
    // This time the retry fails too. Its error becomes the caller's answer, with exactly two sends
    // of the listing in total.
    retryFails = true;
    bridge.calls.clear();
    reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    EXPECT_EQ(reply.error, QStringLiteral("Broken pipe"));
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kListar), 2);
    EXPECT_TRUE(logged(QStringLiteral("ERROR sendCommand (retry) produto.listar: Broken pipe")));
}

TEST_F(SessionTest, EmptyAnswerIsNotRetried)
{
    connectNow();
    // Without a kind, the empty-answer text is no connection fault by wording, so there is no
    // reconnect and no second send.
    bridge.onSend = [](const BridgeCall &) { return fails(QStringLiteral("Resposta vazia para 'produto.listar'")); };
    const Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    EXPECT_EQ(reply.error, QStringLiteral("Resposta vazia para 'produto.listar'"));
    EXPECT_EQ(bridge.count(QStringLiteral("send")), 1);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_TRUE(session.isConnected());
}

TEST_F(SessionTest, FailedReconnectionOfASendFailsItAndStartsTheChain)
{
    connectNow();
    // Every reconnect attempt is refused. The caller gets the original send error, while the chain
    // keeps running in the background.
    bridge.onConnect = [](const BridgeCall &) {
        return Result<QString>::failure(QStringLiteral("Connection refused"));
    };
    bridge.onSend = [](const BridgeCall &) { return fails(QStringLiteral("Connection reset by peer")); };
    const Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    EXPECT_EQ(reply.error, QStringLiteral("Connection reset by peer"));
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(logged(QStringLiteral("WARN doReconnect: falhou — Connection refused")));
    EXPECT_TRUE(session.hasReconnectChain());
    // Until a reconnection succeeds, commands fail at once.
    EXPECT_EQ(await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"))).error,
              QStringLiteral("Não conectado ao servidor"));
    // Disconnecting stops the chain before the fixture is destroyed.
    session.disconnect();
}

TEST_F(SessionTest, ChainKeepsTryingSlowlyAfterItsFiveQuickAttemptsUntilTheServerIsBack)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    // Timings for this test: a heartbeat every 15 ms, quick waits of 30, 60, 90 and 120 ms, then
    // slow retries every 40 ms.
    SessionTimings timings;
    timings.heartbeatIntervalMs = 15;
    timings.reconnectWaitsMs = {30, 60, 90, 120};
    timings.slowRetryMs = 40;
    session.setTimings(timings);
    session.startHeartbeat();
    bool serverBack = false;
    bridge.onConnect = [&](const BridgeCall &) {
        return serverBack ? Result<QString>::success(QStringLiteral("t2"))
                          : Result<QString>::failure(QStringLiteral("Erro ao conectar em srv:9090: Conexão recusada"),
                                                     FailureKind::Refused);
    };
    bridge.onSend = [&](const BridgeCall &call) {
        if (call.command == kLogin)
            return ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-2")}});
        // Pings fail as NotSent connection losses until serverBack. The first heartbeat therefore
        // finds the link down.
        if (!serverBack)
            return fails(QStringLiteral("Erro ao enviar 'auth.ping': Pipe quebrado (os error 32)"),
                         FailureKind::ConnectionLost, Progress::NotSent);
        return ok(QJsonObject{{QStringLiteral("valid"), true}});
    };

    // One initial connect plus seven attempts. The heartbeat's fault runs attempt 1 at once,
    // attempts 2 to 5 follow the four quick waits, and attempts 6 and 7 come after slow 40 ms
    // gaps.
    ASSERT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("connect")) == 1 + 7; }));
    const QList<BridgeCall> attempts = bridge.callsOf(QStringLiteral("connect")).mid(1);
    const std::array<int, 6> waits{30, 60, 90, 120, 40, 40};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const qint64 gap = attempts[static_cast<int>(i) + 1].atMs - attempts[static_cast<int>(i)].atMs;
        EXPECT_GE(gap, waits[i]) << "after attempt " << i + 1;
        // 500 ms of slack allows for scheduling delay on a busy machine. Only the lower bound
        // checks the wait itself.
        EXPECT_LT(gap, waits[i] + 500) << "after attempt " << i + 1;
    }
    EXPECT_TRUE(logged(QStringLiteral("WARN heartbeat: conexão perdida — Erro ao enviar 'auth.ping': Pipe quebrado "
                                      "(os error 32)")));
    // The slow interval is logged in seconds: 40 ms shows as 0.04s.
    EXPECT_TRUE(logged(QStringLiteral("ERROR doReconnect: 5 tentativas falharam — tentando a cada 0.04s")));
    EXPECT_TRUE(session.hasReconnectChain());
    EXPECT_TRUE(session.isRetryingSlowly());
    // While retrying slowly, the link is reported lost but not reconnecting.
    EXPECT_EQ(statuses.last(), Status(true, false));
    // The heartbeat stops once the link is lost, so only the first ping was sent.
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kPing), 1); // the link is down: no more pings
    EXPECT_EQ(await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"))).error,
              QStringLiteral("Não conectado ao servidor"));

    serverBack = true;
    // A slow retry eventually connects, logs in again and ends the chain, taking over the new ERP
    // token.
    ASSERT_TRUE(spinUntil([&] { return session.isConnected(); }));
    EXPECT_FALSE(session.hasReconnectChain());
    EXPECT_EQ(statuses.last(), Status(false, false));
    EXPECT_TRUE(logged(QStringLiteral("INFO doReconnect: re-login automático OK")));
    EXPECT_EQ(session.getToken(), QStringLiteral("erp-2"));
    EXPECT_EQ(expired, 0);
    EXPECT_TRUE(await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"))).ok);
}

TEST_F(SessionTest, ReconnectNowRunsTheNextAttemptAtOnce)
{
    connectNow();
    // Hour-long waits mean only the immediate first attempt runs by itself. Anything further needs
    // reconnectNow.
    setTimings(3'600'000, {3'600'000, 3'600'000, 3'600'000, 3'600'000});
    bool serverBack = false;
    bridge.onConnect = [&](const BridgeCall &) {
        return serverBack ? Result<QString>::success(QStringLiteral("t2"))
                          : Result<QString>::failure(QStringLiteral("recusada"), FailureKind::Refused);
    };
    bridge.onSend = [](const BridgeCall &) {
        return fails(QStringLiteral("Erro ao ler resposta de 'produto.listar': Conexão fechada pela outra ponta"),
                     FailureKind::ConnectionLost, Progress::Sent);
    };
    EXPECT_FALSE(await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"))).ok);
    ASSERT_TRUE(session.hasReconnectChain());
    // Two connects: the initial one and the chain's immediate first attempt.
    ASSERT_EQ(bridge.count(QStringLiteral("connect")), 2);

    serverBack = true;
    session.reconnectNow();
    ASSERT_TRUE(spinUntil([&] { return session.isConnected(); }));
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 3);
    EXPECT_FALSE(session.hasReconnectChain());
    EXPECT_EQ(statuses.last(), Status(false, false));
    // reconnectNow while connected does nothing. The pause gives any stray attempt time to show up
    // in the count.
    session.reconnectNow(); // connected: nothing to do
    spinFor(20);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 3);
}

TEST(SessionTimingsDefaults, AreThoseOfTheProduct)
{
    const SessionTimings timings;
    EXPECT_EQ(timings.heartbeatIntervalMs, 30'000);
    EXPECT_EQ(timings.reconnectWaitsMs, (std::array<int, 4>{10'000, 20'000, 30'000, 60'000}));
}

TEST_F(SessionTest, HeartbeatReportingAnExpiredSessionStartsTheChain)
{
    connectNow();
    int pings = 0;
    // Only the first ping answers valid=false, which marks the session as expired. Later pings
    // answer valid=true.
    bridge.onSend = [&](const BridgeCall &call) {
        if (call.command == kPing && ++pings == 1)
            return ok(QJsonObject{{QStringLiteral("valid"), false}});
        return ok(QJsonObject{{QStringLiteral("valid"), true}});
    };
    setTimings(20, {30, 60, 90, 120});
    session.startHeartbeat();
    ASSERT_TRUE(
        spinUntil([&] { return bridge.count(QStringLiteral("connect")) == 2 && !session.hasReconnectChain(); }));
    EXPECT_TRUE(logged(QStringLiteral("WARN heartbeat: sessão expirada — iniciando re-login automático")));
    // No login was remembered, so the chain reconnects the link without any re-login and without
    // signalling expiry.
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), 0); // nobody logged in
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
    EXPECT_TRUE(session.isConnected());
    EXPECT_TRUE(session.isHeartbeatActive());
}

TEST_F(SessionTest, HeartbeatLeavesTheSessionAloneOnOtherAnswers)
{
    // Answers that must not count as a lost or expired session: valid missing, valid as the string
    // "false" rather than a bool, an error envelope, and an empty answer with no kind.
    const std::vector<Result<QJsonValue>> answers = {
        ok(QJsonObject{}),
        ok(QJsonObject{{QStringLiteral("valid"), QStringLiteral("false")}}),
        Result<QJsonValue>::success(envelope(QStringLiteral("error"), QJsonObject{}, QStringLiteral("x"))),
        fails(QStringLiteral("Resposta vazia para 'auth.ping'")),
    };
    connectNow();
    setTimings(10, {30, 60, 90, 120});
    for (const Result<QJsonValue> &answer : answers) {
        bridge.onSend = [&](const BridgeCall &) { return answer; };
        const int before = bridge.count(QStringLiteral("send"), kPing);
        session.startHeartbeat();
        // Three more pings with each answer show that the heartbeat keeps running and never
        // reconnects.
        ASSERT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("send"), kPing) >= before + 3; }));
    }
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(session.isConnected());
}

TEST_F(SessionTest, OnlyARefusedReloginSignalsSessionExpired)
{
    struct Case
    {
        Result<QJsonValue> answer;
        const char *line;
        bool expires;
    };
    // A re-login the server refuses signals sessionExpired but leaves the link up. An error
    // envelope without a message is logged as "undefined". A transport failure under the re-login
    // only fails the attempt.
    const std::vector<Case> cases = {
        {Result<QJsonValue>::success(
             envelope(QStringLiteral("error"), QJsonObject(), QStringLiteral("Senha inválida"))),
         "WARN doReconnect: re-login falhou — Senha inválida", true},
        {Result<QJsonValue>::success(QJsonObject{{QStringLiteral("status"), QStringLiteral("erro")}}),
         "WARN doReconnect: re-login falhou — undefined", true},
        // A transport failure under the re-login is no refusal: the attempt
        // failed and the chain goes on.
        {fails(QStringLiteral("Erro ao ler resposta de 'auth.login': Tempo esgotado para conexão (os error 110)"),
               FailureKind::Timeout, Progress::Sent),
         "WARN doReconnect: re-login erro — Error: Erro ao ler resposta de 'auth.login': Tempo esgotado para conexão "
         "(os error 110)",
         false},
        {fails(QStringLiteral("Broken pipe")), "WARN doReconnect: re-login erro — Error: Broken pipe", false},
    };
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        bridge.calls.clear();
        statuses.clear();
        expired = 0;
        bridge.onSend = [&](const BridgeCall &) { return c.answer; };
        // doReconnect resolves true when the link ends up connected, including after a refused
        // re-login. It resolves false when the attempt itself failed.
        EXPECT_EQ(await(session.doReconnect()), c.expires);
        EXPECT_TRUE(logged(QString::fromUtf8(c.line)));
        EXPECT_EQ(expired, c.expires ? 1 : 0);
        EXPECT_EQ(session.isConnected(), c.expires);
        // Each case starts with lost+reconnecting. The link is reported up again only when the
        // re-login was refused rather than failing in transport.
        EXPECT_EQ(statuses, QList<Status>({{true, true}, {!c.expires, false}}));
        EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
        EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), 1);
    }
}

TEST_F(SessionTest, NoReloginWithoutARememberedCompany)
{
    // With no earlier connection there is nothing to reconnect to, so doReconnect resolves false
    // without touching the bridge.
    EXPECT_FALSE(await(session.doReconnect())); // never connected
    EXPECT_TRUE(bridge.calls.isEmpty());

    connectNow();
    // Company 0 means no re-login is made, and reconnecting the link alone counts as success.
    session.rememberLogin(QStringLiteral("ana"), QStringLiteral("s3"), 0);
    EXPECT_TRUE(await(session.doReconnect()));
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), 0);
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(statuses.last(), Status(false, false));
}

TEST_F(SessionTest, DisconnectEndsAChainWaitingBetweenAttempts)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    setTimings(15, {100, 100, 100, 100});
    session.startHeartbeat();
    bool serverBack = false;
    bridge.onConnect = [&](const BridgeCall &) {
        return serverBack ? Result<QString>::success(QStringLiteral("t"))
                          : Result<QString>::failure(QStringLiteral("Connection refused"));
    };
    bridge.onSend = [](const BridgeCall &) { return fails(QStringLiteral("Connection reset by peer")); };
    // Waits until attempt 1 has failed and the chain is waiting 100 ms for attempt 2.
    ASSERT_TRUE(spinUntil([&] { return logged(QStringLiteral("WARN doReconnect: próxima tentativa em 0.1s...")); }));
    const int logins = bridge.count(QStringLiteral("send"), kLogin);

    session.disconnect();
    serverBack = true;
    // 350 ms covers several 100 ms waits. If the chain had survived disconnect, the now-answering
    // server would show up as extra connects and logins.
    spinFor(350);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 2); // the first connect and attempt 1 only
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), logins);
    EXPECT_FALSE(session.hasReconnectChain());
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.isHeartbeatActive());
    EXPECT_EQ(session.getToken(), QString());
    EXPECT_EQ(statuses.last(), Status(false, false));
    // Exactly one line contains "INFO disconnect". The chain's end must not log a second one.
    EXPECT_EQ(logLines().filter(QStringLiteral("INFO disconnect")).size(), 1);
}

TEST_F(SessionTest, DisconnectDropsTheReconnectionOfACommandStillUnderWay)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    // Sends stay in bridge.pending until fulfil answers them, so the test decides when the answer
    // comes.
    bridge.deferSends = true;
    QFuture<Result<QJsonValue>> reply = session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"));
    ASSERT_EQ(bridge.pending.size(), 1);
    // Disconnect comes first, so the later connection fault is passed to the caller but must not
    // start a reconnection.
    session.disconnect();
    fulfil(bridge.pending.first(), fails(QStringLiteral("Connection reset by peer")));
    EXPECT_EQ(await(reply).error, QStringLiteral("Connection reset by peer"));
    spinFor(50);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_FALSE(session.hasReconnectChain());
}

TEST_F(SessionTest, AnswersAfterTheManagerIsGoneAreDropped)
{
    // The manager is destroyed while its send is pending. The late answer must not reach it.
    bridge.deferSends = true;
    QFuture<Result<QJsonValue>> reply;
    {
        SessionManager shortLived(bridge, log);
        ASSERT_TRUE(await(shortLived.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("erp"),
                                                     QStringLiteral("u"), QStringLiteral("p")))
                        .ok);
        reply = shortLived.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"));
    }
    fulfil(bridge.pending.first(), ok());
    spinFor(20);
    ASSERT_TRUE(reply.isFinished());
    // The future finishes without a result, meaning it was cancelled rather than answered.
    EXPECT_EQ(reply.resultCount(), 0); // cancelled, never delivered to a dead manager
}

// Under a Portuguese system the timeout's text names no English word; the
// command is still retried after a reconnection, and the heartbeat still
// sees the link go.
TEST_F(SessionTest, PortugueseSystemTextsAreFaultsByTheirKind)
{
    connectNow();
    int listings = 0;
    bridge.onSend = [&](const BridgeCall &call) {
        // A Portuguese timeout with kind Timeout and progress Sent is still retried after a
        // reconnection.
        if (call.command == kListar && ++listings == 1)
            return fails(QStringLiteral("Erro ao ler resposta de 'produto.listar': Tempo esgotado para conexão (os "
                                        "error 110)"),
                         FailureKind::Timeout, Progress::Sent);
        return ok(QJsonObject{{QStringLiteral("n"), listings}});
    };
    const Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kListar), 2);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 2);
    EXPECT_TRUE(session.isConnected());

    bridge.onSend = [](const BridgeCall &) {
        return fails(QStringLiteral("Erro ao enviar 'auth.ping': Conexão fechada pela outra ponta (os error 104)"),
                     FailureKind::ConnectionLost, Progress::NotSent);
    };
    bridge.onConnect = [](const BridgeCall &) {
        return Result<QString>::failure(QStringLiteral("Erro ao conectar em srv:9090: Conexão recusada (os error 111)"),
                                        FailureKind::Refused);
    };
    setTimings(10, {3'600'000, 3'600'000, 3'600'000, 3'600'000});
    session.startHeartbeat();
    // The chain exists but is between attempts: attempt 1 was refused and the next wait is an
    // hour.
    ASSERT_TRUE(spinUntil([&] { return session.hasReconnectChain() && !session.isReconnecting(); }));
    EXPECT_FALSE(session.isConnected());
    // Lost but not reconnecting, as while waiting between attempts.
    EXPECT_EQ(statuses.last(), Status(true, false));
    session.disconnect();
}

// A dashboard's commands all go out after the server restarted: the first
// finds the connection closed before writing, those behind it find it gone.
// None was written, so all of them are sent once after the reconnection.
TEST_F(SessionTest, BurstAfterARestartWaitsForTheReconnectionAndEachCommandIsSentOnce)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    bridge.calls.clear();
    bool restarted = true;
    bridge.onSend = [&](const BridgeCall &call) {
        if (call.command == kLogin) {
            restarted = false;
            return ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-2")}});
        }
        if (restarted) {
            // The calls were cleared after the login, so a count of 1 marks the burst's first
            // send. It fails as closed before sending. Later sends fail as not connected, and all
            // are NotSent. The re-login clears restarted.
            return bridge.count(QStringLiteral("send")) == 1 ? fails(
                       QStringLiteral("Conexão encerrada pelo servidor antes do envio de '%1'").arg(call.command),
                       FailureKind::ConnectionLost, Progress::NotSent)
                                                             : fails(QStringLiteral("Não conectado ao servidor"),
                                                                     FailureKind::ConnectionLost, Progress::NotSent);
        }
        return ok(QJsonObject{{QStringLiteral("comando"), call.command}});
    };
    QList<QFuture<Result<QJsonValue>>> replies;
    for (int i = 0; i < 10; ++i)
        replies << session.sendCommand(QStringLiteral("dashboard"), QStringLiteral("kpis"),
                                       QJsonObject{{QStringLiteral("n"), i}});
    // A write that was never written may be sent again safely.
    replies << catalogue.caixaAbrir(QJsonObject{{QStringLiteral("codcaixa"), 1}}); // a write, never written
    for (const auto &reply : replies) {
        const Result<QJsonValue> r = await(reply);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
    // The whole burst shares a single reconnection, not one per failed command.
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_EQ(bridge.count(QStringLiteral("send"), QStringLiteral("dashboard.kpis")),
              20); // each failed once, then sent
    EXPECT_EQ(bridge.count(QStringLiteral("send"), QStringLiteral("caixa.abrir")), 2);
    const QList<BridgeCall> sends = bridge.callsOf(QStringLiteral("send"));
    // Eleven failed sends and the re-login come first, so every resend from index 12 on carries
    // the new token.
    for (int i = 12; i < sends.size(); ++i)
        EXPECT_EQ(sends[i].token, QStringLiteral("erp-2")) << i;
    EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
}

// Commands issued while a reconnection attempt is under way wait for it.
TEST_F(SessionTest, CommandsIssuedDuringAReconnectionWaitForIt)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    bridge.onSend = [](const BridgeCall &) { return fails(QStringLiteral("x"), FailureKind::Timeout, Progress::Sent); };
    bridge.deferSends = true;
    QFuture<Result<QJsonValue>> first = session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"));
    // The first listing times out after being sent. This starts the reconnection, whose re-login
    // is itself held in pending.
    fulfil(bridge.pending.takeFirst(), fails(QStringLiteral("Erro ao ler resposta de 'produto.listar': timeout"),
                                             FailureKind::Timeout, Progress::Sent));
    // Two logins: the catalogue's own login and the automatic re-login that is now waiting.
    ASSERT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("send"), kLogin) == 2; })); // the re-login is out
    ASSERT_TRUE(session.isReconnecting());
    QFuture<Result<QJsonValue>> during = session.sendCommand(QStringLiteral("cliente"), QStringLiteral("listar"));
    spinFor(10);
    // A command issued while the re-login is pending is held back rather than sent on the old
    // token.
    EXPECT_EQ(bridge.count(QStringLiteral("send"), QStringLiteral("cliente.listar")), 0);
    fulfil(bridge.pending.takeFirst(), ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-2")}}));
    // Once the re-login is answered, the retried listing and the held command both go out.
    ASSERT_TRUE(spinUntil([&] { return bridge.pending.size() == 2; }));
    for (const auto &p : bridge.pending)
        fulfil(p, ok());
    EXPECT_TRUE(await(first).ok);
    EXPECT_TRUE(await(during).ok);
    EXPECT_EQ(bridge.count(QStringLiteral("send"), QStringLiteral("cliente.listar")), 1);
    EXPECT_EQ(bridge.callsOf(QStringLiteral("send"), QStringLiteral("cliente.listar")).first().token,
              QStringLiteral("erp-2"));
}

// What is sent again after a fault: never a write the server may have run,
// never a command the server closed the connection over, never an answer
// that had begun to come; a read whose answer never came, once.
TEST_F(SessionTest, OnlyWhatCannotRunTwiceIsSentAgain)
{
    struct Case
    {
        const char *name;
        std::function<CommandCatalogue::Reply(CommandCatalogue &)> call;
        Result<QJsonValue> first;
        // Counts every send of the command, the first one included, so 2 means it was sent again
        // once.
        int sends;         // of the command, in all
        const char *error; // nullptr: the resent command's answer
    };
    const QString timeout = QStringLiteral("Erro ao ler resposta: Tempo esgotado para conexão (os error 110)");
    // Writes are sent again only when NotSent. Otherwise the caller gets a message asking to check
    // before repeating. Reads are sent again after Sent with a timeout or reset, but not after
    // PeerClosed or AnswerStarted, whose own error is returned.
    const std::vector<Case> cases = {
        {"write timed out", [](CommandCatalogue &c) { return c.caixaAbrir(QJsonObject()); },
         fails(timeout, FailureKind::Timeout, Progress::Sent), 1,
         "Sem resposta do servidor; confira se a operação foi concluída antes de repetir."},
        {"write, server closed", [](CommandCatalogue &c) { return c.caixaNovo(QJsonObject()); },
         fails(QStringLiteral("Resposta vazia para 'caixa.novo'"), FailureKind::ConnectionLost, Progress::PeerClosed),
         1, "Sem resposta do servidor; confira se a operação foi concluída antes de repetir."},
        {"write, garbage answer", [](CommandCatalogue &c) { return c.previsaoBaixar(QJsonObject()); },
         fails(QStringLiteral("JSON inválido para 'previsao.baixar': x"), FailureKind::Protocol,
               Progress::AnswerStarted),
         1, "Sem resposta do servidor; confira se a operação foi concluída antes de repetir."},
        {"write never written", [](CommandCatalogue &c) { return c.caixaAbrir(QJsonObject()); },
         fails(QStringLiteral("Erro ao enviar 'caixa.abrir': Pipe quebrado"), FailureKind::ConnectionLost,
               Progress::NotSent),
         2, nullptr},
        {"read timed out", [](CommandCatalogue &c) { return c.produtoListar(); },
         fails(timeout, FailureKind::Timeout, Progress::Sent), 2, nullptr},
        {"read reset", [](CommandCatalogue &c) { return c.produtoListar(); },
         fails(QStringLiteral("Conexão fechada pela outra ponta"), FailureKind::ConnectionLost, Progress::Sent), 2,
         nullptr},
        {"read, server closed", [](CommandCatalogue &c) { return c.produtoListar(); },
         fails(QStringLiteral("Resposta vazia para 'produto.listar'"), FailureKind::ConnectionLost,
               Progress::PeerClosed),
         1, "Resposta vazia para 'produto.listar'"},
        {"read, answer stalled", [](CommandCatalogue &c) { return c.produtoListar(); },
         fails(timeout, FailureKind::Timeout, Progress::AnswerStarted), 1,
         "Erro ao ler resposta: Tempo esgotado para conexão (os error 110)"},
        {"read, garbage answer", [](CommandCatalogue &c) { return c.produtoListar(); },
         fails(QStringLiteral("JSON inválido para 'produto.listar': x"), FailureKind::Protocol,
               Progress::AnswerStarted),
         1, "JSON inválido para 'produto.listar': x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bridge calls are cleared right after the connect, so in each case the single connect
        // counted is the replacement link.
        connectNow();
        bridge.calls.clear();
        statuses.clear();
        int calls = 0;
        // Only the command's first send fails. Every later send, the resend included, succeeds.
        bridge.onSend = [&](const BridgeCall &) { return ++calls == 1 ? c.first : ok(); };
        const Result<QJsonValue> reply = await(c.call(catalogue));
        EXPECT_EQ(calls, c.sends);
        if (c.error) {
            EXPECT_EQ(reply.error, QString::fromUtf8(c.error));
        } else {
            EXPECT_TRUE(reply.ok) << reply.error.toStdString();
        }
        // Whatever is resent, the dead connection is replaced (the answer may
        // come back before the reconnection has run on a loaded machine).
        EXPECT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("connect")) == 1 && session.isConnected(); }));
        EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
        EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
        EXPECT_TRUE(session.isConnected());
    }
}

// A closed peer is a fault the idle client notices at its next heartbeat.
TEST_F(SessionTest, HeartbeatMeetingAClosedPeerStartsTheChain)
{
    connectNow();
    bridge.onSend = [](const BridgeCall &) {
        return fails(QStringLiteral("Resposta vazia para 'auth.ping'"), FailureKind::ConnectionLost,
                     Progress::PeerClosed);
    };
    setTimings(10, {3'600'000, 3'600'000, 3'600'000, 3'600'000});
    session.startHeartbeat();
    ASSERT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("connect")) == 2; }));
    // The heartbeat stops after the first ping meets the closed peer.
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kPing), 1);
    EXPECT_TRUE(logged(QStringLiteral("WARN heartbeat: conexão perdida — Resposta vazia para 'auth.ping'")));
    // The heartbeat first reports the link lost. The chain then reports reconnecting, and the link
    // comes back up.
    EXPECT_EQ(statuses.mid(0, 3), QList<Status>({{true, false}, {true, true}, {false, false}}));
    session.disconnect();
}
