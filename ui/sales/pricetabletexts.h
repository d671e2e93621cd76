#pragma once

// How the price tables and their rules read: the adjustment kind (a number
// in the table list, a text in the rules), the value as a percentage or an
// amount, and the direction's arrow and tone.

#include "ui/shell/widgets/tone.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvala::sales::prices {

// Whether an adjustment kind means a percentage: 1 as a number or "1" as a
// text; anything else is an amount in reais.
bool isPercentage(const QJsonValue &kind);
// An increase ("C") or a decrease (anything else).
bool isIncrease(const QJsonValue &direction);
// 5,00% or R$ 5,00.
QString value(double amount, bool percentage);
// The table's default adjustment: "↑ 5,00%" / "↓ R$ 5,00", or "—" when
// `updvlr` is 0 or less.
QString defaultAdjustment(const QJsonObject &table);
Tone defaultAdjustmentTone(const QJsonObject &table);
// A maximum discount as a percentage, "—" when 0 or less.
QString discount(const QJsonValue &dscmax);

} // namespace orvala::sales::prices
