// Demo server speed, every figure beside a baseline of the same bytes taken
// in the same run:
//
// - a plain socket client against the demo server, for auth.ping and a
//   50-row listing, beside the same client against a bare loopback server
//   that answers every line at once with the very bytes the demo server
//   answered (the request bytes are the same too): what the server's work
//   adds to an exchange of that size;
// - the client core (TcpState::send) against the demo server beside the
//   client core against the bare server with the same answer;
// - the in-process time of listings (dispatch, SQL, JSON), in microseconds;
// - commands per second over loopback with 1 and with 8 concurrent clients.

#include "core/log/logstate.h"
#include "core/session/tcpstate.h"
#include "core/session/wirecodec.h"
#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"
#include "tests/core/scriptedserver.h"
#include "tests/e2e/demoserverprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace orvala;

namespace {

// The main thread sleeps this long between releasing and stopping the client threads in each
// throughput run.
constexpr double kSeconds = 2.0;

// Both request prefixes end inside the token's string; callers append the token and "\"}" (plus
// "\n" on a socket) to complete the line.
const std::string kListLine = R"({"command":"usuario.listar","data":{"limite":50,"offset":0},"token":")";
const std::string kPingLine = R"({"command":"auth.ping","data":{},"token":")";

// A blocking client on a plain socket, logged in as admin in company 1.
struct RawClient
{
    std::unique_ptr<test::ScriptedConnection> conn;
    std::string token;

    // Two raw login lines: "auth" with an empty token yields a database token, which then goes
    // into "auth.login"; the token from that second answer is kept.
    bool open(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            return false;
        conn = std::make_unique<test::ScriptedConnection>(fd);
        std::string line;
        conn->write(
            R"({"command":"auth","data":{"database":"orvala_demo","password":"orvala","username":"orvala"},"token":""})"
            "\n");
        if (!conn->readLine(line))
            return false;
        // An answer that is not JSON, or has no data.token, leaves this empty, and the login below
        // then carries an empty token.
        const std::string dbToken = QJsonDocument::fromJson(QByteArray::fromStdString(line))
                                        .object()
                                        .value(QStringLiteral("data"))
                                        .toObject()
                                        .value(QStringLiteral("token"))
                                        .toString()
                                        .toStdString();
        conn->write(R"({"command":"auth.login","data":{"empresa_cod":1,"login":"admin","senha":"admin"},"token":")"
                    + dbToken + "\"}\n");
        if (!conn->readLine(line))
            return false;
        token = QJsonDocument::fromJson(QByteArray::fromStdString(line))
                    .object()
                    .value(QStringLiteral("data"))
                    .toObject()
                    .value(QStringLiteral("token"))
                    .toString()
                    .toStdString();
        // True only when the second answer carried a token.
        return !token.empty();
    }
};

// A plain connection to `port` (no login).
std::unique_ptr<test::ScriptedConnection> connectRaw(quint16 port)
{
    // No login is done, so a bare server that answers every line can be reached directly; nullptr
    // when the connect fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return nullptr;
    return std::make_unique<test::ScriptedConnection>(fd);
}

// Median microseconds of one exchange of `line` over `conn` (n of them);
// `answer` gets the last answer, line feed included.
double exchangeMicros(test::ScriptedConnection &conn, const std::string &line, int n, std::string *answer)
{
    std::vector<double> times;
    std::string got;
    // n + 50 exchanges run; the first 50 are warm-up and are not recorded.
    for (int i = 0; i < n + 50; ++i) {
        QElapsedTimer t;
        t.start();
        // Each time spans one write plus reading one whole answer line.
        conn.write(line);
        if (!conn.readLine(got))
            return -1;
        if (i >= 50)
            times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
    }
    // This answer, with a line feed appended, is what bareMicros later writes back for every line.
    if (answer)
        *answer = got + "\n";
    std::sort(times.begin(), times.end());
    // The median is the upper middle for an even count, e.g. index 1500 of 3000 sorted times.
    return times[times.size() / 2];
}

