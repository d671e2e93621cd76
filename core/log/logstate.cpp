#include "core/log/logstate.h"

#include "core/files/privatefile.h"

#include <QFile>

#include <chrono>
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
    // Written digit by digit: a formatted print costs more than the rest of
    // an entry.
    char stamp[32] = "[0000-00-00 00:00:00.000] [";
    auto put = [&stamp](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            stamp[at + i] = char('0' + value % 10);
    };
    put(1, local.tm_year + 1900, 4);
    put(6, local.tm_mon + 1, 2);
    put(9, local.tm_mday, 2);
    put(12, local.tm_hour, 2);
    put(15, local.tm_min, 2);
    put(18, local.tm_sec, 2);
    put(21, static_cast<int>(millis), 3);
    const QByteArray levelText = level.toUtf8();
    QByteArray prefix;
    prefix.reserve(27 + levelText.size() + 2);
    prefix.append(stamp, 27).append(levelText).append("] ");
    return prefix;
}

} // namespace

qsizetype LogState::clipPoint(const QByteArray &utf8)
{
    if (utf8.size() <= kMaxTextBytes + kClipSlack)
        return utf8.size();
    qsizetype cut = kMaxTextBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return cut;
}

QByteArray LogState::clipSuffix(qsizetype totalBytes)
{
    return "… (" + QByteArray::number(totalBytes) + " bytes)";
}

QByteArray LogState::clipped(const QByteArray &utf8)
{
    if (clipPoint(utf8) == utf8.size())
        return utf8;
    QByteArray out;
    appendClipped(out, utf8);
    return out;
}

void LogState::appendClipped(QByteArray &out, const QByteArray &utf8, qsizetype spare)
{
    const qsizetype cut = clipPoint(utf8);
    const QByteArray suffix = cut == utf8.size() ? QByteArray() : clipSuffix(utf8.size());
    out.reserve(out.size() + cut + suffix.size() + spare);
    out.append(utf8.constData(), cut).append(suffix);
}

void LogState::setFileLimit(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_fileLimit = bytes;
}

void LogState::append(const QString &level, const QString &message)
{
    append(level, message.toUtf8());
}

void LogState::append(const QString &level, const QByteArray &utf8Message)
{
    append(level, QByteArray(), utf8Message);
}

void LogState::append(const QString &level, const QByteArray &utf8Prefix, const QByteArray &utf8Text)
{
    // One copy of the part of the text the entry keeps, however long the text.
    Line line{linePrefix(level) + utf8Prefix, {}};
    appendClipped(line.utf8, utf8Text, 1); // and the file's line feed
    std::lock_guard lock(m_mutex);
    if (m_logPath)
        writeToFile(line.utf8);
    m_lines.append(std::move(line));
    if (m_lines.size() > kMaxLines)
        m_lines.remove(0, kTrimBlock);
}

bool LogState::openFile()
{
    if (m_file)
        return true;
    auto file = std::make_unique<QFile>(*m_logPath);
    if (!privatefile::open(*file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    m_fileSize = file->size();
    m_file = std::move(file);
    return true;
}

void LogState::writeToFile(QByteArray &line)
{
    // Kept open, each entry written at once (unbuffered), so that every line
    // is in the file as soon as it is logged. Failures are ignored on
    // purpose: the line stays in memory, and the next entry opens the file
    // again.
    if (!openFile())
        return;
    if (m_fileSize > 0 && m_fileSize + line.size() + 1 > m_fileLimit) {
        // Full: it becomes the previous file (replacing the one before) and
        // a new one starts.
        m_file.reset();
        const QString previous = *m_logPath + QStringLiteral(".1");
        QFile::remove(previous);
        QFile::rename(*m_logPath, previous);
        if (!openFile())
            return;
    }
    line.append('\n');
    const qint64 written = m_file->write(line);
    line.chop(1);
    if (written != line.size() + 1) {
        m_file.reset();
        return;
    }
    m_fileSize += written;
}

void LogState::set_log_path(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_file.reset();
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
