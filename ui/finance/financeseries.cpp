/*
 * Turns the server's JSON day rows into chart series. weeks folds each run of seven daily rows
 * into one inflow and outflow total. weeklyBalance samples the accumulated balance on the last
 * present day of each week. The two remaining helpers build the projection's labels and its end
 * date.
 */
#include "ui/finance/financeseries.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

namespace orvala::finance::series {

QList<Week> weeks(const QJsonArray &fluxo)
{
    QList<Week> out;
    for (qsizetype i = 0; i < fluxo.size(); ++i) {
        const QJsonObject day = fluxo.at(i).toObject();
        // A new Week opens on days 0, 7, 14…, so out.last() below always has a week to add to.
        if (i % 7 == 0)
            out.append(Week{fmt::date(json::text(day, "dtaref"))});
        Week &w = out.last();
        w.in += fmt::number(day.value(u"real_c")) + fmt::number(day.value(u"prev_c"));
        w.out += fmt::number(day.value(u"real_d")) + fmt::number(day.value(u"prev_d"));
    }
    return out;
}

QList<charts::ChartPoint> weeklyBalance(const QJsonArray &projecao)
{
    QList<charts::ChartPoint> out;
    for (qsizetype week = 0; week < 4 && week * 7 < projecao.size(); ++week) {
        // With 10 days, week 1 reads index 6 and week 2 reads min(13, 9) = 9, the last day
        // present.
        const qsizetype last = std::min<qsizetype>(week * 7 + 6, projecao.size() - 1);
        out.append({QStringLiteral("Sem %1").arg(week + 1), fmt::number(projecao.at(last)[u"saldo_acumulado"])});
    }
    return out;
}

QString projectionLabel(const QJsonObject &row)
{
    const int mes = static_cast<int>(fmt::number(row.value(u"mes")));
    if (mes >= 1 && mes <= 12)
        return fmt::monthLabel(static_cast<int>(fmt::number(row.value(u"ano"))), mes);
    return QStringLiteral("Sem ") + json::text(row, "semana");
}

QDate sixMonthsAhead(const QDate &today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(6);
    return first.addDays(today.day() - 1);
}

} // namespace orvala::finance::series
