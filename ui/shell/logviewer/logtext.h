#pragma once

// How the log viewer reads, shows and saves log lines, without widgets:
// the level of a native line, the rows shown for both logs, the level
// colours, and the text and name of a downloaded log file.

#include "ui/services/clientlog.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvala::logview {

// The most characters of a message a row shows; a longer one shows its
// first kPreviewChars and "… (N KB)", the whole text on demand.
constexpr qsizetype kPreviewChars = 2000;

// One line as the viewer shows it. `matchA` and `matchB` are what the filter
// searches: the whole native line, or a client entry's message and level.
// Rows share the text of the line they come from: a row never copies more of
// a long line than its preview.
struct LogRow
{
    QString time; // client entries: HH:MM:SS.mmm; native lines: empty
    QString level;
    QString text; // the message, or its preview when it is long
    QString matchA;
    QString matchB;
    // The whole message is whole.mid(wholeFrom) (shared with the line).
    QString whole;
    qsizetype wholeFrom = 0;
};

// "[{timestamp}] [{LEVEL}] {message}" shows as LEVEL and message; a line
// without that prefix is shown whole, as INFO.
LogRow nativeRow(const QString &line);
LogRow clientRow(const LogEntry &entry);
// Case-insensitive; an empty filter keeps every row.
bool matches(const LogRow &row, const QString &filter);

// The text of the row in one line: "[LEVEL] message" or "time [LEVEL] message"
// (the message's preview when it is long).
QString displayText(const LogRow &row);
// The whole message of the row, however long.
QString wholeText(const LogRow &row);
// `message` when it has at most kPreviewChars characters, else its first
// kPreviewChars and "… (N KB)", N the whole message's size in thousands of
// characters, rounded up.
QString preview(const QString &message, qsizetype from = 0);

// The viewer's fixed dark colours, whatever the theme.
QColor levelColour(const QString &level);
QColor timeColour();
QColor textColour();
QColor backgroundColour();

// The saved file: native lines as they are, client entries as
// "[{ts}] [{level}] {msg}", joined with line feeds.
QString nativeDownloadText(const QStringList &lines);
QString clientDownloadText(const QList<LogEntry> &entries);
// "orvala-erp-log-yyyy-mm-ddTHH-MM-SS.txt" of a UTC moment.
QString downloadFileName(const QDateTime &utc);

} // namespace orvala::logview
