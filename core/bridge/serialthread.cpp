#include "core/bridge/serialthread.h"

namespace orvala {

SerialThread::SerialThread() : m_thread([this] { loop(); }) {}

SerialThread::~SerialThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialThread::post(std::function<void()> task)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        wake = m_sleeping;
    }
    // Outside the lock, so that the thread does not wake only to wait for it.
    if (wake)
        m_wake.notify_one();
}

void SerialThread::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (m_tasks.empty()) {
            if (m_stopping)
                return;
            m_sleeping = true;
            m_wake.wait(lock);
            m_sleeping = false;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // what it holds goes before the lock is taken again
        lock.lock();
    }
}

} // namespace orvala
