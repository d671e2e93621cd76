#pragma once

// The native log: every step of the server session as a text line, the most
// recent 2000 kept in memory, each also appended to the log file once one is
// named. Safe to use from any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace orvala {

class LogState
{
public:
    static constexpr qsizetype kMaxLines = 2000;
    static constexpr qsizetype kTrimBlock = 500;

    // Adds "[{local time with ms}] [{level}] {message}"; never fails.
    void append(const QString &level, const QString &message);
    // The same with the message already in UTF-8, as answers arrive: large
    // answers are then never converted unless somebody reads the log.
    void append(const QString &level, const QByteArray &utf8Message);

    void set_log_path(const QString &path);
    QStringList get_logs() const;
    void clear_logs();

private:
    struct Line
    {
        QByteArray utf8;
        mutable QString text; // converted on the first read
    };

    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    std::optional<QString> m_logPath;
};

} // namespace orvala
