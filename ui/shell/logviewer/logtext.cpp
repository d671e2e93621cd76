/*
 * Turns native log lines and client LogEntry values into LogRow values, tests rows against the
 * filter, builds their one-line and whole text, and supplies the viewer's colours and the text and
 * name of a saved log. A row keeps its source line in `whole` with an offset and shows only a
 * preview of a long message. All colours come from a single "dark" theme that is built on first
 * use.
 */
#include "ui/shell/logviewer/logtext.h"

#include "ui/shell/theme/theme.h"

#include <QHash>

namespace orvala::logview {

namespace {

const theme::Theme &dark()
{
    // Built on the first call and shared by every colour function after that.
    static const theme::Theme theme = theme::Theme::named(QStringLiteral("dark"));
    return theme;
}

} // namespace

QString preview(const QString &message, qsizetype from)
{
    // Counts only from `from`: a 5000-character line with from 30 gives size 4970.
    const qsizetype size = message.size() - from;
    if (size <= kPreviewChars)
        return from == 0 ? message : message.mid(from);
    qsizetype cut = kPreviewChars;
    // A surrogate pair stays whole.
    if (message.at(from + cut - 1).isHighSurrogate())
        --cut;
    // Kilobytes of 1000 characters, rounded up (log lines are mostly ASCII).
    const qsizetype kb = (size + 999) / 1000;
    // With size 2500 this returns the first 2000 characters, or 1999 when the 2000th is a high
    // surrogate, then "… (3 KB)", since (2500 + 999) / 1000 is 3.
    return QStringView(message).mid(from, cut) + QStringLiteral("… (%1 KB)").arg(kb);
}

QString wholeText(const LogRow &row)
{
    // With wholeFrom 0 the stored line is returned as it is; otherwise only the part after the
    // prefix.
    return row.wholeFrom == 0 ? row.whole : row.whole.mid(row.wholeFrom);
}

LogRow nativeRow(const QString &line)
{
    // "[ts] [LEVEL] rest": the level is the word in the second brackets.
    if (line.startsWith(u'[')) {
        // For "[t] [WARN] disk low": tsEnd is 2, the next two characters are " [", levelStart is
        // 5, levelEnd is 9, the level is "WARN", and restStart moves from 10 to 11, past the
        // space, so the message is "disk low".
        const qsizetype tsEnd = line.indexOf(u']');
        if (tsEnd > 0 && line.mid(tsEnd + 1, 2) == u" [") {
            const qsizetype levelStart = tsEnd + 3;
            const qsizetype levelEnd = line.indexOf(u']', levelStart);
            // Rejects an empty level such as "[t] []" and a missing closing bracket, where indexOf
            // gives -1.
            if (levelEnd > levelStart) {
                qsizetype restStart = levelEnd + 1;
                if (restStart < line.size() && line.at(restStart) == u' ')
                    ++restStart;
                // matchA is the whole line and matchB is empty, so the filter also finds the
                // timestamp and the level; text and wholeFrom both start after the prefix.
                return LogRow{
                    {},       line.mid(levelStart, levelEnd - levelStart), preview(line, restStart), line, {}, line,
                    restStart};
            }
        }
    }
    return LogRow{{}, QStringLiteral("INFO"), preview(line), line, {}, line, 0};
}

LogRow clientRow(const LogEntry &entry)
{
    // The time column keeps entry.ts from its twelfth character on; the filter searches the
    // message and the level but not the time.
    return LogRow{entry.ts.mid(11), entry.level, preview(entry.msg), entry.msg, entry.level, entry.msg, 0};
}

bool matches(const LogRow &row, const QString &filter)
{
    // Otherwise the filter must occur in either match field, ignoring case.
    return filter.isEmpty() || row.matchA.contains(filter, Qt::CaseInsensitive)
           || row.matchB.contains(filter, Qt::CaseInsensitive);
}

QString displayText(const LogRow &row)
{
    const QString tagged = u'[' + row.level + u"] " + row.text;
    // Native rows have no time, so they begin with the level tag.
    return row.time.isEmpty() ? tagged : row.time + u' ' + tagged;
}

QColor levelColour(const QString &level)
{
    // Looked up for every painted row: the table is built once.
    static const QHash<QString, QColor> colours{
        {QStringLiteral("ERROR"), dark().shade(QStringLiteral("red"))},
        {QStringLiteral("WARN"), dark().shade(QStringLiteral("amber"))},
        {QStringLiteral("INFO"), dark().shade(QStringLiteral("sky"))},
        {QStringLiteral("SEND"), dark().shade(QStringLiteral("green"))},
        {QStringLiteral("RECV"), dark().shade(QStringLiteral("purple"))},
        {QStringLiteral("DEBUG"), dark().base(QStringLiteral("gray"))},
    };
    static const QColor other = dark().shade(QStringLiteral("zinc"));
    // The lookup is exact and case-sensitive, so "warn" gets the fallback shade.
    return colours.value(level, other);
}

QColor timeColour()
{
    return dark().color(theme::Token::TextMuted);
}

QColor textColour()
{
    return dark().color(theme::Token::TextPrimary);
}

QColor backgroundColour()
{
    return dark().color(theme::Token::BgBase);
}

QString nativeDownloadText(const QStringList &lines)
{
    // Native lines are saved as they were read, with no line feed after the last one.
    return lines.join(u'\n');
}

QString clientDownloadText(const QList<LogEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const LogEntry &e : entries)
        lines.append(u'[' + e.ts + u"] [" + e.level + u"] " + e.msg);
    return lines.join(u'\n');
}

QString downloadFileName(const QDateTime &utc)
{
    // The moment is converted to UTC first, so a local QDateTime gives the same name.
    return u"orvala-erp-log-" + utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + u".txt";
}

} // namespace orvala::logview
