#pragma once

#include <QtGlobal>

namespace orvala {

// Numbers the loads of one slot (a list page, a detail tab, a search) so
// that only the answer to the newest request is applied: take a ticket when
// sending, and apply an answer only while its ticket is still current.
class LoadSequence
{
public:
    quint64 next() { return ++m_current; }
    bool isCurrent(quint64 ticket) const { return ticket == m_current; }
    // Makes every ticket handed out so far stale (the slot was closed).
    void invalidate() { ++m_current; }

private:
    quint64 m_current = 0;
};

} // namespace orvala
