#include "tests/services/fakebridge.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

using Status = QPair<bool, bool>; // lost, reconnecting

const QString kListar = QStringLiteral("produto.listar");
const QString kLogin = QStringLiteral("auth.login");
const QString kPing = QStringLiteral("auth.ping");

Result<QJsonValue> ok(const QJsonValue &data = QJsonObject())
{
    return Result<QJsonValue>::success(envelope(QStringLiteral("ok"), data));
}
Result<QJsonValue> fails(const QString &text)
{
    return Result<QJsonValue>::failure(text);
}

class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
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

    void connectNow()
    {
        const Result<QString> token = await(session.connectWithAuth(
            QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("dbuser"), QStringLiteral("dbpass")));
        ASSERT_TRUE(token.ok);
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

TEST_F(SessionTest, ConnectLogsWithoutTheTokenAndStartsTheHeartbeat)
{
    connectNow();
    ASSERT_EQ(bridge.count(QStringLiteral("connect")), 1);
    const ConnectArgs &args = bridge.calls.first().connect;
    EXPECT_EQ(args.servidorDb, QStringLiteral("srv")); // empty means the server's host
    EXPECT_EQ(args.portaDb, 5432);
    EXPECT_EQ(args.ambienteNfe, 2);
    EXPECT_EQ(args.password, QStringLiteral("dbpass"));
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
    const Result<QJsonValue> reply = await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    EXPECT_EQ(reply.error, QStringLiteral("Não conectado ao servidor"));
    EXPECT_TRUE(bridge.calls.isEmpty());
    EXPECT_TRUE(log.getEntries().isEmpty());
}

TEST_F(SessionTest, SendLogsMaskedParamsAndSendsThemUnchanged)
{
    connectNow();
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
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 5);
    bridge.calls.clear();
    int listings = 0;
    bool retryFails = false;
    bridge.onSend = [&](const BridgeCall &call) {
        if (call.command == kLogin)
            return ok(QJsonObject{{QStringLiteral("token"), QStringLiteral("erp-token-2")}});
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
    EXPECT_EQ(kinds.join(u','),
              QStringLiteral("send produto.listar,disconnect ,connect ,send auth.login,send produto.listar"));
    const QList<BridgeCall> sends = bridge.callsOf(QStringLiteral("send"));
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
    EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
    EXPECT_EQ(expired, 0);
    EXPECT_TRUE(session.isConnected());

    // The retry's own failure is the caller's answer; nothing retries twice.
    listings = 0;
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
    session.disconnect();
}

TEST_F(SessionTest, ChainAttemptsFiveTimesAtItsWaitsThenGivesUp)
{
    connectNow();
    setTimings(15, {30, 60, 90, 120});
    session.startHeartbeat();
    bridge.onConnect = [](const BridgeCall &) {
        return Result<QString>::failure(QStringLiteral("Connection refused"));
    };
    bridge.onSend = [](const BridgeCall &) { return fails(QStringLiteral("Broken pipe (os error 32)")); };

    ASSERT_TRUE(spinUntil([&] { return logged(QStringLiteral("ERROR doReconnect: desistindo após 5 tentativas")); }));
    spinFor(250); // nothing goes on by itself afterwards

    const QList<BridgeCall> attempts = bridge.callsOf(QStringLiteral("connect")).mid(1);
    ASSERT_EQ(attempts.size(), 5);
    const std::array<int, 4> waits{30, 60, 90, 120};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const qint64 gap = attempts[static_cast<int>(i) + 1].atMs - attempts[static_cast<int>(i)].atMs;
        EXPECT_GE(gap, waits[i]) << "after attempt " << i + 1;
        EXPECT_LT(gap, waits[i] + 200) << "after attempt " << i + 1;
    }
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kPing), 1); // the link is down: no more pings
    EXPECT_TRUE(logged(QStringLiteral("WARN heartbeat: conexão perdida — Broken pipe (os error 32)")));
    EXPECT_TRUE(logged(QStringLiteral("WARN doReconnect: próxima tentativa em 0.03s...")));
    EXPECT_TRUE(logged(QStringLiteral("WARN doReconnect: próxima tentativa em 0.12s...")));
    EXPECT_EQ(statuses.first(), Status(true, false));
    EXPECT_EQ(statuses.last(), Status(true, false));
    EXPECT_EQ(statuses.count(Status(true, true)), 5);
    EXPECT_FALSE(session.hasReconnectChain());
    EXPECT_FALSE(session.isReconnecting());
    EXPECT_EQ(await(session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"))).error,
              QStringLiteral("Não conectado ao servidor"));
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
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), 0); // nobody logged in
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
    EXPECT_TRUE(session.isConnected());
    EXPECT_TRUE(session.isHeartbeatActive());
}

