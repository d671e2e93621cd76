#pragma once

// How long an installed certificate stays valid, from the `validade` the
// server sends, and how that is shown: the day count, its tone, the badge
// text and the width of the validity bar. Pure functions of the text and
// the moment.

#include "ui/shell/widgets/tone.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvala::setup {

// Days left until `validade`: for a date alone ("15/03/2030", "2030-03-15"),
// the calendar days from the local date of `now` to that date (0 on the
// expiry day, −1 the day after); for a date and time, the whole days of the
// time left, rounded down. Nothing for a text that cannot be read.
std::optional<int> validityDays(const QString &validade, const QDateTime &now);

// Red below 30 days (and when expired), amber below 90, green from 90.
Tone validityTone(int days);

// "Vencido há 3 dias", "Vence hoje!", "Vence em 12 dias ⚠", "Válido por 45 dias".
QString validityText(int days);

// The validity badge's text (after its clock mark): "{validade} · {text}",
// or the raw text alone without a day count.
QString validityBadge(const QString &validade, std::optional<int> days);

// The bar's share of its width in percent: min(100, days / 365 × 100).
int validityBarPercent(int days);

} // namespace orvala::setup
