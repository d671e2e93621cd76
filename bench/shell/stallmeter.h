#pragma once

// The longest stall of the UI thread: the longest gap between two ticks of a
// 1 ms timer on it, and the most CPU time the thread used between two ticks
// (Linux). On a machine busy with other work the wall-clock gaps include time
// the thread was not scheduled at all; the CPU figure is the work done in one
// go.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

#ifdef __linux__
#include <time.h>
#endif

namespace orvala::bench {

// CPU time the calling thread has used, in ns (0 where unknown).
inline qint64 threadCpuNs()
{
#ifdef __linux__
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
#else
    return 0;
#endif
}

struct Gap
{
    double wallMs = 0; // longest time between two ticks
    double cpuMs = 0;  // the most UI-thread CPU time between two ticks
};

// Runs the event loop until `done` holds (and then `tailMs` more), with a
// 1 ms timer on this thread; returns the longest gap between two ticks.
template <typename Done>
Gap longestGap(Done done, int tailMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNs();
    qint64 worst = 0;
    qint64 worstCpu = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    auto sample = [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        worst = std::max(worst, now - last);
        worstCpu = std::max(worstCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QObject::connect(&tick, &QTimer::timeout, sample);
    tick.start();
    qint64 doneAt = -1;
    while (doneAt < 0 || clock.elapsed() - doneAt < tailMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (doneAt < 0 && done())
            doneAt = clock.elapsed();
    }
    sample();
    return {worst / 1e6, worstCpu / 1e6};
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace orvala::bench
