#pragma once

// The native log: every step of the server session as a text line, the most
// recent 2000 kept in memory, each also appended to the log file once one is
// named. An entry keeps at most the first 64 KiB of its text, and the file
// is rotated when it reaches its size limit (the previous file is kept as
// "{path}.1"), so neither memory nor disk grows without bound. Safe to use
// from any thread.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace orvala {

class LogState
{
public:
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
    // Appends clipped(utf8) to `out`, copying only the part kept, with room
    // for `spare` more bytes.
    static void appendClipped(QByteArray &out, const QByteArray &utf8, qsizetype spare = 0);

    // The size at which the file is rotated; tests make it small.
    void setFileLimit(qint64 bytes);

    void set_log_path(const QString &path);
    QStringList get_logs() const;
    void clear_logs();

private:
    struct Line
    {
        QByteArray utf8;
        mutable QString text; // converted on the first read
    };

    void writeToFile(QByteArray &line);
    bool openFile();

    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    std::optional<QString> m_logPath;
    // The log file, kept open from the first entry after set_log_path; each
    // entry is written with one unbuffered write. Closed after a failure, so
    // that the next entry opens it again.
    std::unique_ptr<QFile> m_file;
    qint64 m_fileSize = 0;
    qint64 m_fileLimit = kMaxFileBytes;
};

} // namespace orvala
