#pragma once

// The display formats the Inventory views share.

#include "ui/shell/widgets/tone.h"

#include <QString>

#include <optional>

namespace orvala::inventory::format {

// pt-BR digit grouping, no decimals (rounded): 1234.6 → "1.235".
QString integer(double value);
// pt-BR with at most three decimals: 2.5 → "2,5", 1234.5678 → "1.234,568".
QString quantity(double value);
// One decimal with a point, then "%": 12.345 → "12.3%".
QString percent(double value);
// A signed quantity: "+2,5", "-1", "0".
QString signedQuantity(double value);
// A quantity typed by the operator, read the pt-BR way ("1.234,5" is
// 1234.5, "2,5" is 2.5); nothing unless it is a number above zero.
std::optional<double> positiveQuantity(const QString &text);
// The refusal of a quantity that is not one.
QString quantityRefusal();
// A balance's colour: green above 0, orange (warning) below, red at 0.
Tone balanceTone(double value);
// The same with a muted 0 (location totals).
Tone balanceToneMutedZero(double value);

} // namespace orvala::inventory::format
