#pragma once

// Runs tasks one after another, in the order they were posted, on threads of
// a pool that may run other work (and several of this queue's neighbours) at
// the same time. A task starts only after the one posted before it has
// finished, whatever the pool's size and however its threads are scheduled.

#include "core/bridge/queuedrun.h"

#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace orvala {

class SerialQueue
{
public:
    // Starts a task on some thread, in no particular order with the others.
    using Executor = std::function<void(std::function<void()>)>;

    explicit SerialQueue(QThreadPool &pool) : m_start([&pool](std::function<void()> task) { pool.start(task); }) {}
    explicit SerialQueue(Executor start) : m_start(std::move(start)) {}
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues `work`; the future finishes with its result once it has run.
    template <typename Work>
    auto run(Work work)
    {
        return runQueued(*this, std::move(work));
    }

    // Queues a task that reports nothing.
    void post(std::function<void()> task)
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_draining)
            return;
        m_draining = true;
        m_start([this] { drain(); });
    }

private:
    // Runs the queued tasks in order on one pool thread until none is left.
    void drain()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty()) {
                    m_draining = false;
                    return;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    Executor m_start;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_draining = false;
};

} // namespace orvala
