#pragma once

// The display formats the Inventory views share.

#include "ui/shell/widgets/tone.h"

#include <QString>

namespace orvala::inventory::format {

// pt-BR digit grouping, no decimals (rounded): 1234.6 → "1.235".
QString integer(double value);
// pt-BR with at most three decimals: 2.5 → "2,5", 1234.5678 → "1.234,568".
QString quantity(double value);
// One decimal with a point, then "%": 12.345 → "12.3%".
QString percent(double value);
// A signed quantity: "+2,5", "-1", "0".
QString signedQuantity(double value);
// A balance's colour: green above 0, orange (warning) below, red at 0.
Tone balanceTone(double value);
// The same with a muted 0 (location totals).
Tone balanceToneMutedZero(double value);

} // namespace orvala::inventory::format
