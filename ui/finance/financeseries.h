#pragma once

// The series the Finance charts draw, cut from the server's daily rows: the
// cash flow's weekly inflow and outflow, the dashboard's weekly balance,
// the payment projection's labels and its end date. Pure functions.

#include "ui/shell/charts/chartpoint.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace orvala::finance::series {

struct Week
{
    QString label;  // the first day, dd/mm/yyyy
    double in = 0;  // Σ real_c + prev_c
    double out = 0; // Σ real_d + prev_d
    bool operator==(const Week &) const = default;
};

// Consecutive groups of 7 days from the first day of `fluxo` (the last one
// may be shorter).
QList<Week> weeks(const QJsonArray &fluxo);

// The 30-day projection as at most four weekly points "Sem n", each the
// `saldo_acumulado` of the week's last day present.
QList<charts::ChartPoint> weeklyBalance(const QJsonArray &projecao);

// "Mar/25" for a row with `ano` and `mes`, "Sem 2" for one with `semana` only.
QString projectionLabel(const QJsonObject &row);

// The same day number six months ahead; a day past the end of that month
// rolls into the next one (31 August → 3 March, or 2 March in a leap year).
QDate sixMonthsAhead(const QDate &today);

} // namespace orvala::finance::series