TEST_F(SessionTest, HeartbeatLeavesTheSessionAloneOnOtherAnswers)
{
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
        ASSERT_TRUE(spinUntil([&] { return bridge.count(QStringLiteral("send"), kPing) >= before + 3; }));
    }
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(session.isConnected());
}

TEST_F(SessionTest, RefusedOrFailedReloginSignalsSessionExpired)
{
    struct Case
    {
        Result<QJsonValue> answer;
        const char *line;
    };
    const std::vector<Case> cases = {
        {Result<QJsonValue>::success(
             envelope(QStringLiteral("error"), QJsonObject(), QStringLiteral("Senha inválida"))),
         "WARN doReconnect: re-login falhou — Senha inválida"},
        {Result<QJsonValue>::success(QJsonObject{{QStringLiteral("status"), QStringLiteral("erro")}}),
         "WARN doReconnect: re-login falhou — undefined"},
        // A fault during the re-login does not reconnect once more.
        {fails(QStringLiteral("Broken pipe")), "WARN doReconnect: re-login erro — Error: Broken pipe"},
    };
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        bridge.calls.clear();
        statuses.clear();
        expired = 0;
        bridge.onSend = [&](const BridgeCall &) { return c.answer; };
        EXPECT_TRUE(await(session.doReconnect()));
        EXPECT_TRUE(logged(QString::fromUtf8(c.line)));
        EXPECT_EQ(expired, 1);
        EXPECT_EQ(statuses, QList<Status>({{true, true}, {false, false}}));
        EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
        EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), 1);
    }
}

TEST_F(SessionTest, NoReloginWithoutARememberedCompany)
{
    EXPECT_FALSE(await(session.doReconnect())); // never connected
    EXPECT_TRUE(bridge.calls.isEmpty());

    connectNow();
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
    ASSERT_TRUE(spinUntil([&] { return logged(QStringLiteral("WARN doReconnect: próxima tentativa em 0.1s...")); }));
    const int logins = bridge.count(QStringLiteral("send"), kLogin);

    session.disconnect();
    serverBack = true;
    spinFor(350);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 2); // the first connect and attempt 1 only
    EXPECT_EQ(bridge.count(QStringLiteral("send"), kLogin), logins);
    EXPECT_FALSE(session.hasReconnectChain());
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.isHeartbeatActive());
    EXPECT_EQ(session.getToken(), QString());
    EXPECT_EQ(statuses.last(), Status(false, false));
    EXPECT_EQ(logLines().filter(QStringLiteral("INFO disconnect")).size(), 1);
}

TEST_F(SessionTest, DisconnectDropsTheReconnectionOfACommandStillUnderWay)
{
    connectNow();
    catalogue.login(QStringLiteral("ana"), QStringLiteral("s3"), 1);
    bridge.deferSends = true;
    QFuture<Result<QJsonValue>> reply = session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar"));
    ASSERT_EQ(bridge.pending.size(), 1);
    session.disconnect();
    fulfil(bridge.pending.first(), fails(QStringLiteral("Connection reset by peer")));
    EXPECT_EQ(await(reply).error, QStringLiteral("Connection reset by peer"));
    spinFor(50);
    EXPECT_EQ(bridge.count(QStringLiteral("connect")), 1);
    EXPECT_FALSE(session.hasReconnectChain());
}

TEST_F(SessionTest, AnswersAfterTheManagerIsGoneAreDropped)
{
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
    EXPECT_EQ(reply.resultCount(), 0); // cancelled, never delivered to a dead manager
}
