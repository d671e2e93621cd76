/*
 * Turns the Sales dashboard's JSON rows into figures, labels and tones. Every row field is read
 * through two local readers: numberOf, which turns anything non-finite into 0, and wholeOf, which
 * yields an integer only for a whole number or a whole numeric string. monthSlots builds the
 * twelve-slot array that yearTotal, monthlyMean and bestMonth then read. The other functions take
 * rows or plain values directly. The only shared state is the status table, built once on its
 * first call.
 */
#include "ui/sales/salesfigures.h"

#include "ui/shell/widgets/formatters.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvala::sales {

namespace {

// A number of a row; NaN and infinities (never sent, but never shown
// either) count as 0.
double numberOf(const QJsonObject &row, const char *field)
{
    const double v = fmt::number(row.value(QLatin1StringView(field)));
    return std::isfinite(v) ? v : 0.0;
}

// An integer field, when it is one.
std::optional<int> wholeOf(const QJsonObject &row, const char *field)
{
    const QJsonValue v = row.value(QLatin1StringView(field));
    if (!v.isDouble() && !v.isString())
        return std::nullopt;
    // Numbers are accepted as they are; strings are trimmed and parsed, so " 7 " gives 7, while
    // "7.5", true or null give nothing.
    bool ok = v.isDouble();
    const double d = ok ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::floor(d))
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

MonthSlots monthSlots(const QJsonArray &rows)
{
    MonthSlots slots{};
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const std::optional<int> mes = wholeOf(row, "mes");
        // A month of 0 or 13 is dropped; month 3 lands in slot 2.
        if (mes && *mes >= 1 && *mes <= 12)
            slots[static_cast<std::size_t>(*mes - 1)] += numberOf(row, "total");
    }
    return slots;
}

double yearTotal(const MonthSlots &slots)
{
    return std::accumulate(slots.begin(), slots.end(), 0.0);
}

double monthlyMean(const MonthSlots &slots)
{
    // Only positive months form the divisor, so 100 and 200 in two slots give a mean of 150.
    // All-zero slots give 0/1 = 0.
    const auto withSales = std::count_if(slots.begin(), slots.end(), [](double v) { return v > 0; });
    return yearTotal(slots) / static_cast<double>(std::max<std::ptrdiff_t>(withSales, 1));
}

int bestMonth(const MonthSlots &slots)
{
    // On ties max_element keeps the first maximum, so all-zero slots give 0.
    return static_cast<int>(std::max_element(slots.begin(), slots.end()) - slots.begin());
}

std::optional<HourPeak> peakHour(const QJsonArray &rows)
{
    std::optional<HourPeak> peak;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const std::optional<int> hora = wholeOf(row, "hora");
        if (!hora || *hora < 0 || *hora > 23)
            continue;
        const double n = numberOf(row, "quantidade");
        // The strict comparison keeps the earliest row on ties, and the first valid row is taken
        // even when its quantidade is 0.
        if (!peak || n > peak->quantidade)
            peak = HourPeak{*hora, n};
    }
    return peak;
}

QString hourLabel(int hora)
{
    // 8 gives "08h" and 14 gives "14h".
    return QStringLiteral("%1h").arg(hora, 2, 10, QChar(u'0'));
}

QList<int> statusShares(const QJsonArray &rows)
{
    double sum = 0;
    // Negative counts are clamped to 0 in both the sum and each share.
    for (const QJsonValue &v : rows)
        sum += std::max(0.0, numberOf(v.toObject(), "qtd"));
    if (sum <= 0)
        sum = 1;
    QList<int> shares;
    // Shares are rounded separately, so they need not add to 100: qtd 1, 1, 1 gives 33, 33, 33.
    for (const QJsonValue &v : rows)
        shares.append(static_cast<int>(std::lround(std::max(0.0, numberOf(v.toObject(), "qtd")) / sum * 100)));
    return shares;
}

const CodeTable &dashboardStatuses()
{
    static const CodeTable table(
        {
            {QStringLiteral("V"), QStringLiteral("Venda"), Tone::Success},
            {QStringLiteral("O"), QStringLiteral("Orçamento"), Tone::Warning},
            {QStringLiteral("D"), QStringLiteral("Devolução"), Tone::Danger},
            {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Muted},
        },
        CodeTable::Match::FirstLetter);
    return table;
}

Tone dashboardStatusTone(const QString &code)
{
    return dashboardStatuses().contains(code) ? dashboardStatuses().tone(code) : Tone::Info;
}

QString topBadge(qsizetype count, int fallback)
{
    // topBadge(0, 10) gives "top 10".
    return QStringLiteral("top %1").arg(count > 0 ? static_cast<int>(count) : fallback);
}

QString plural(qsizetype n, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(fmt::count(static_cast<double>(n)), word,
                                         n == 1 ? QString() : QStringLiteral("s"));
}

Tone openDaysTone(double days)
{
    // Exactly 30 days is Warning and exactly 14 is Muted.
    return days > 30 ? Tone::Danger : days > 14 ? Tone::Warning : Tone::Muted;
}

} // namespace orvala::sales
