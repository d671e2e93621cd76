#pragma once

// The text of a JSON value as the interface shows it. Every view reads server
// fields through these, so that a number sent as 12 or "12", an absent field
// and an empty one read the same everywhere.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvala::json {

// A string as it is; a number without a needless ".0" (12, 12.5); anything
// else (absent, null, object, array, boolean) as empty text.
QString text(const QJsonValue &value);
// text() of row[field].
QString text(const QJsonObject &row, const char *field);
// "—" for blank text (empty or only spaces), else the text as it is.
QString orDash(const QString &text);
// orDash(text(row, field)).
QString textOrDash(const QJsonObject &row, const char *field);

} // namespace orvala::json
