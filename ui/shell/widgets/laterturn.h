#pragma once

#include <QObject>
#include <QTimer>

#include <utility>

namespace orvala {

// Runs `work` on a later turn of the event loop, unless `context` is gone
// by then. A queued call (what a zero-delay QTimer::singleShot is) runs in
// the same batch of posted events as the event that queued it, so the work
// of both makes one long stall; a timer of its own lets the events and
// timers already waiting (input, painting, other timers) run first.
template <typename Work>
void inLaterTurn(QObject *context, Work &&work)
{
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::forward<Work>(work)]() mutable {
        timer->deleteLater();
        work();
    });
    timer->start(0);
}

} // namespace orvala