// The same exchange against a bare server that answers `answer` at once.
double bareMicros(const std::string &line, const std::string &answer, int n)
{
    // This server reads each line and writes the given answer, with no login and no look at the
    // request; it lives only for this call.
    test::ScriptedServer server([&answer](test::ScriptedConnection &c) {
        std::string got;
        while (c.readLine(got))
            c.write(answer);
    });
    auto conn = connectRaw(server.port());
    // -1 when the connection cannot be made.
    return conn ? exchangeMicros(*conn, line, n, nullptr) : -1;
}

// Commands per second over `clients` concurrent connections.
double throughput(quint16 port, int clients, const std::string &prefix, std::size_t *answerBytes)
{
    // done counts answers read, go releases all threads together, stop ends their loops, and ready
    // counts threads past their login attempt.
    std::atomic<long> done{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            RawClient c;
            const bool ok = c.open(port);
            // Counted whether or not the login worked, so the wait below ends even when a client
            // fails.
            ++ready;
            if (!ok)
                return;
            // Each thread completes the prefix with its own session's token.
            const std::string line = prefix + c.token + "\"}\n";
            std::string answer;
            while (!go)
                std::this_thread::yield();
            while (!stop) {
                c.conn->write(line);
                if (!c.conn->readLine(answer))
                    return;
                // Holds the size of the last answer read.
                if (answerBytes)
                    *answerBytes = answer.size();
                ++done;
            }
        });
    }
    // Logins finish before the timer starts, so they stay out of the timed window.
    while (ready < clients)
        std::this_thread::yield();
    QElapsedTimer t;
    t.start();
    go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSeconds * 1000)));
    stop = true;
    const double elapsed = static_cast<double>(t.nsecsElapsed()) / 1e9;
    for (auto &th : threads)
        th.join();
    // E.g. 40,000 answers in 2.0 s gives 20,000 commands/s.
    return static_cast<double>(done.load()) / elapsed;
}

