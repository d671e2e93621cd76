/*
 * Reads JSON values as display text, with "—" standing in for blank text.
 */
#include "ui/shell/widgets/jsontext.h"

#include <cmath>

namespace orvala::json {

QString text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only finite whole values under 1e15 go through qint64, so 12.0 reads "12"; 12.5 reads
        // "12.5" and 1e20 reads "1e+20".
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    return {};
}

QString text(const QJsonObject &row, const char *field)
{
    return text(row.value(QLatin1StringView(field)));
}

QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}

QString textOrDash(const QJsonObject &row, const char *field)
{
    return orDash(text(row, field));
}

} // namespace orvala::json
