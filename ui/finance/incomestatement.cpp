/*
 * Builds the income statement table as a JSON array of row objects. row makes a row of one kind
 * with blank texts, and figures fills its money texts and delta columns. appendLines pairs each
 * realised category with its forecast by idhistp. statementRows stacks the revenue, expense,
 * result and margin blocks, then stores each row's index in it. The delta texts compare whole
 * cents, so float noise never shows as a difference.
 */
#include "ui/finance/incomestatement.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

#include <QHash>

#include <cmath>

namespace orvala::finance::income {

namespace {

// Every row has all six text keys, blank until figures fills them, plus both tones stored as ints.
QJsonObject row(const QString &kind, const QString &label, Tone tone = Tone::Neutral)
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("categoria"), label},
            {QStringLiteral("realizado"), QString()},
            {QStringLiteral("previsto"), QString()},
            {QStringLiteral("dvalor"), QString()},
            {QStringLiteral("dpct"), QString()},
            {QStringLiteral("tone"), static_cast<int>(tone)},
            {QStringLiteral("deltaTone"), static_cast<int>(Tone::Neutral)}};
}

QJsonObject figures(const QString &kind, const QString &label, double realised, double forecast,
                    Tone tone = Tone::Neutral)
{
    QJsonObject r = row(kind, label, tone);
    r.insert(QStringLiteral("realizado"), fmt::money(realised));
    r.insert(QStringLiteral("previsto"), fmt::money(forecast));
    r.insert(QStringLiteral("dvalor"), deltaValue(realised, forecast));
    r.insert(QStringLiteral("dpct"), deltaPercent(realised, forecast));
    // A difference of zero or more is Success; realised 90 against forecast 100 gives Danger.
    r.insert(QStringLiteral("deltaTone"), static_cast<int>(realised - forecast >= 0 ? Tone::Success : Tone::Danger));
    return r;
}

// Δ in cents, so that 0.1 + 0.2 against 0.3 is no difference.
qint64 deltaCents(double realised, double forecast)
{
    return std::llround(realised * 100) - std::llround(forecast * 100);
}

void appendLines(QJsonArray &out, const QJsonArray &real, const QJsonArray &forecast)
{
    // Forecast totals are summed per idhistp, so several forecast entries for one category add up,
    // and a realised category with no forecast compares against 0.
    QHash<QString, double> planned;
    for (const QJsonValue &v : forecast)
        planned[json::text(v.toObject(), "idhistp")] += fmt::number(v[QStringLiteral("total")]);
    // Only realised categories become lines, so a category that was forecast but never realised
    // gets no row.
    for (const QJsonValue &v : real) {
        const QJsonObject o = v.toObject();
        out.append(figures(QStringLiteral("line"), json::textOrDash(o, "nomehistp"), fmt::number(o.value(u"total")),
                           planned.value(json::text(o, "idhistp"), 0)));
    }
}

} // namespace

QString percent(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    return fmt::percentage(value, decimals);
}

QString deltaValue(double realised, double forecast)
{
    const qint64 delta = deltaCents(realised, forecast);
    if (delta == 0)
        return QStringLiteral("—");
    return (delta > 0 ? QStringLiteral("+") : QString()) + fmt::money(static_cast<double>(delta) / 100.0);
}

QString deltaPercent(double realised, double forecast)
{
    // A forecast below half a cent rounds to 0 cents and gets no percentage, which also avoids
    // dividing by zero.
    if (std::llround(forecast * 100) == 0)
        return QStringLiteral("—");
    const double delta = static_cast<double>(deltaCents(realised, forecast)) / 100.0;
    // Dividing by |forecast| keeps the sign of the difference: realised −50 against forecast −100
    // gives 50 / 100 × 100 = "+50.0%".
    const double value = delta / std::abs(forecast) * 100;
    return (delta >= 0 ? QStringLiteral("+") : QString()) + percent(value, 1);
}

std::optional<std::pair<double, double>> split(double revenue, double expenses)
{
    // The negated test also rejects NaN. Negative expenses count as 0, so R 300 and D 100 give 75
    // and 25.
    if (!(revenue > 0))
        return std::nullopt;
    const double sum = revenue + std::max(0.0, expenses);
    return std::pair{revenue / sum * 100, std::max(0.0, expenses) / sum * 100};
}

QJsonArray statementRows(const QJsonObject &data)
{
    const auto n = [&data](const char *key) { return fmt::number(data.value(QLatin1String(key))); };
    QJsonArray out;
    out.append(row(QStringLiteral("section"), QStringLiteral("(+) RECEITAS"), Tone::Success));
    appendLines(out, data.value(u"receitas_real").toArray(), data.value(u"receitas_prev").toArray());
    out.append(
        figures(QStringLiteral("total"), QStringLiteral("TOTAL RECEITAS"), n("total_rec_real"), n("total_rec_prev")));
    out.append(row(QStringLiteral("section"), QStringLiteral("(-) DESPESAS"), Tone::Danger));
    appendLines(out, data.value(u"despesas_real").toArray(), data.value(u"despesas_prev").toArray());
    out.append(
        figures(QStringLiteral("total"), QStringLiteral("TOTAL DESPESAS"), n("total_dep_real"), n("total_dep_prev")));
    out.append(row(QStringLiteral("separator"), QString()));
    out.append(figures(QStringLiteral("total"), QStringLiteral("(=) RESULTADO LÍQUIDO"), n("resultado_real"),
                       n("resultado_prev"), n("resultado_real") >= 0 ? Tone::Success : Tone::Danger));
    QJsonObject marginRow = row(QStringLiteral("margin"), QStringLiteral("MARGEM LÍQUIDA"));
    marginRow.insert(QStringLiteral("realizado"), percent(n("margem_real"), 2));
    // The realised margin arrives ready as margem_real, while the forecast one is worked out here
    // as result over revenue; revenue of 0 or less shows "—".
    marginRow.insert(QStringLiteral("previsto"), n("total_rec_prev") > 0
                                                     ? percent(n("resultado_prev") / n("total_rec_prev") * 100, 2)
                                                     : QStringLiteral("—"));
    out.append(marginRow);
    // Row keys for the list.
    for (int i = 0; i < out.size(); ++i) {
        QJsonObject r = out.at(i).toObject();
        r.insert(QStringLiteral("row"), i);
        out[i] = r;
    }
    return out;
}

} // namespace orvala::finance::income
