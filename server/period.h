#pragma once

// The period of a dashboard or report request: `ano` and `mes` (a month),
// `ano` alone (a year), or `dataini` and `datafim` (a range; an empty end is
// open). With none of them, the last twelve months up to today.
//
// In SQL, a date or date-time column stored as ISO text is inside the period
// when `col >= from AND col < until` (both bound as values).

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <optional>

namespace orvala::server {

struct Period
{
    QString from;  // yyyy-mm-dd, inclusive
    QString until; // yyyy-mm-dd, exclusive

    // The period a request names; the Portuguese error on bad input.
    static std::optional<Period> fromRequest(const QJsonObject &data, const QDate &today, QString &error);

    // The last twelve calendar months, the current one included.
    static Period lastTwelveMonths(const QDate &today);

    QVariantList values() const { return {from, until}; }
};

// `text` (trimmed) as a date when it is exactly yyyy-mm-dd; an invalid date
// otherwise.
QDate isoDate(const QString &text);

// `text` as a LIKE pattern that matches it anywhere, its wildcards taken
// literally (use with ESCAPE '\').
QString containsPattern(const QString &text);

} // namespace orvala::server
