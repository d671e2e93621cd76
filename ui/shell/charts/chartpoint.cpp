/*
 * Turns server JSON rows into chart points, one point per row, in row order.
 */
#include "ui/shell/charts/chartpoint.h"

#include "ui/shell/widgets/formatters.h"

#include <QJsonObject>

namespace orvala::charts {

QList<ChartPoint> pointsFromRows(const QJsonArray &rows, const QString &labelKey, const QString &valueKey)
{
    QList<ChartPoint> points;
    points.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        // A row that is not an object becomes an empty object, so its label is empty.
        const QJsonObject o = row.toObject();
        const QJsonValue label = o.value(labelKey);
        // A numeric label is written with QString::number, so 12 gives "12" and 1.5 gives "1.5";
        // any other non-string label gives an empty string.
        points.append(ChartPoint{label.isDouble() ? QString::number(label.toDouble()) : label.toString(),
                                 fmt::number(o.value(valueKey))});
    }
    return points;
}

QList<MonthPoint> monthPointsFromRows(const QJsonArray &rows, const QString &valueKey)
{
    QList<MonthPoint> points;
    points.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        points.append(
            MonthPoint{static_cast<int>(fmt::number(o.value(QStringLiteral("mes")))), fmt::number(o.value(valueKey))});
    }
    return points;
}

} // namespace orvala::charts
