#pragma once

// Runs tasks one after another, in the order they were posted, on one thread
// of its own. Posting costs a lock and, only when the thread sleeps, one
// wake-up; the thread takes the next task without any pool's bookkeeping, so
// a command posted while the previous one runs never waits for a wake-up.

#include "core/bridge/queuedrun.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvala {

class SerialThread
{
public:
    SerialThread();
    // Runs every task posted so far, then ends the thread.
    ~SerialThread();
    SerialThread(const SerialThread &) = delete;
    SerialThread &operator=(const SerialThread &) = delete;

    // Queues `work`; the future finishes with its result once it has run.
    template <typename Work>
    auto run(Work work)
    {
        return runQueued(*this, std::move(work));
    }

    // Queues a task that reports nothing.
    void post(std::function<void()> task);

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_sleeping = false;
    bool m_stopping = false;
    std::thread m_thread; // last: started once the members above exist
};

} // namespace orvala
