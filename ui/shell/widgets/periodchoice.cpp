/*
 * Turns a period choice into request fields and into a first and last day, both computed against a
 * today the caller supplies. For every kind sent as dataini/datafim, fields() reuses range(); it
 * builds ano/mes or ano directly for the month and year kinds, and sends nothing for Rolling.
 * year() reads ano back out of fields(). The static lists only declare which choices each screen
 * offers, with their labels and day counts.
 */
#include "ui/shell/widgets/periodchoice.h"

namespace orvala {

namespace {

QString iso(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// It goes to the first of the month before shifting, so the shift never lands on a day the target
// month lacks; monthsBack 1 from any day of March gives the first of February.
QDate monthStart(const QDate &today, int monthsBack)
{
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
}

} // namespace

QJsonObject PeriodChoice::fields(const QDate &today, const QString &customStart, const QString &customEnd) const
{
    switch (kind) {
    case Kind::Today:
    case Kind::LastDays:
    case Kind::NextDays:
    case Kind::FirstHalf:
    case Kind::SecondHalf: {
        // Custom is not among these cases, so running range() with empty custom texts has no
        // effect here.
        const auto [start, end] = range(today);
        return {{QStringLiteral("dataini"), start}, {QStringLiteral("datafim"), end}};
    }
    case Kind::CurrentMonth:
    case Kind::PreviousMonth: {
        const QDate first = monthStart(today, kind == Kind::PreviousMonth ? 1 : 0);
        return {{QStringLiteral("ano"), first.year()}, {QStringLiteral("mes"), first.month()}};
    }
    case Kind::CurrentYear:
        return {{QStringLiteral("ano"), today.year()}};
    case Kind::PreviousYear:
        return {{QStringLiteral("ano"), today.year() - 1}};
    case Kind::Rolling:
        return {};
    case Kind::Custom:
        return {{QStringLiteral("dataini"), customStart}, {QStringLiteral("datafim"), customEnd}};
    }
    return {};
}

std::pair<QString, QString> PeriodChoice::range(const QDate &today, const QString &customStart,
                                                const QString &customEnd) const
{
    switch (kind) {
    case Kind::Today:
        return {iso(today), iso(today)};
    case Kind::LastDays:
        // Both ends count, so the start is days − 1 back: days 7 gives today minus 6, which is
        // seven days in all. A days value of 0 or less is read as 1, which is today alone.
        return {iso(today.addDays(-(std::max(days, 1) - 1))), iso(today)};
    case Kind::CurrentMonth:
    case Kind::PreviousMonth: {
        const QDate first = monthStart(today, kind == Kind::PreviousMonth ? 1 : 0);
        // One month after the first, less one day, is the month's last day, whatever the month's
        // length.
        return {iso(first), iso(first.addMonths(1).addDays(-1))};
    }
    case Kind::CurrentYear:
    case Kind::PreviousYear: {
        const int y = today.year() - (kind == Kind::PreviousYear ? 1 : 0);
        return {iso(QDate(y, 1, 1)), iso(QDate(y, 12, 31))};
    }
    case Kind::Rolling:
        // Rolling sends no fields but still reports a range from days: purchasing's 365 gives
        // today and the 364 days before it.
        return {iso(today.addDays(-(std::max(days, 1) - 1))), iso(today)};
    case Kind::NextDays:
        // Unlike LastDays, this counts today plus days more: days 30 spans today and the 30 days
        // after it, 31 dates in all.
        return {iso(today), iso(today.addDays(days))};
    case Kind::FirstHalf:
        return {iso(QDate(today.year(), 1, 1)), iso(QDate(today.year(), 6, 30))};
    case Kind::SecondHalf:
        return {iso(QDate(today.year(), 7, 1)), iso(QDate(today.year(), 12, 31))};
    case Kind::Custom:
        return {customStart, customEnd};
    }
    return {};
}

std::optional<int> PeriodChoice::year(const QDate &today) const
{
    // The defaults leave the custom texts empty. Custom never sends ano, so it yields none, as the
    // other date-range kinds do.
    const QJsonObject f = fields(today);
    if (!f.contains(u"ano"))
        return std::nullopt;
    return f.value(u"ano").toInt();
}

std::optional<PeriodChoice> PeriodChoice::previous() const
{
    // The copy keeps the label and days as well, so the earlier period still carries the
    // original's label.
    PeriodChoice before = *this;
    switch (kind) {
    case Kind::CurrentMonth:
        before.kind = Kind::PreviousMonth;
        return before;
    case Kind::CurrentYear:
        before.kind = Kind::PreviousYear;
        return before;
    case Kind::Today:
    case Kind::LastDays:
    case Kind::PreviousMonth:
    case Kind::PreviousYear:
    case Kind::Rolling:
    case Kind::NextDays:
    case Kind::FirstHalf:
    case Kind::SecondHalf:
    case Kind::Custom:
        // Only CurrentMonth and CurrentYear have a kind one step earlier; the rest, PreviousMonth
        // included, have no earlier choice.
        break;
    }
    return std::nullopt;
}

QList<PeriodChoice> PeriodChoice::dashboard()
{
    return {{Kind::CurrentMonth, QStringLiteral("Mês Atual")},
            {Kind::PreviousMonth, QStringLiteral("Mês Anterior")},
            {Kind::CurrentYear, QStringLiteral("Este Ano")},
            {Kind::PreviousYear, QStringLiteral("Ano Anterior")},
            {Kind::Custom, QStringLiteral("Personalizado")}};
}

QList<PeriodChoice> PeriodChoice::purchasing()
{
    return {{Kind::CurrentMonth, QStringLiteral("Mês atual")},
            {Kind::PreviousMonth, QStringLiteral("Último mês")},
            {Kind::CurrentYear, QStringLiteral("Este ano")},
            {Kind::Rolling, QStringLiteral("12 meses"), 365}};
}

QList<PeriodChoice> PeriodChoice::recent()
{
    return {{Kind::Today, QStringLiteral("Hoje")},
            {Kind::LastDays, QStringLiteral("Últimos 7 dias"), 7},
            {Kind::CurrentMonth, QStringLiteral("Mês Atual")},
            {Kind::Custom, QStringLiteral("Personalizado")}};
}

QList<PeriodChoice> PeriodChoice::ahead()
{
    return {{Kind::NextDays, QStringLiteral("30 dias"), 30},
            {Kind::NextDays, QStringLiteral("60 dias"), 60},
            {Kind::NextDays, QStringLiteral("90 dias"), 90},
            {Kind::Custom, QStringLiteral("Personalizado")}};
}

QList<PeriodChoice> PeriodChoice::statement()
{
    return {{Kind::CurrentMonth, QStringLiteral("Este Mês")},  {Kind::PreviousMonth, QStringLiteral("Mês Anterior")},
            {Kind::CurrentYear, QStringLiteral("Este Ano")},   {Kind::FirstHalf, QStringLiteral("1º Semestre")},
            {Kind::SecondHalf, QStringLiteral("2º Semestre")}, {Kind::Custom, QStringLiteral("Personalizado")}};
}

} // namespace orvala
