#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

namespace orvala::charts {

// One point of a chart: its category label and its value.
struct ChartPoint
{
    QString label;
    double value = 0;
    bool operator==(const ChartPoint &other) const = default;
};

// One point of the twelve-month chart: month 1–12 and its total.
struct MonthPoint
{
    int mes = 0;
    double total = 0;
    bool operator==(const MonthPoint &other) const = default;
};

// The points of a server list: each row's `labelKey` as text (numbers are
// written out) and `valueKey` as a number (numeric text accepted; 0 when
// absent).
QList<ChartPoint> pointsFromRows(const QJsonArray &rows, const QString &labelKey, const QString &valueKey);
// The twelve-month points of rows with `mes` and `valueKey`.
QList<MonthPoint> monthPointsFromRows(const QJsonArray &rows, const QString &valueKey = QStringLiteral("total"));

} // namespace orvala::charts
