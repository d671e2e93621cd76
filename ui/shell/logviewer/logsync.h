#pragma once

// How a list that was read before relates to the same log read again. A log
// only grows at its end and loses its oldest lines at the front (its length
// is capped), or is cleared; so the new reading is the old one without its
// first `dropFront` lines, followed by the lines from `appendFrom` on. When
// the two readings share nothing, the list is replaced whole.

#include <QtGlobal>

#include <algorithm>

namespace orvala::logview {

struct SyncPlan
{
    bool replace = false;
    qsizetype dropFront = 0;
    qsizetype appendFrom = 0;
};

// `same(a, b)` tells whether two entries are the same line.
template <typename List, typename Same>
SyncPlan planSync(const List &before, const List &now, Same same)
{
    if (before.isEmpty())
        return SyncPlan{false, 0, 0};
    for (qsizetype drop = 0; drop < before.size(); ++drop) {
        const qsizetype kept = before.size() - drop;
        if (kept > now.size())
            continue;
        // Lines carry time stamps to the millisecond, so the first and last
        // kept lines in place make a match; the whole overlap is compared
        // only when the log was trimmed.
        if (!same(before.at(drop), now.at(0)) || !same(before.last(), now.at(kept - 1)))
            continue;
        if (drop == 0
            || std::equal(before.begin() + drop, before.end(), now.begin(),
                          [&same](const auto &a, const auto &b) { return same(a, b); }))
            return SyncPlan{false, drop, kept};
    }
    return SyncPlan{true, 0, 0};
}

template <typename List>
SyncPlan planSync(const List &before, const List &now)
{
    return planSync(before, now, [](const auto &a, const auto &b) { return a == b; });
}

} // namespace orvala::logview
