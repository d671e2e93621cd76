/*
 * Keeps at most kMax records, newest first; an earlier record with the same module, item, list key
 * and id is removed before the new one is prepended.
 */
#include "ui/shell/palette/recentrecords.h"

namespace orvala {

void RecentRecords::add(const OpenedRecord &record)
{
    m_records.removeIf([&](const OpenedRecord &r) {
        return r.moduleId == record.moduleId && r.itemId == record.itemId && r.listKey == record.listKey
               && r.id == record.id;
    });
    m_records.prepend(record);
    while (m_records.size() > kMax)
        m_records.removeLast();
}

} // namespace orvala
