// Prints the cost of one command through the bridge and the core, delivered
// to a receiver on the UI thread as views receive answers (whenReady), against
// a bare blocking socket exchange of the same bytes, measured in the same run
// against the same loopback server, for answers of 300 bytes, 100 kB and 5 MB
// (kB and MB of 10^3 and 10^6 bytes). `bench_core 300` runs the 300-byte
// answer alone (any prefix of a size's name).
//
// Then where a command's time goes: the core's exchange called on the
// calling thread, the same through the bridge's thread waited for without an
// event loop, delivered as above but each command sent only once the
// receiver has let go of the previous answer, and the JSON parse of the
// answer alone.

#include "core/bridge/nativebridge.h"
#include "core/session/wirecodec.h"
#include "tests/core/scriptedserver.h"
#include "ui/services/whenready.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;
using orvala::test::ScriptedConnection;
using orvala::test::ScriptedServer;

namespace {

std::string makeAnswer(std::size_t target)
{
    const std::string head = R"({"data":{"rows":[)";
    const std::string tail = R"(]},"message":"","pad":"","status":"ok"})";
    std::string rows;
    for (int i = 1; head.size() + rows.size() + tail.size() + 120 < target; ++i) {
        if (!rows.empty())
            rows += ',';
        const std::string n = std::to_string(i);
        rows += R"({"ativo":true,"cod":)" + n + R"(,"nome":"Produto ação número )" + n + R"(","preco":)"
                + std::to_string(i % 997) + ".45}";
    }
    std::string answer = head + rows + tail;
    if (answer.size() < target) // pad to the exact size
        answer.insert(answer.size() - std::string(R"(","status":"ok"})").size(), target - answer.size(), 'm');
    return answer + "\n";
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A bare exchange: write the request, read up to the line feed, reusing one buffer.
double bareExchange(quint16 port, const std::string &request, int iterations)
{
    orvala::net::NativeSocket socket;
    orvala::net::NativeSocket::connectTo("127.0.0.1:" + std::to_string(port), socket);
    std::string auth = "{\"command\":\"auth\"}\n";
    socket.writeAll(auth.data(), auth.size());
    std::vector<char> buffer(1 << 20);
    std::string line;
    auto readLine = [&] {
        line.clear();
        for (;;) {
            std::size_t n = 0;
            socket.readSome(buffer.data(), buffer.size(), n);
            if (n == 0)
                return;
            line.append(buffer.data(), n);
            if (line.back() == '\n')
                return;
        }
    };
    readLine();
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = Clock::now();
        socket.writeAll(request.data(), request.size());
        readLine();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return median(times);
}

// Back to back (the next command sent from inside the previous one's
// delivery, so the receiver lets go of that answer while the next one is
// read and parsed), or with `releaseFirst` each command sent once the
// receiver has let go of the previous answer.
double bridgeExchange(quint16 port, int iterations, const QString &logPath, bool releaseFirst = false)
{
    orvala::NativeBridge bridge;
    if (!logPath.isEmpty())
        bridge.set_log_path(logPath).waitForFinished();
    orvala::ConnectArgs args;
    args.host = QStringLiteral("127.0.0.1");
    args.port = port;
    args.database = QStringLiteral("bench");
    const auto token = bridge.connect_orvala(args).result();
    if (!token.ok) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(token.error));
        return -1;
    }
    // Delivered as views receive answers: in the running event loop, each
    // command sent from the previous one's delivery, never a blocking wait.
    QObject receiver;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(iterations));
    QEventLoop loop;
    bool failed = false;
    Clock::time_point t0;
    std::function<void()> next = [&] {
        t0 = Clock::now();
        orvala::whenReady(&receiver,
                          bridge.send_command(token.value, QStringLiteral("produto.listar"),
                                              QStringLiteral(R"({"limit":50,"busca":"ação"})")),
                          [&](const orvala::Result<QJsonValue> &answer) {
                              times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                              if (!answer.ok || !answer.value.isObject()) {
                                  std::fprintf(stderr, "send failed: %s\n", qPrintable(answer.error.left(200)));
                                  failed = true;
                              }
                              if (failed || int(times.size()) == iterations)
                                  loop.quit();
                              else if (releaseFirst)
                                  QMetaObject::invokeMethod(&receiver, next, Qt::QueuedConnection);
                              else
                                  next();
                          });
    };
    QMetaObject::invokeMethod(&receiver, next, Qt::QueuedConnection);
    loop.exec();
    if (failed)
        return -1;
    return median(times);
}

