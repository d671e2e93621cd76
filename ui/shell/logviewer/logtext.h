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

// One line as the viewer shows it. `matchA` and `matchB` are what the filter
// searches: the whole native line, or a client entry's message and level.
struct LogRow
{
    QString time; // client entries: HH:MM:SS.mmm; native lines: empty
    QString level;
    QString text;
    QString matchA;
    QString matchB;
};

// "[{timestamp}] [{LEVEL}] {message}" shows as LEVEL and message; a line
// without that prefix is shown whole, as INFO.
LogRow nativeRow(const QString &line);
LogRow clientRow(const LogEntry &entry);
// Case-insensitive; an empty filter keeps every row.
bool matches(const LogRow &row, const QString &filter);

// The text of the row in one line: "[LEVEL] message" or "time [LEVEL] message".
QString displayText(const LogRow &row);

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
