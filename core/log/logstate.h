#pragma once

// The native log: every step of the server session as a text line, the most
// recent 2000 kept in memory, each also appended to the log file once one is
// named. The file is written by a thread of its own, in order, one
// unbuffered write per entry as soon as that thread runs, so that the
// exchanges never wait on the disk; every entry is in the file once the log
// is destroyed or given another path. An entry keeps at most the first 64 KiB of its text, and the file
// is rotated when it reaches its size limit (the previous file is kept as
// "{path}.1"), so neither memory nor disk grows without bound. Safe to use
// from any thread.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvala {

class LogState
{
public:
    LogState() = default;
    // Writes out what is still waiting for the file.
    ~LogState();
    LogState(const LogState &) = delete;
    LogState &operator=(const LogState &) = delete;

    static constexpr qsizetype kMaxLines = 2000;
    static constexpr qsizetype kTrimBlock = 500;
    // The most of one text (an answer, a request, a message) an entry keeps.
    static constexpr qsizetype kMaxTextBytes = 64 * 1024;
    static constexpr qsizetype kClipSlack = 64;
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

    // Adds "[{local time with ms}] [{level}] {message}"; never fails.
    void append(const QString &level, const QString &message);
    // The same with the message already in UTF-8, as answers arrive: large
    // answers are then never converted unless somebody reads the log.
    void append(const QString &level, const QByteArray &utf8Message);
    // "{prefix}{text}", the text clipped (see clipped()).
    void append(const QString &level, const QByteArray &utf8Prefix, const QByteArray &utf8Text);

    // `utf8` unchanged when it fits in kMaxTextBytes (with a few bytes to
    // spare, so that a text clipped once passes unchanged); else its first
    // kMaxTextBytes (cut before a character that would not fit whole) and
    // "… (N bytes)", N being the size of the whole text.
    static QByteArray clipped(const QByteArray &utf8);
    // Where clipped() cuts `utf8`: its size when it fits.
    static qsizetype clipPoint(const QByteArray &utf8);
    // What clipped() adds after the cut of a text of `totalBytes`.
    static QByteArray clipSuffix(qsizetype totalBytes);

    // The size at which the file is rotated; tests make it small.
    void setFileLimit(qint64 bytes);

    // Returns once every entry appended before the call is in the file (or
    // failed to be written).
    void flush();

    // Entries appended before the call go to the old file, which is
    // complete and closed when this returns.
    void set_log_path(const QString &path);
    QStringList get_logs() const;
    void clear_logs();

private:
    struct Line
    {
        QByteArray utf8;      // with its line feed, as the file gets it
        mutable QString text; // converted (without the line feed) on the first read
    };

    void writeToFile(const QByteArray &line);
    bool openFile();
    void writeLoop();
    // Waits, with m_mutex held by `lock`, until the writer has nothing left.
    void waitForWriterLocked(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    QList<Line> m_lines;

    // Entries for the file, oldest first, shared with m_lines (no copy).
    std::vector<QByteArray> m_pending;
    bool m_writing = false;        // the writer holds entries taken from m_pending
    bool m_writerSleeping = false; // it waits on m_wake
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::thread m_writer; // started by the first set_log_path

    // The file's side: used by the writer thread without m_mutex while it
    // writes; changed by others only under m_mutex once the writer has
    // nothing left (waitForWriterLocked).
    std::optional<QString> m_logPath;
    // The log file, kept open from the first entry after set_log_path; each
    // entry is written with one unbuffered write. Closed after a failure, so
    // that the next entry opens it again.
    std::unique_ptr<QFile> m_file;
    qint64 m_fileSize = 0;
    qint64 m_fileLimit = kMaxFileBytes;
};

} // namespace orvala
