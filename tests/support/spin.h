#pragma once

// Runs the event loop in tests without a nested exec(): until a condition
// holds (or a time-out passes), or for a given time.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

namespace orvala::test {

// Runs the event loop until `done` holds or `timeoutMs` passes.
template <typename Pred>
bool spinUntil(Pred done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `future` finishes (or `timeoutMs` passes): its
// result, or a default value when it never finished.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 20000)
{
    spinUntil([&] { return future.isFinished(); }, timeoutMs);
    return future.isFinished() ? future.result() : T{};
}

} // namespace orvala::test
