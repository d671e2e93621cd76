#pragma once

// The derived figures of the Sales dashboard: pure functions over the
// server's rows, so that every edge case is checked in a table of cases.

#include "ui/shell/widgets/codetable.h"

#include <QJsonArray>
#include <QString>

#include <array>
#include <optional>

namespace orvala::sales {

using MonthSlots = std::array<double, 12>;

// Each row's `total` in the slot of its `mes` (1–12; rows with another
// month are ignored; a later row for the same month adds to it).
MonthSlots monthSlots(const QJsonArray &rows);
double yearTotal(const MonthSlots &slots);
// The year's total over the months with sales (over 1 when none has).
double monthlyMean(const MonthSlots &slots);
// The first month (0–11) holding the largest value.
int bestMonth(const MonthSlots &slots);

struct HourPeak
{
    int hora = 0;
    double quantidade = 0;
};
// The row with the largest `quantidade` (the first one on ties); rows
// whose `hora` is outside 0–23 are ignored; none when no row counts.
std::optional<HourPeak> peakHour(const QJsonArray &rows);
// "08h".
QString hourLabel(int hora);

// Each row's share of the summed `qtd` as a whole percentage (the sum is
// taken as 1 when it is 0), in the rows' order.
QList<int> statusShares(const QJsonArray &rows);
// V "Venda", O "Orçamento", D "Devolução", C "Cancelado", by the first
// letter in upper case; any other code is shown as received, in Info.
const CodeTable &dashboardStatuses();
Tone dashboardStatusTone(const QString &code);

// "top {n}", n being `count`, or `fallback` when there are no rows.
QString topBadge(qsizetype count, int fallback);
// "{n} {word}" with "s" after the word unless n is 1 ("1 produto",
// "3 produtos").
QString plural(qsizetype n, const QString &word);
// The tone of an open order's age: Danger above 30 days, Warning above 14,
// Muted otherwise.
Tone openDaysTone(double days);

} // namespace orvala::sales
