#pragma once

#include <QFuture>
#include <QPromise>

#include <memory>
#include <type_traits>

namespace orvala {

// Posts `work` to `queue` (anything with post(std::function<void()>)) and
// returns a future that finishes with its result once it has run.
template <typename Queue, typename Work>
auto runQueued(Queue &queue, Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    queue.post([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    });
    return future;
}

} // namespace orvala
