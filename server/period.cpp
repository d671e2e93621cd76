/*
 * Turns a request's period keys into a half-open range of ISO date strings. fromRequest tries ano
 * and mes first, then dataini and datafim, and falls back to lastTwelveMonths when none is
 * present. Each step writes a Portuguese message into the caller's error and returns nothing on
 * bad input. isoDate is the strict parser used for the range dates, and containsPattern escapes
 * LIKE wildcards for text searches.
 */
#include "server/period.h"

#include <QRegularExpression>

namespace orvala::server {

namespace {

const QString kOpenStart = QStringLiteral("0000-01-01");
const QString kOpenEnd = QStringLiteral("9999-12-31");

} // namespace

Period Period::lastTwelveMonths(const QDate &today)
{
    // Example: today 2024-03-15 gives from 2023-04-01 and until 2024-03-16, so today itself is
    // inside.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
    return Period{first.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)};
}

std::optional<Period> Period::fromRequest(const QJsonObject &data, const QDate &today, QString &error)
{
    auto integer = [&data, &error](const char *key, int min, int max) -> std::optional<int> {
        const QJsonValue v = data.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        // Numbers sent as text ("2024") are taken as well.
        bool ok = v.isDouble();
        double d = v.toDouble();
        if (v.isString())
            d = v.toString().trimmed().toDouble(&ok);
        // Rejects unparsable text, fractions and values outside [min, max]. "2024" sent as text
        // passes through the string branch.
        if (!ok || d != static_cast<int>(d) || d < min || d > max) {
            error = QStringLiteral("Parâmetro '%1' inválido").arg(QLatin1String(key));
            return std::nullopt;
        }
        return static_cast<int>(d);
    };

    const std::optional<int> ano = integer("ano", 1900, 9999);
    const std::optional<int> mes = integer("mes", 1, 12);
    // Both keys are read before this check; when both are bad, the mes message overwrites the ano
    // one.
    if (!error.isEmpty())
        return std::nullopt;
    if (ano) {
        const QDate first(*ano, mes ? *mes : 1, 1);
        // Example: ano 2024 with mes 12 gives 2024-12-01 to 2025-01-01; ano 2024 alone gives
        // 2024-01-01 to 2025-01-01.
        const QDate end = mes ? first.addMonths(1) : first.addYears(1);
        return Period{first.toString(Qt::ISODate), end.toString(Qt::ISODate)};
    }
    if (mes) {
        error = QStringLiteral("Informe o ano junto com o mês");
        return std::nullopt;
    }

    const bool hasRange = data.contains(QStringLiteral("dataini")) || data.contains(QStringLiteral("datafim"));
    if (!hasRange)
        return lastTwelveMonths(today);
    auto date = [&data, &error](const char *key, const QString &label) -> std::optional<QDate> {
        const QJsonValue v = data.value(QLatin1String(key));
        // Missing, null or blank means an open side and is signalled by an invalid QDate; nullopt
        // is kept for bad input.
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
            return QDate();
        const QDate d = isoDate(v.toString());
        if (!v.isString() || !d.isValid()) {
            // Keeps the dataini message when both dates are bad.
            if (error.isEmpty())
                error = QStringLiteral("%1 inválida: use o formato aaaa-mm-dd").arg(label);
            return std::nullopt;
        }
        return d;
    };
    const std::optional<QDate> ini = date("dataini", QStringLiteral("Data inicial"));
    const std::optional<QDate> fim = date("datafim", QStringLiteral("Data final"));
    if (!ini || !fim)
        return std::nullopt;
    if (ini->isValid() && fim->isValid() && *ini > *fim) {
        error = QStringLiteral("A data inicial é posterior à data final");
        return std::nullopt;
    }
    // A day is added to the end date to make it exclusive: datafim 2024-05-31 gives until
    // 2024-06-01.
    return Period{ini->isValid() ? ini->toString(Qt::ISODate) : kOpenStart,
                  fim->isValid() ? fim->addDays(1).toString(Qt::ISODate) : kOpenEnd};
}

QDate isoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed();
    // The regex demands four, two and two digits, so "2024-5-3" is refused. QDate then refuses
    // days that do not exist, such as 2024-02-30.
    return form.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

QString containsPattern(const QString &text)
{
    QString pattern = text;
    // The backslash is escaped first so the backslashes added for % and _ are not doubled.
    // Example: 50%_a becomes %50\%\_a%.
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + pattern + u'%';
}

} // namespace orvala::server
