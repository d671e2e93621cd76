#pragma once

// Delivery of an asynchronous result to one receiving object.
//
// The callback runs on the receiver's thread, at most once, and only while the
// receiver lives: an answer that comes after the receiver is gone is dropped.

#include "core/bridge/readyfuture.h"
#include "core/session/result.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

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

// What whenReady keeps between the call and the delivery. `receiver` is
// made, read and cleared on the receiver's thread only; the thread that
// finishes the future never touches it.
template <typename Callback>
struct Delivery
{
    QPointer<QObject> receiver;
    Callback callback;
};

template <typename T, typename Callback>
void deliver(Callback &callback, const QFuture<T> &done)
{
    if constexpr (std::is_void_v<T>) {
        callback();
    } else {
        if (done.resultCount() > 0)
            callback(done.result());
        else
            callback(detail::missingValue<T>());
    }
}

// The same with a QFutureWatcher parented to the receiver: for receivers
// outside the application's main thread.
template <typename T, typename Callback>
void whenReadyWatched(QObject *receiver, QFuture<T> future, Callback &&callback)
{
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, cb = std::forward<Callback>(callback)]() mutable {
                         watcher->deleteLater();
                         deliver<T>(cb, watcher->future());
                     });
    watcher->setFuture(std::move(future));
}

} // namespace detail

// Calls `callback(value)` (or `callback()` for QFuture<void>) on `receiver`'s
// thread once `future` has finished, unless `receiver` was destroyed first.
//
// On the main thread this costs one queued call per result: the thread that
// finishes the future posts it to the application object (which outlives
// every receiver), and the call, on the main thread, delivers only while the
// receiver lives. Results reach their receivers in the order their futures
// finished. A future that ends without a value (cancelled, or its promise
// dropped) delivers missingValue().
template <typename T, typename Callback>
void whenReady(QObject *receiver, QFuture<T> future, Callback &&callback)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || receiver->thread() != app->thread() || QThread::currentThread() != app->thread()) {
        detail::whenReadyWatched(receiver, std::move(future), std::forward<Callback>(callback));
        return;
    }
    using Kept = detail::Delivery<std::decay_t<Callback>>;
    auto kept = std::make_shared<Kept>(Kept{QPointer<QObject>(receiver), std::forward<Callback>(callback)});
    // The application object lives as long as any receiver can.
    auto post = [kept](auto deliverNow) {
        if (QCoreApplication *home = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                home,
                [kept, deliverNow]() mutable {
                    if (kept->receiver)
                        deliverNow(kept->callback);
                },
                Qt::QueuedConnection);
        }
    };
    future
        .then(QtFuture::Launch::Sync,
              [post](QFuture<T> done) { post([done](auto &callback) { detail::deliver<T>(callback, done); }); })
        .onCanceled([post] { post([](auto &callback) { detail::deliver<T>(callback, QFuture<T>()); }); });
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
    // A promise is finished once: its continuation has run and is gone, so
    // a second answer is dropped.
    if (promise->future().isFinished())
        return;
    promise->addResult(std::move(value));
    promise->finish();
}

} // namespace orvala
