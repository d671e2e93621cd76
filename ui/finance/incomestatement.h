#pragma once

// The income statement laid out from the server's figures: the rows of the
// table (sections, category lines, totals, the result and the margin) with
// their texts and tones, the differences between realised and forecast, the
// revenue-to-expense split and the period buttons' dates. Pure functions.

#include "ui/shell/widgets/tone.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace orvala::finance::income {

// The period buttons, in the order of PeriodChoice::statement().
enum class Period { ThisMonth, LastMonth, ThisYear, FirstHalf, SecondHalf, Custom };

// "Δ Valor": "—" when r − p is 0, else the BRL difference, "+" when ≥ 0.
QString deltaValue(double realised, double forecast);
// "Δ %": "—" when p is 0, else (r − p) / |p| × 100 with one decimal, a point
// and "%", "+" when ≥ 0.
QString deltaPercent(double realised, double forecast);
// "12.5%" (a point, `decimals` decimals).
QString percent(double value, int decimals);

// The rows of the statement table, each an object with `kind` ("section",
// "line", "total", "separator", "margin"), `categoria`, `realizado`,
// `previsto`, `dvalor`, `dpct` (texts) and `tone`, `deltaTone` (Tone as int).
QJsonArray statementRows(const QJsonObject &data);

// The revenue and expense shares of R + D in percent (nothing when R is not
// above 0).
std::optional<std::pair<double, double>> split(double revenue, double expenses);

} // namespace orvala::finance::income
