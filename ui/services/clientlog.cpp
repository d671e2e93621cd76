/*
 * Records each entry with a time stamp from the replaceable clock and keeps the in-memory list
 * bounded. It then notifies the registered callbacks, the entryAdded signal and Qt's debug output,
 * in that order. Listener ids come from a counter, and the removal function returned by onEntry
 * finds its listener by that id through a guarded pointer.
 */
#include "ui/services/clientlog.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace orvala {

ClientLog::ClientLog(QObject *parent) : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

QString ClientLog::formatTimestamp(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void ClientLog::log(const QString &level, const QString &message)
{
    const LogEntry entry{formatTimestamp(m_clock()), level, message};

    m_entries.append(entry);
    // Trimming drops the oldest kTrimCount entries at once. The 2001st entry brings the size to
    // 2001, 500 are removed and 1501 remain, so the next trim comes 500 entries later.
    if (m_entries.size() > kMaxEntries)
        m_entries.remove(0, kTrimCount);

    // Listeners may add or remove listeners while they run: walk a snapshot,
    // skipping those removed meanwhile.
    const std::vector<Registration> snapshot = m_listeners;
    for (const Registration &registration : snapshot) {
        if (hasListener(registration.id))
            registration.callback(entry);
    }
    Q_EMIT entryAdded(entry);

    const QString head = QStringLiteral("[%1] [%2]").arg(entry.ts, entry.level);
    if (level == QLatin1String("ERROR"))
        qCritical().noquote() << head << entry.msg;
    else if (level == QLatin1String("WARN"))
        qWarning().noquote() << head << entry.msg;
    else
        qDebug().noquote() << head << entry.msg;
}

std::function<void()> ClientLog::onEntry(Listener listener)
{
    const quint64 id = m_nextListenerId++;
    m_listeners.push_back({id, std::move(listener)});
    QPointer<ClientLog> self(this);
    return [self, id] {
        if (self)
            self->removeListener(id);
    };
}

void ClientLog::removeListener(quint64 id)
{
    std::erase_if(m_listeners, [id](const Registration &r) { return r.id == id; });
}

bool ClientLog::hasListener(quint64 id) const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(), [id](const Registration &r) { return r.id == id; });
}

} // namespace orvala
