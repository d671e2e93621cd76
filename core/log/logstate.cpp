#include "logstate.h"

#include <QDateTime>
#include <QFile>

namespace orvala {

QString LogState::formatLine(const QString &level, const QString &message)
{
    const QString timestamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return u'[' + timestamp + u"] [" + level + u"] " + message;
}

void LogState::append(const QString &level, const QString &message)
{
    const QString line = formatLine(level, message);
    std::lock_guard lock(m_mutex);
    m_lines.append(line);
    if (m_lines.size() > kMaxLines)
        m_lines.remove(0, kTrimBlock);
    if (m_logPath) {
        // Opened and closed for every entry so that each line is on disk at
        // once and no handle stays open. Failures are ignored on purpose: the
        // line stays in memory.
        QFile file(*m_logPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QByteArray bytes = line.toUtf8();
            bytes.append('\n');
            file.write(bytes);
            file.close();
        }
    }
}

void LogState::set_log_path(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_logPath = path;
}

QStringList LogState::get_logs() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void LogState::clear_logs()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace orvala
