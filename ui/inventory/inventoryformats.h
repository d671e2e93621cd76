#pragma once

// The display formats the Inventory views share.

#include "ui/shell/widgets/codetable.h"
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
// pt-BR currency: 1234.5 → "R$ 1.234,50".
QString money(double value);
// "Mar/24"; the month number itself outside 1–12 ("13/24").
QString monthLabel(int year, int month);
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

// The ABC class of a product from the cumulative share of value up to and
// including it: A up to 80 %, B up to 95 % (both inclusive), else C.
QString abcClassOf(double cumulativePercent);
// The ABC badge: A green, B amber, anything else muted.
const CodeTable &abcClasses();
Tone abcTone(const QString &curve);

// The critical status of a product: "zerado", "negativo", "critico".
const CodeTable &criticalStatuses();
// Its label; anything unknown reads "Abaixo mín." like `critico`.
QString criticalLabel(const QString &status);
Tone criticalTone(const QString &status);
// A balance in the critical and replenishment tables: orange (warning)
// below 0, red at 0, amber (warning) above.
Tone criticalBalanceTone(double value);

// The turnover band of exits ÷ balance.
struct TurnoverBand
{
    QString label{};
    Tone tone = Tone::Neutral;
};
// ≤ 0 "Parado", below 1 "Lento", below 4 "Médio", else "Alto".
TurnoverBand turnoverBand(double turnover);
// Two decimals then "x": 1.25 → "1,25x".
QString turnoverText(double turnover);
// Days of cover: "45d"; "∞" for 0 or less (no exits).
QString coverageText(double days);
// Days without an exit: red above 180, amber above 90, muted otherwise.
Tone idleDaysTone(double days);

} // namespace orvala::inventory::format
