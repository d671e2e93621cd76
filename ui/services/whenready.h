#pragma once

// Delivery of an asynchronous result to one receiving object.
//
// The callback runs on the receiver's thread, at most once, and only while the
// receiver lives: the watcher belongs to the receiver, so an answer that comes
// after the receiver is gone is dropped with it.

#include "core/bridge/readyfuture.h"
#include "core/session/result.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

namespace orvala {

namespace detail {

template <typename T>
struct IsResult : std::false_type
{
};
template <typename T>
struct IsResult<Result<T>> : std::true_type
{
};

// What a future that finished without a value (cancelled, or its producer
// went away) delivers.
template <typename T>
T missingValue()
{
    if constexpr (IsResult<T>::value)
        return T::failure(QStringLiteral("Operação cancelada"));
    else
        return T{};
}

} // namespace detail

// Calls `callback(value)` (or `callback()` for QFuture<void>) on `receiver`'s
// thread once `future` has finished, unless `receiver` was destroyed first.
template <typename T, typename Callback>
void whenReady(QObject *receiver, QFuture<T> future, Callback &&callback)
{
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, cb = std::forward<Callback>(callback)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         if constexpr (std::is_void_v<T>) {
                             cb();
                         } else {
                             if (done.resultCount() > 0)
                                 cb(done.result());
                             else
                                 cb(detail::missingValue<T>());
                         }
                     });
    watcher->setFuture(std::move(future));
}

// A promise that callbacks can share; finished once with `fulfil`.
template <typename T>
using SharedPromise = std::shared_ptr<QPromise<T>>;

template <typename T>
SharedPromise<T> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T>
void fulfil(const SharedPromise<T> &promise, T value)
{
    promise->addResult(std::move(value));
    promise->finish();
}

} // namespace orvala
