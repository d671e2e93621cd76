#include "tests/services/fakebridge.h"
#include "ui/services/whenready.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace orvala;
using namespace orvala::test;

TEST(WhenReady, DeliversTheValueOnTheReceiversThread)
{
    QObject receiver;
    int got = 0;
    Qt::HANDLE thread = nullptr;
    whenReady(&receiver, QtConcurrent::run([] { return 42; }), [&](int value) {
        got = value;
        thread = QThread::currentThreadId();
    });
    ASSERT_TRUE(spinUntil([&] { return got != 0; }));
    EXPECT_EQ(got, 42);
    EXPECT_EQ(thread, QThread::currentThreadId());
    // The watcher goes away after use.
    spinUntil([&] { return receiver.children().isEmpty(); }, 1000);
    EXPECT_TRUE(receiver.children().isEmpty());
}

TEST(WhenReady, AFutureLeftWithoutValueDeliversACancelledResult)
{
    QObject receiver;
    std::optional<Result<int>> got;
    {
        auto promise = startedPromise<Result<int>>();
        whenReady(&receiver, promise->future(), [&](const Result<int> &r) { got = r; });
    } // the promise goes away unfinished
    ASSERT_TRUE(spinUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->error, QStringLiteral("Operação cancelada"));
}

TEST(WhenReady, ASecondAnswerToTheSamePromiseIsDroppedNotDeliveredOrACrash)
{
    QObject receiver;
    std::vector<int> got;
    auto promise = startedPromise<Result<int>>();
    whenReady(&receiver, promise->future(), [&](const Result<int> &r) { got.push_back(r.value); });
    fulfil(promise, Result<int>::success(1));
    fulfil(promise, Result<int>::success(2));
    spinFor(50);
    EXPECT_EQ(got, std::vector<int>{1});
}

// Receivers destroyed while their answers are produced on other threads: the
// answers are dropped, nothing touches a dead receiver (run under ASan).
TEST(WhenReady, AnswersForDestroyedReceiversAreDropped)
{
    constexpr int kReceivers = 2000;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<int> delivered{0};
    std::vector<SharedPromise<Result<QString>>> promises;
    std::vector<QObject *> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        auto *receiver = new QObject;
        auto promise = startedPromise<Result<QString>>();
        promises.push_back(promise);
        receivers.push_back(receiver);
        whenReady(receiver, promise->future(), [receiver, &delivered](const Result<QString> &r) {
            // Touches the receiver: a dead one would be caught by ASan.
            receiver->setObjectName(r.value);
            ++delivered;
        });
    }
    // Half of the receivers die before their answer, the rest after it was
    // produced but before it was delivered, or are kept.
    for (int i = 0; i < kReceivers; i += 2)
        delete receivers[static_cast<std::size_t>(i)];
    for (int i = 0; i < kReceivers; ++i) {
        auto promise = promises[static_cast<std::size_t>(i)];
        pool.start([promise, i] { fulfil(promise, Result<QString>::success(QString::number(i))); });
    }
    pool.waitForDone();
    for (int i = 1; i < kReceivers; i += 4)
        delete receivers[static_cast<std::size_t>(i)];
    spinUntil([&] { return delivered.load() >= kReceivers / 4; }, 5000);
    spinFor(20);
    EXPECT_EQ(delivered.load(), kReceivers / 4);
    for (int i = 3; i < kReceivers; i += 4) {
        EXPECT_EQ(receivers[static_cast<std::size_t>(i)]->objectName(), QString::number(i));
        delete receivers[static_cast<std::size_t>(i)];
    }
}

// One queued call per result: results reach their receivers in the order
// their futures finished, whichever receivers they belong to, and receivers
// destroyed while the futures finish on other threads get nothing.
TEST(WhenReady, ResultsArriveInTheOrderTheirFuturesFinished)
{
    constexpr int kResults = 300;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QObject first, second;
    std::vector<int> order;
    for (int i = 0; i < kResults; ++i)
        whenReady(i % 2 ? &first : &second, QtConcurrent::run(&pool, [i] { return i; }),
                  [&order](int value) { order.push_back(value); });
    pool.waitForDone();
    ASSERT_TRUE(spinUntil([&] { return order.size() == std::size_t(kResults); }));
    for (int i = 0; i < kResults; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_TRUE(first.children().isEmpty());
}

TEST(WhenReady, ReceiversDestroyedWhileTheirFuturesFinishGetNothing)
{
    constexpr int kReceivers = 1000;
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    std::atomic<int> delivered{0};
    std::vector<QObject *> receivers;
    std::atomic<bool> go{false};
    for (int i = 0; i < kReceivers; ++i) {
        auto *receiver = new QObject;
        receivers.push_back(receiver);
        whenReady(receiver,
                  QtConcurrent::run(&pool,
                                    [&go, i] {
                                        while (!go.load())
                                            QThread::yieldCurrentThread();
                                        return QString::number(i);
                                    }),
                  [receiver, &delivered](const QString &value) {
                      receiver->setObjectName(value); // a dead receiver would be caught by ASan
                      ++delivered;
                  });
    }
    go = true;
    // Deleted while the pool finishes their futures.
    for (int i = 0; i < kReceivers; i += 2)
        delete receivers[std::size_t(i)];
    pool.waitForDone();
    spinUntil([&] { return delivered.load() >= kReceivers / 2; }, 5000);
    spinFor(20);
    EXPECT_EQ(delivered.load(), kReceivers / 2);
    for (int i = 1; i < kReceivers; i += 2) {
        EXPECT_EQ(receivers[std::size_t(i)]->objectName(), QString::number(i));
        delete receivers[std::size_t(i)];
    }
}
