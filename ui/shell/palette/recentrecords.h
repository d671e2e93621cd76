#pragma once

#include "ui/shell/widgets/recordsink.h"

#include <QList>

namespace orvala {

// The last records the operator opened, newest first, at most kMax; opening
// one again moves it to the top. Kept in memory for the session only: the
// workstation stores no business data.
class RecentRecords
{
public:
    static constexpr int kMax = 10;

    void add(const OpenedRecord &record);
    const QList<OpenedRecord> &records() const { return m_records; }
    void clear() { m_records.clear(); }

private:
    QList<OpenedRecord> m_records;
};

} // namespace orvala
