/*
 * Computes report figures in whole cents. rankShares converts each value to cents, sums them, and
 * then walks the list in its given order, accumulating a running total to give each row its share,
 * its running share and its ABC class. orderTotals counts the rows, sums their net value in cents
 * and their items, and tallies each status in first-seen order. The remaining functions map
 * classes and statuses to tones, clamp bar lengths and format percentages and seller names.
 */
#include "ui/sales/reportfigures.h"

#include "ui/shell/widgets/formatters.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace orvala::sales::report {

qint64 cents(double value)
{
    // Rounds half away from zero, so 0.125 gives 13 cents.
    return std::isfinite(value) ? std::llround(value * 100) : 0;
}

QList<RankShare> rankShares(const QList<double> &values)
{
    QList<qint64> parts;
    qint64 whole = 0;
    for (double v : values) {
        parts.append(cents(v));
        whole += parts.last();
    }
    QList<RankShare> out;
    qint64 running = 0;
    for (qint64 part : parts) {
        running += part;
        RankShare s;
        if (whole != 0) {
            // With a whole of 0, share and running stay 0.
            s.share = static_cast<double>(part) * 100.0 / static_cast<double>(whole);
            s.running = static_cast<double>(running) * 100.0 / static_cast<double>(whole);
        }
        // Compared in whole cents: running / whole ≤ 80 % exactly.
        const qint64 r100 = running * 100;
        // With cents 800, 150 and 50 the whole is 1000: running 800 gives 80000 ≤ 80000, class A;
        // 950 gives 95000, class B; 1000 gives class C. With a zero whole, every row is A.
        s.abc = whole == 0 || r100 <= 80 * whole ? u'A' : r100 <= 95 * whole ? u'B' : u'C';
        out.append(s);
    }
    return out;
}

QList<RankShare> rankShares(const QJsonArray &rows, const char *field)
{
    QList<double> values;
    for (const QJsonValue &v : rows)
        values.append(fmt::number(v.toObject().value(QLatin1StringView(field))));
    return rankShares(values);
}

Tone abcTone(QChar abc)
{
    return abc == u'A' ? Tone::Success : abc == u'B' ? Tone::Warning : Tone::Muted;
}

QString percent(double value)
{
    return fmt::percentage(std::isfinite(value) ? value : 0.0, 1);
}

double barLength(double share, double scale)
{
    return std::isfinite(share) ? std::clamp(share * scale, 0.0, 100.0) : 0.0;
}

OrderTotals orderTotals(const QJsonArray &rows)
{
    OrderTotals t;
    qint64 sum = 0;
    for (const QJsonValue &v : rows) {
        const QJsonObject r = v.toObject();
        ++t.orders;
        // Summed in cents, so many fractional values add without float drift; the items are summed
        // as plain doubles.
        sum += cents(fmt::number(r.value(u"vlrtotliq")));
        t.items += fmt::number(r.value(u"qtditns"));
        const QString status = r.value(u"stavnd").toString();
        // A linear search keeps the statuses in first-seen order; they are compared exactly, so
        // different case or spacing makes separate entries.
        auto it = std::find_if(t.statuses.begin(), t.statuses.end(), [&](const auto &s) { return s.first == status; });
        if (it == t.statuses.end())
            t.statuses.append({status, 1});
        else
            ++it->second;
    }
    t.value = static_cast<double>(sum) / 100.0;
    // With no rows, ticket stays empty rather than dividing by zero.
    if (t.orders > 0)
        t.ticket = t.value / t.orders;
    return t;
}

Tone chipTone(const QString &stavnd)
{
    // Only the first letter counts, without regard to case: "f…" and "F…" are both Success.
    const QString s = stavnd.left(1).toUpper();
    return s == u"F" ? Tone::Success : s == u"A" ? Tone::Info : s == u"C" ? Tone::Danger : Tone::Neutral;
}

QString sellerName(const QString &vendedor)
{
    // A whitespace-only name counts as empty, but a real name is returned untrimmed.
    return vendedor.trimmed().isEmpty() ? QStringLiteral("(sem vendedor)") : vendedor;
}

} // namespace orvala::sales::report
