#include "core/log/logstate.h"

#include "core/files/privatefile.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvala {

namespace {

// "[2025-03-07 14:05:09.042] [LEVEL] ": local time with milliseconds.
QByteArray linePrefix(const QString &level)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[48];
    const int n = std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] [", local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                static_cast<int>(millis));
    return QByteArray(stamp, n) + level.toUtf8() + "] ";
}

} // namespace

void LogState::append(const QString &level, const QString &message)
{
    append(level, message.toUtf8());
}

void LogState::append(const QString &level, const QByteArray &utf8Message)
{
    Line line{linePrefix(level) + utf8Message, {}};
    std::lock_guard lock(m_mutex);
    if (m_logPath) {
        // Opened and closed for every entry so that each line is on disk at
        // once and no handle stays open. Failures are ignored on purpose: the
        // line stays in memory.
        QFile file(*m_logPath);
        if (privatefile::open(file, QIODevice::WriteOnly | QIODevice::Append)) {
            line.utf8.append('\n');
            file.write(line.utf8);
            file.close();
            line.utf8.chop(1);
        }
    }
    m_lines.append(std::move(line));
    if (m_lines.size() > kMaxLines)
        m_lines.remove(0, kTrimBlock);
}

void LogState::set_log_path(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_logPath = path;
}

QStringList LogState::get_logs() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    out.reserve(m_lines.size());
    for (const Line &line : m_lines) {
        if (line.text.isNull())
            line.text = QString::fromUtf8(line.utf8);
        out.append(line.text);
    }
    return out;
}

void LogState::clear_logs()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace orvala