// Microseconds per command of the client core for `command`, over `n` sends.
double clientCoreMicros(TcpState &tcp, const QString &token, const QString &command, const QString &params, int n)
{
    // 50 warm-up sends whose results are ignored.
    for (int i = 0; i < 50; ++i)
        tcp.send(token, command, params);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        if (!tcp.send(token, command, params).ok)
            return -1;
    }
    // A mean rather than a median, e.g. 5000 sends in 100,000,000 ns give 20 us; the first failed
    // send returns -1.
    return static_cast<double>(t.nsecsElapsed()) / 1e3 / n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // 1. The client core against a bare loopback server.
    test::ScriptedServer bare([](test::ScriptedConnection &c) {
        // After acceptAuth(c), every line gets this one fixed answer, whatever command it names.
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line))
            c.write(R"({"data":{"valid":true},"message":"Sessão ativa","status":"ok"})"
                    "\n");
    });
    LogState bareLog;
    // bareLog is declared first, so it is destroyed after the TcpState that holds it.
    TcpState bareTcp(bareLog);
    ConnectParams params;
    params.host = QStringLiteral("127.0.0.1");
    params.port = bare.port();
    params.database = QStringLiteral("orvala_demo");
    params.username = QStringLiteral("orvala");
    params.password = QStringLiteral("orvala");
    // The Result's value is the token the later sends carry.
    const Result<QString> bareToken = bareTcp.connect(params);
    if (!bareToken.ok) {
        std::fprintf(stderr, "bare server: %s\n", qPrintable(bareToken.error));
        return 1;
    }
    const double baseUs =
        clientCoreMicros(bareTcp, bareToken.value, QStringLiteral("auth.ping"), QStringLiteral("{}"), 5000);
    bareTcp.disconnect();

    // 2. The listing inside the server, without the network.
    QTemporaryDir dir;
    // The data file sits in the temporary directory, so this database goes away with it.
    server::ServerSettings settings;
    settings.dataFile = dir.filePath(QStringLiteral("bench.sqlite"));
    server::Database db;
    // A returned error text means the open failed.
    if (auto error = db.open(settings.dataFile, settings)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(*error));
        return 1;
    }
    server::CommandDispatcher dispatcher(settings, db);
    // Runs one request line through the dispatcher and encodes the resolved reply with its request
    // id, with no socket involved.
    const auto call = [&dispatcher](const QByteArray &line) {
        server::Dispatch d = dispatcher.handleLine(line);
        return server::CommandDispatcher::encode(d.reply.resolve(), d.requestId);
    };
    const QByteArray dbToken =
        QJsonDocument::fromJson(
            call(R"({"command":"auth","data":{"database":"orvala_demo","password":"orvala","username":"orvala"}})"))
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("token"))
            .toString()
            .toUtf8();
    // auth.login carries the database token from the step above; its answer token authorises the
    // listings below.
    const QByteArray erpToken =
        QJsonDocument::fromJson(
            call(R"({"command":"auth.login","data":{"empresa_cod":1,"login":"admin","senha":"admin"},"token":")"
                 + dbToken + "\"}"))
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("token"))
            .toString()
            .toUtf8();
    const QByteArray listLine = QByteArray::fromStdString(kListLine) + erpToken + "\"}";
    // One untimed call: its item count is printed as the row count, and its bytes are later served
    // by the bare list server.
    const QByteArray sample = call(listLine);
    const int rows = QJsonDocument::fromJson(sample)
                         .object()
                         .value(QStringLiteral("data"))
                         .toObject()
                         .value(QStringLiteral("items"))
                         .toArray()
                         .size();
    // The orders and customers loops run a quarter of this, 500 calls.
    constexpr int kInProcess = 2000;
    QElapsedTimer t;
    t.start();
    qsizetype bytes = 0;
    for (int i = 0; i < kInProcess; ++i)
        bytes += call(listLine).size();
    const double listUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / kInProcess;

    // The same 50 rows serialised two ways, their query included: one
    // QJsonObject per row and the envelope as an object (the former way),
    // against the rows written straight to the wire form.
    const QString rowsSql =
        QStringLiteral("SELECT u.cod, u.nome, u.login, u.email, p.nome AS perfil, u.ativo = 1 AS ativo, "
                       "u.senha_hash IS NOT NULL AS senha_definida, u.criado_em FROM usuario u "
                       "JOIN usuario_empresa ue ON ue.usuario_cod = u.cod AND ue.empresa_cod = 1 "
                       "JOIN perfil p ON p.cod = u.perfil_cod ORDER BY u.nome COLLATE ptbr, u.cod LIMIT 50");
    // Column names passed to both row writers.
    const QStringList flags{QStringLiteral("ativo"), QStringLiteral("senha_definida")};
    // Per iteration, the cached query feeds one envelope: rows into a QJsonObject then compact
    // JSON plus 1 for the line feed, or rowsJson straight into encode; both carry a fixed total of
    // 64.
    auto timeRows = [&](bool direct) {
        QElapsedTimer timer;
        timer.start();
        qsizetype size = 0;
        for (int i = 0; i < kInProcess; ++i) {
            QSqlQuery *q = db.cached(rowsSql);
            server::Envelope e =
                direct
                    ? server::Envelope::success(QJsonObject{{QStringLiteral("total"), 64}}, QStringLiteral("items"),
                                                server::Database::rowsJson(*q, flags))
                    : server::Envelope::success(QJsonObject{
                        {QStringLiteral("items"), server::Database::rows(*q, flags)}, {QStringLiteral("total"), 64}});
            size += direct ? server::CommandDispatcher::encode(e, QJsonValue()).size()
                           : wire::toCompactJson(e.toJson()).size() + 1;
        }
        // Mean microseconds and mean bytes per envelope; the byte mean is an integer division.
        return std::make_pair(static_cast<double>(timer.nsecsElapsed()) / 1e3 / kInProcess, size / kInProcess);
    };
    // The object form is timed first, then the direct form, on the same database.
    const auto objectRows = timeRows(false);
    const auto directRows = timeRows(true);

    // The sales orders view's page: 50 orders with customer and seller names.
    const QByteArray ordersLine =
        R"({"command":"pdv.listarVendas","data":{"limite":50,"offset":0},"token":")" + erpToken + "\"}";
    t.restart();
    qsizetype ordersBytes = 0;
    for (int i = 0; i < kInProcess / 4; ++i)
        ordersBytes += call(ordersLine).size();
    // Divided by 500, the number of calls made.
    const double ordersUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / (kInProcess / 4);

    // The client core's own cost for the same 50-row answer, served at once.
    const std::string canned = sample.toStdString();
    // Replays the in-process sample to every line after acceptAuth, so the client core handles the
    // same answer bytes without server work.
    test::ScriptedServer bareList([&canned](test::ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line))
            c.write(canned);
    });
    // The connection settings from step 1 are reused; only the port changes.
    params.port = bareList.port();
    LogState bareListLog;
    TcpState bareListTcp(bareListLog);
    const Result<QString> bareListToken = bareListTcp.connect(params);
    // The token is not checked; a failed connect makes the sends fail and the figure -1.
    const double baseListUs = clientCoreMicros(bareListTcp, bareListToken.value, QStringLiteral("usuario.listar"),
                                               QStringLiteral(R"({"limite":50})"), 2000);
    bareListTcp.disconnect();

    // Text order: the first 50 of 20,000 names by the pt-BR collation (QCollator
    // per comparison), against SQLite's byte order on the same rows.
    constexpr int kNames = 20000;
    QSqlQuery names(db.handle());
    names.exec(QStringLiteral("CREATE TEMP TABLE bench_nomes (nome TEXT NOT NULL)"));
    // All 20,000 inserts go into one transaction.
    db.handle().transaction();
    names.prepare(QStringLiteral("INSERT INTO bench_nomes (nome) VALUES (?)"));
    // Eight prefixes that differ by accents and by case, chosen in turn by i % 8.
    static const char *const firsts[] = {"Açougue", "Atacadão", "ana", "Ana", "Érico", "Zélia", "Padaria", "Óptica"};
    for (int i = 0; i < kNames; ++i) {
        // 7919 is prime and shares no factor with 20,000, so i * 7919 % 20000 visits each number
        // once, out of order, e.g. i = 3 gives 3757.
        names.addBindValue(QString(QString::fromUtf8(firsts[i % 8]) + QStringLiteral(" Cliente ")
                                   + QString::number(i * 7919 % kNames)));
        names.exec();
    }
    db.handle().commit();
    // Ten runs, each stepping through every row the 50-row query returns; the result is mean
    // milliseconds per run.
    const auto timeOrder = [&](const QString &order) {
        QElapsedTimer timer;
        timer.start();
        constexpr int kRuns = 10;
        for (int i = 0; i < kRuns; ++i) {
            QSqlQuery *q = db.cached(QStringLiteral("SELECT nome FROM bench_nomes ORDER BY ") + order
                                     + QStringLiteral(" LIMIT 50"));
            while (q && q->next()) {
            }
        }
        return static_cast<double>(timer.nsecsElapsed()) / 1e6 / kRuns;
    };
    const double bytesOrderMs = timeOrder(QStringLiteral("nome"));
    // Same rows and query, only the ordering clause changed.
    const double ptbrOrderMs = timeOrder(QStringLiteral("nome COLLATE ptbr"));
    const QByteArray customersLine =
        R"({"command":"cliente.listar","data":{"ativo":"","limite":50,"offset":0},"token":")" + erpToken + "\"}";
    t.restart();
    for (int i = 0; i < kInProcess / 4; ++i)
        call(customersLine);
    const double customersUs = static_cast<double>(t.nsecsElapsed()) / 1e3 / (kInProcess / 4);

    // 3. The server process over loopback.
    test::DemoServerProcess process;
    QString error;
    if (!process.start({}, &error)) {
        std::fprintf(stderr, "demo server: %s\n", qPrintable(error));
        return 1;
    }
    LogState log;
    TcpState tcp(log);
    params.port = process.port();
    // conn.value is the database token; the login answer's data.token is used for every timed
    // command, and neither is checked.
    const Result<QString> conn = tcp.connect(params);
    const Result<QJsonValue> login = tcp.send(conn.value, QStringLiteral("auth.login"),
                                              QStringLiteral(R"({"empresa_cod":1,"login":"admin","senha":"admin"})"));
    const QString token =
        login.value.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
    // 3000 pings and 1000 listings over the same session.
    const double corePingUs = clientCoreMicros(tcp, token, QStringLiteral("auth.ping"), QStringLiteral("{}"), 3000);
    const double coreListUs =
        clientCoreMicros(tcp, token, QStringLiteral("usuario.listar"), QStringLiteral(R"({"limite":50})"), 1000);
    tcp.disconnect();

    std::size_t listBytes = 0;
    const double ping1 = throughput(process.port(), 1, kPingLine, nullptr);
    // Only the single-client listing run records its answer size.
    const double list1 = throughput(process.port(), 1, kListLine, &listBytes);
    const double ping8 = throughput(process.port(), 8, kPingLine, nullptr);
    const double list8 = throughput(process.port(), 8, kListLine, nullptr);

    // Like payloads: the demo server's exchange beside a bare one of the same bytes.
    RawClient raw;
    if (!raw.open(process.port())) {
        std::fprintf(stderr, "demo server: login failed\n");
        return 1;
    }
    std::string pingAnswer, listAnswer;
    const std::string pingRequest = kPingLine + raw.token + "\"}\n";
    const std::string listRequest = kListLine + raw.token + "\"}\n";
    // The answers captured here are what the bare servers replay, so each pair compares the same
    // request and answer bytes.
    const double serverPingUs = exchangeMicros(*raw.conn, pingRequest, 3000, &pingAnswer);
    const double serverListUs = exchangeMicros(*raw.conn, listRequest, 1000, &listAnswer);
    const double barePingUs = bareMicros(pingRequest, pingAnswer, 3000);
    const double bareListUs = bareMicros(listRequest, listAnswer, 1000);

    std::printf("plain socket client, median us per exchange, beside a bare server answering the same bytes:\n");
    std::printf("  auth.ping (%zu B -> %zu B):          demo server %8.1f us, bare %8.1f us, ratio %.2f\n",
                pingRequest.size(), pingAnswer.size(), serverPingUs, barePingUs, serverPingUs / barePingUs);
    std::printf("  usuario.listar 50 (%zu B -> %zu B): demo server %8.1f us, bare %8.1f us, ratio %.2f\n",
                listRequest.size(), listAnswer.size(), serverListUs, bareListUs, serverListUs / bareListUs);
    std::printf("client core (TcpState::send), mean us per command, beside the bare server with the same answer:\n");
    std::printf("  auth.ping:            demo server %8.1f us, bare %8.1f us, ratio %.2f\n", corePingUs, baseUs,
                corePingUs / baseUs);
    std::printf("  usuario.listar (50):  demo server %8.1f us, bare %8.1f us, ratio %.2f\n", coreListUs, baseListUs,
                coreListUs / baseListUs);
    std::printf("server in-process (no network), mean us per command:\n");
    std::printf("  usuario.listar (%d rows, %lld B):   %8.1f us\n", rows, static_cast<long long>(bytes / kInProcess),
                listUs);
    std::printf("  pdv.listarVendas (50, %lld B):     %8.1f us\n",
                static_cast<long long>(ordersBytes / (kInProcess / 4)), ordersUs);
    std::printf("  cliente.listar (50, pt-BR order):   %8.1f us\n", customersUs);
    std::printf("50 rows + envelope, one QJsonObject per row:       %8.1f us (%lld B)\n", objectRows.first,
                static_cast<long long>(objectRows.second));
    std::printf("50 rows + envelope, written straight to the wire: %8.1f us (%lld B)  = %.2f x the object form\n",
                directRows.first, static_cast<long long>(directRows.second), directRows.first / objectRows.first);
    std::printf("first 50 of %d names, byte order:                %8.2f ms\n", kNames, bytesOrderMs);
    std::printf("first 50 of %d names, pt-BR collation:           %8.2f ms  = %.2f x byte order\n", kNames, ptbrOrderMs,
                ptbrOrderMs / bytesOrderMs);
    std::printf("demo server, 1 client,  auth.ping:          %9.0f commands/s\n", ping1);
    std::printf("demo server, 1 client,  usuario.listar(50): %9.0f commands/s (%zu B per answer)\n", list1, listBytes);
    std::printf("demo server, 8 clients, auth.ping:          %9.0f commands/s\n", ping8);
    std::printf("demo server, 8 clients, usuario.listar(50): %9.0f commands/s\n", list8);
    // Server time in-process for the listing, over the client core's cost for the same answer from
    // the bare server.
    std::printf("server listing in-process / client core on the same answer: %.3f\n", listUs / baseListUs);
    return 0;
}
