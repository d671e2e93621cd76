#pragma once

// What a handler gives back: an answer at once, or work for the thread pool
// followed by a step on the server's own thread that makes the answer.

#include "server/envelope.h"

#include <QFuture>

#include <functional>

namespace orvala::server {

struct Reply
{
    Reply(Envelope envelope) : now(std::move(envelope)) {} // NOLINT(google-explicit-constructor)

    static Reply deferred(QFuture<void> work, std::function<Envelope()> finish)
    {
        Reply r{Envelope()};
        r.work = std::move(work);
        r.finish = std::move(finish);
        return r;
    }

    bool isDeferred() const { return bool(finish); }

    // Waits for the background part, then makes the answer: for callers that
    // have no event loop to wait on (tests, benchmarks).
    Envelope resolve()
    {
        if (!isDeferred())
            return now;
        work.waitForFinished();
        return finish();
    }

    Envelope now;
    QFuture<void> work;
    std::function<Envelope()> finish;
};

} // namespace orvala::server