// The same command three ways, in one session: the core's exchange on this
// thread, through the bridge waited for, through the bridge delivered.
struct Breakdown
{
    double core = 0, waited = 0;
};

Breakdown breakdown(quint16 port, int iterations)
{
    orvala::NativeBridge bridge;
    orvala::ConnectArgs args;
    args.host = QStringLiteral("127.0.0.1");
    args.port = port;
    args.database = QStringLiteral("bench");
    const auto token = bridge.connect_orvala(args).result();
    if (!token.ok)
        return {};
    const QString command = QStringLiteral("produto.listar");
    const QString params = QStringLiteral(R"({"limit":50,"busca":"ação"})");
    std::vector<double> core, waited;
    for (int i = 0; i < iterations; ++i) {
        auto t0 = Clock::now();
        const auto direct = bridge.session().send(token.value, command, params);
        core.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        t0 = Clock::now();
        const auto viaPool = bridge.send_command(token.value, command, params).result();
        waited.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!direct.ok || !viaPool.ok)
            return {};
    }
    return {median(core), median(waited)};
}

double parseAlone(const std::string &answer, int iterations)
{
    const QByteArray line = QByteArray::fromStdString(answer).trimmed();
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        const auto t0 = Clock::now();
        QJsonValue value;
        orvala::wire::parseJson(line, value);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    struct Size
    {
        const char *name;
        std::size_t bytes;
        int iterations;
    };
    const Size sizes[] = {{"300 B", 300, 3000}, {"100 kB", 100'000, 300}, {"5 MB", 5'000'000, 15}};
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("bench.log"));
    std::vector<std::string> breakdownLines;
    std::printf("%-8s %12s %14s %14s %8s %8s %14s\n", "answer", "bare (us)", "bridge (us)", "+log file(us)", "ratio",
                "ratio+f", "bridge MB/s");
    // `bench_core 300` runs only the sizes whose name starts with the argument.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Size &s : sizes) {
        if (!QString::fromLatin1(s.name).startsWith(only))
            continue;
        const std::string answer = makeAnswer(s.bytes);
        ScriptedServer server([&](ScriptedConnection &c) {
            std::string line;
            if (!c.readLine(line))
                return;
            c.write(R"({"data":{"token":"bench-token"},"status":"ok"})"
                    "\n");
            while (c.readLine(line))
                c.write(answer);
        });
        // The same request bytes the core writes (the request id differs).
        const std::string request = R"({"command":"produto.listar","data":{"busca":"ação","limit":50},)"
                                    R"("request_id":"0123456789abcdef","token":"bench-token"})"
                                    "\n";
        bareExchange(server.port(), request, std::max(1, s.iterations / 10)); // warm up
        const double bare = bareExchange(server.port(), request, s.iterations);
        const double viaBridge = bridgeExchange(server.port(), s.iterations, QString());
        const double withFile = bridgeExchange(server.port(), s.iterations, logPath);
        const double released = bridgeExchange(server.port(), s.iterations, QString(), true);
        QFile::remove(logPath);
        const Breakdown b = breakdown(server.port(), s.iterations);
        const double parse = parseAlone(answer, std::max(3, s.iterations / 10));
        char text[200];
        std::snprintf(text, sizeof text, "%-8s %12.1f %12.1f %14.1f %12.1f %12.1f %10.1f\n", s.name, bare, b.core,
                      b.waited, viaBridge, released, parse);
        breakdownLines.push_back(text);
        std::printf("%-8s %12.1f %14.1f %14.1f %8.2f %8.2f %14.1f\n", s.name, bare, viaBridge, withFile,
                    viaBridge / bare, withFile / bare, (double(answer.size()) / 1e6) / (viaBridge / 1e6));
    }
    std::printf("\nwhere the time goes (us, medians): core = the exchange called on this thread; waited = through\n"
                "the bridge's thread, waited for; delivered = the bridge to a receiver's event loop, back to back\n"
                "(the receiver lets go of each answer while the next one is parsed: both threads then take the\n"
                "allocator's lock); released = the same, each command sent once the previous answer is let go;\n"
                "parse = the answer's JSON parse alone\n");
    std::printf("%-8s %12s %12s %14s %12s %12s %10s\n", "answer", "bare", "core", "waited", "delivered", "released",
                "parse");
    for (const std::string &line : breakdownLines)
        std::printf("%s", line.c_str());
    std::printf("\nratio: bridge and core (no log file) / bare exchange; ratio+f: with the native log file set.\n"
                "bridge MB/s: answer bytes per second (10^6), arriving parsed at the receiver, end to end.\n");
    return 0;
}
