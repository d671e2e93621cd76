#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace orvala {

// One entry of the client log.
struct LogEntry
{
    QString ts;    // UTC, yyyy-MM-dd HH:mm:ss.zzz
    QString level; // INFO, WARN, ERROR, SEND, RECV or DEBUG
    QString msg;
};

// The interface's own diagnostic log: entries in memory only, for the whole
// interface, with UTC time stamps. Each entry is also echoed to Qt's debug
// output (qCritical for ERROR, qWarning for WARN, qDebug otherwise).
class ClientLog : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void(const LogEntry &)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kMaxEntries = 2000;
    static constexpr int kTrimCount = 500;

    explicit ClientLog(QObject *parent = nullptr);

    void log(const QString &level, const QString &message);
    void info(const QString &message) { log(QStringLiteral("INFO"), message); }
    void warn(const QString &message) { log(QStringLiteral("WARN"), message); }
    void error(const QString &message) { log(QStringLiteral("ERROR"), message); }
    void send(const QString &message) { log(QStringLiteral("SEND"), message); }
    void recv(const QString &message) { log(QStringLiteral("RECV"), message); }
    void debug(const QString &message) { log(QStringLiteral("DEBUG"), message); }

    // A copy of the entries, oldest first.
    QList<LogEntry> getEntries() const { return m_entries; }
    // Empties the list; listeners are not called.
    void clear() { m_entries.clear(); }

    // Adds a listener, called for every new entry in order of registration.
    // The returned function removes exactly this listener; it may be called
    // from inside the listener, and after the log is gone.
    std::function<void()> onEntry(Listener listener);

    // Replaces the clock (UTC) used for time stamps; for tests.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    static QString formatTimestamp(const QDateTime &utc);

Q_SIGNALS:
    // Emitted after the listeners for every new entry.
    void entryAdded(const orvala::LogEntry &entry);

private:
    struct Registration
    {
        quint64 id;
        Listener callback;
    };

    void removeListener(quint64 id);
    bool hasListener(quint64 id) const;

    QList<LogEntry> m_entries;
    std::vector<Registration> m_listeners;
    quint64 m_nextListenerId = 1;
    Clock m_clock;
};

} // namespace orvala
