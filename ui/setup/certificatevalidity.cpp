/*
 * Turns the certificate's validade text into a day count, and turns that count into the tone,
 * wording, badge and bar width the certificate view shows. Only validityDays reads text and a
 * clock; the other functions take the count (and the badge the raw text as well), so they need no
 * clock.
 */
#include "ui/setup/certificatevalidity.h"

#include <cmath>

namespace orvala::setup {

std::optional<int> validityDays(const QString &validade, const QDateTime &now)
{
    const QString text = validade.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDate date;
    if (text.contains(u'/'))
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    else if (text.size() == 10)
        date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return static_cast<int>(now.date().daysTo(date));
    // A text with a slash that fails as dd/MM/yyyy is not tried as a date and time, but a
    // 10-character text that fails as an ISO date still is.
    if (text.contains(u'/'))
        return std::nullopt;
    const QDateTime expiry = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!expiry.isValid())
        return std::nullopt;
    // Fractions round toward minus infinity: 36 hours left gives 1, while an expiry 2 hours past
    // gives floor(-0.08) = -1, which counts as expired.
    const double ms = static_cast<double>(now.msecsTo(expiry));
    return static_cast<int>(std::floor(ms / 86'400'000.0));
}

Tone validityTone(int days)
{
    if (days < 30)
        return Tone::Danger;
    if (days < 90)
        return Tone::Warning;
    return Tone::Success;
}

QString validityText(int days)
{
    if (days < 0)
        return QStringLiteral("Vencido há %1 dias").arg(-days);
    if (days == 0)
        return QStringLiteral("Vence hoje!");
    if (days < 30)
        return QStringLiteral("Vence em %1 dias ⚠").arg(days);
    return QStringLiteral("Válido por %1 dias").arg(days);
}

QString validityBadge(const QString &validade, std::optional<int> days)
{
    if (!days)
        return validade;
    return QStringLiteral("%1 · %2").arg(validade, validityText(*days));
}

int validityBarPercent(int days)
{
    if (days <= 0)
        return 0;
    return static_cast<int>(std::min(100.0, days / 365.0 * 100.0));
}

} // namespace orvala::setup
