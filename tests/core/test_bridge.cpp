#include "core/bridge/nativebridge.h"
#include "core/bridge/serialthread.h"
#include "tests/core/scriptedserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <numeric>
#include <thread>

using namespace orvala;
using test::ScriptedConnection;
using test::ScriptedServer;

namespace {

ConnectArgs argsFor(quint16 port)
{
    ConnectArgs a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.database = QStringLiteral("orvala_demo");
    a.username = QStringLiteral("orvala");
    a.password = QStringLiteral("orvala");
    a.servidorDb = QStringLiteral("127.0.0.1");
    return a;
}

} // namespace

TEST(NativeBridge, FreshStartHasNoLogsAndNoSession)
{
    NativeBridge bridge;
    EXPECT_TRUE(bridge.get_logs().result().isEmpty());
    const Result<QJsonValue> r =
        bridge.send_command(QString(), QStringLiteral("auth.ping"), QStringLiteral("{}")).result();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Não conectado ao servidor"));
}

TEST(NativeBridge, OutOfRangeArgumentsNeverReachTheServer)
{
    ScriptedServer server([](ScriptedConnection &c) { test::acceptAuth(c); });
    NativeBridge bridge;
    struct Case
    {
        qint64 ConnectArgs::*field;
        qint64 value;
        const char *error;
    };
    const Case cases[] = {
        {&ConnectArgs::port, 65536, "Valor inválido para a porta do servidor: 65536 (deve estar entre 0 e 65535)"},
        {&ConnectArgs::port, -1, "Valor inválido para a porta do servidor: -1 (deve estar entre 0 e 65535)"},
        {&ConnectArgs::portaDb, 70000,
         "Valor inválido para a porta do banco de dados: 70000 (deve estar entre 0 e 65535)"},
        {&ConnectArgs::ambienteNfe, 256, "Valor inválido para o ambiente da NF-e: 256 (deve estar entre 0 e 255)"},
    };
    for (const Case &c : cases) {
        ConnectArgs args = argsFor(server.port());
        args.*c.field = c.value;
        const Result<QString> r = bridge.connect_orvala(args).result();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(bridge.get_logs().result().isEmpty());

    const Result<QString> r = bridge.connect_orvala(argsFor(server.port())).result();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(NativeBridge, RunsCommandsOffTheCallingThreadAndKeepsTheirOrder)
{
    ScriptedServer server([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        int n = 0;
        while (c.readLine(line))
            c.write("{\"status\":\"ok\",\"data\":{\"n\":" + std::to_string(++n) + "}}\n");
    });
    NativeBridge bridge;
    const Result<QString> token = bridge.connect_orvala(argsFor(server.port())).result();
    ASSERT_TRUE(token.ok) << token.error.toStdString();
    QList<QFuture<Result<QJsonValue>>> futures;
    for (int i = 0; i < 20; ++i)
        futures << bridge.send_command(token.value, QStringLiteral("auth.ping"), QStringLiteral("{}"));
    for (int i = 0; i < 20; ++i) {
        const Result<QJsonValue> r = futures[i].result();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value[QStringLiteral("data")][QStringLiteral("n")].toInt(), i + 1);
    }
    bridge.disconnect_server().waitForFinished();
    EXPECT_EQ(bridge.send_command(token.value, QStringLiteral("auth.ping"), QStringLiteral("{}")).result().error,
              QStringLiteral("Não conectado ao servidor"));
    bridge.clear_logs().waitForFinished();
    EXPECT_TRUE(bridge.get_logs().result().isEmpty());
}

// After a burst of commands the log file holds each command's request and
// answer, in the order sent, when the bridge is destroyed as soon as the last
// answer came.
TEST(NativeBridge, LogFileHoldsEveryExchangeInOrderWhenTheBridgeEnds)
{
    ScriptedServer server([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line))
            c.write("{\"status\":\"ok\"}\n");
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvala-erp.log"));
    constexpr int kCommands = 200;
    {
        NativeBridge bridge;
        bridge.set_log_path(path).waitForFinished();
        const Result<QString> token = bridge.connect_orvala(argsFor(server.port())).result();
        ASSERT_TRUE(token.ok) << token.error.toStdString();
        QFuture<Result<QJsonValue>> last;
        for (int i = 0; i < kCommands; ++i)
            last = bridge.send_command(token.value, QStringLiteral("cmd.%1").arg(i), QStringLiteral("{}"));
        ASSERT_TRUE(last.result().ok);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList exchanges;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.contains(QStringLiteral("] [SEND] CMD ")))
            exchanges << QStringLiteral("SEND ") + line.section(u' ', 4, 4);
        else if (line.contains(QStringLiteral("] [RECV] CMD ")))
            exchanges << QStringLiteral("RECV ") + line.section(u' ', 4, 4);
    }
    QStringList expected;
    for (int i = 0; i < kCommands; ++i)
        expected << QStringLiteral("SEND cmd.%1").arg(i) << QStringLiteral("RECV cmd.%1").arg(i);
    EXPECT_EQ(exchanges, expected);
}

// The login view closes the old session and opens a new one at once, maybe
// while an exchange still holds the session: the close, asked first, must
// never land after the open.
TEST(NativeBridge, EndsPromptlyWhileAnExchangeWaitsOnASilentServer)
{
    std::promise<void> requestSeen;
    ScriptedServer server([&](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        c.readLine(line);
        requestSeen.set_value();
        while (c.readLine(line)) {
        }
    });
    QFuture<Result<QJsonValue>> pending;
    {
        NativeBridge bridge;
        const Result<QString> token = bridge.connect_orvala(argsFor(server.port())).result();
        ASSERT_TRUE(token.ok);
        pending = bridge.send_command(token.value, QStringLiteral("lento.nunca"), QStringLiteral("{}"));
        requestSeen.get_future().wait();
    } // would wait out the 30-second receive timeout without the interrupt
    ASSERT_TRUE(pending.isFinished());
    EXPECT_FALSE(pending.result().ok);
}

// A pool of several threads starts queued work in any order; the queue on
// top of it keeps the order asked for: a task starts only after the one
// before it has finished, even when that one is slow.
TEST(SerialQueue, RunsTasksInTheOrderPostedOnAPoolThatWouldReorderThem)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    SerialQueue queue(pool);
    std::mutex mutex;
    std::vector<int> order;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QList<QFuture<int>> futures;
    futures << queue.run([&] {
        released.wait(); // the first task is held back
        std::lock_guard lock(mutex);
        order.push_back(1);
        return 1;
    });
    for (int i = 2; i <= 20; ++i) {
        futures << queue.run([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            return i;
        });
    }
    QThread::msleep(30);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty()) << "a later task ran before the first one finished";
    }
    release.set_value();
    for (int i = 0; i < futures.size(); ++i)
        EXPECT_EQ(futures[i].result(), i + 1);
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(order, expected);
    pool.waitForDone();
}

// The exchanges' own thread: tasks posted from several threads each run
// after the ones their thread posted before, one at a time, and every task
// posted before the queue is destroyed still runs.
TEST(SerialThread, RunsTasksOneAtATimeInTheOrderPostedAndAllOfThemBeforeItEnds)
{
    constexpr int kPerPoster = 500;
    std::mutex mutex;
    std::vector<int> order[2];
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    QList<QFuture<int>> futures[2];
    {
        SerialThread queue;
        auto poster = [&](int which) {
            for (int i = 0; i < kPerPoster; ++i) {
                futures[which] << queue.run([&, which, i] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    {
                        std::lock_guard lock(mutex);
                        order[which].push_back(i);
                    }
                    running.fetch_sub(1);
                    return i;
                });
            }
        };
        std::thread a(poster, 0);
        std::thread b(poster, 1);
        a.join();
        b.join();
    } // destroyed with tasks still queued
    EXPECT_FALSE(overlapped);
    std::vector<int> expected(kPerPoster);
    std::iota(expected.begin(), expected.end(), 0);
    for (int which = 0; which < 2; ++which) {
        EXPECT_EQ(order[which], expected);
        ASSERT_EQ(futures[which].size(), kPerPoster);
        for (int i = 0; i < kPerPoster; ++i) {
            ASSERT_TRUE(futures[which][i].isFinished());
            EXPECT_EQ(futures[which][i].result(), i);
        }
    }
}

// The screenshot tool and the login view issue a disconnect and, without
// waiting, a connect. Here the control work is started by an executor that
// runs what it was given in the reverse order, as a busy pool may: the
// session that the connect opens must still stay open.
TEST(NativeBridge, DisconnectAskedForBeforeAConnectNeverClosesItsSession)
{
    ScriptedServer server([](ScriptedConnection &c) {
        test::acceptAuth(c);
        std::string line;
        while (c.readLine(line))
            c.write("{\"status\":\"ok\"}\n");
    });
    std::mutex mutex;
    std::vector<std::function<void()>> started;
    NativeBridge bridge([&](std::function<void()> task) {
        std::lock_guard lock(mutex);
        started.push_back(std::move(task));
    });
    auto runStartedInReverse = [&] {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex);
            tasks.swap(started);
        }
        std::thread worker([tasks = std::move(tasks)]() mutable {
            for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
                (*it)();
        });
        worker.join();
    };

    QFuture<Result<QString>> first = bridge.connect_orvala(argsFor(server.port()));
    runStartedInReverse();
    ASSERT_TRUE(first.result().ok);

    QFuture<void> disconnected = bridge.disconnect_server();
    QFuture<Result<QString>> connected = bridge.connect_orvala(argsFor(server.port()));
    runStartedInReverse();
    ASSERT_TRUE(disconnected.isFinished());
    const Result<QString> token = connected.result();
    ASSERT_TRUE(token.ok) << token.error.toStdString();
    EXPECT_TRUE(bridge.session().isConnected());
    const Result<QJsonValue> r =
        bridge.send_command(token.value, QStringLiteral("auth.ping"), QStringLiteral("{}")).result();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
}
