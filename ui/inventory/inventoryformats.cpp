/*
 * Formats the inventory figures in Brazilian Portuguese and maps them to display tones. Number
 * text goes through one cached pt-BR QLocale, while money, percentages and month labels go to the
 * shared fmt helpers. Fixed thresholds classify balances, turnover, coverage and idle days. Two
 * static CodeTables hold the labels and tones of the ABC classes and the critical statuses, with
 * fallbacks for unknown codes.
 */
#include "ui/inventory/inventoryformats.h"

#include "ptbr/amountreader.h"
#include "ui/shell/widgets/formatters.h"

#include <QLocale>

#include <cmath>

namespace orvala::inventory::format {

namespace {

const QLocale &ptBr()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

} // namespace

QString integer(double value)
{
    const double rounded = std::round(value);
    // A value such as -0.4 rounds to -0, so zero is replaced to avoid printing "-0".
    return ptBr().toString(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString quantity(double value)
{
    // The value is rounded to three decimals and the trailing zeros are trimmed: 2.5 prints
    // "2,500" and becomes "2,5", while 3.0 becomes "3".
    double rounded = std::round(value * 1000) / 1000;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString text = ptBr().toString(rounded, 'f', 3);
    const QChar decimal = ptBr().decimalPoint().at(0);
    if (text.contains(decimal)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(1);
    }
    return text;
}

QString percent(double value)
{
    return fmt::percentage(value, 1);
}

QString money(double value)
{
    return fmt::money(value);
}

QString monthLabel(int year, int month)
{
    return fmt::monthLabel(year, month);
}

QString signedQuantity(double value)
{
    const QString text = quantity(value);
    // The plus sign is only added when the printed text is not "0": 0.0004 rounds to "0" and gets
    // no sign.
    return value > 0 && text != u"0" ? u'+' + text : text;
}

Tone balanceTone(double value)
{
    if (value > 0)
        return Tone::Success;
    // A zero balance gets Danger here; balanceToneMutedZero gives Muted instead.
    return value < 0 ? Tone::Warning : Tone::Danger;
}

Tone balanceToneMutedZero(double value)
{
    if (value > 0)
        return Tone::Success;
    return value < 0 ? Tone::Warning : Tone::Muted;
}

std::optional<double> positiveQuantity(const QString &text)
{
    const ptbr::AmountReading reading = ptbr::readAmount(text);
    // Rejects a failed read, an infinite or NaN value, and zero or negative amounts.
    if (!reading.ok() || !std::isfinite(*reading.value) || *reading.value <= 0)
        return std::nullopt;
    return *reading.value;
}

QString quantityRefusal()
{
    return QStringLiteral("Quantidade deve ser maior que zero");
}

QString abcClassOf(double cumulativePercent)
{
    if (cumulativePercent <= 80)
        return QStringLiteral("A");
    if (cumulativePercent <= 95)
        return QStringLiteral("B");
    return QStringLiteral("C"); // also NaN: nothing to rank it by
}

const CodeTable &abcClasses()
{
    static const CodeTable table({{QStringLiteral("A"), QStringLiteral("A"), Tone::Success},
                                  {QStringLiteral("B"), QStringLiteral("B"), Tone::Warning},
                                  {QStringLiteral("C"), QStringLiteral("C"), Tone::Muted}});
    return table;
}

Tone abcTone(const QString &curve)
{
    // An unknown curve gets Muted.
    return abcClasses().contains(curve) ? abcClasses().tone(curve) : Tone::Muted;
}

const CodeTable &criticalStatuses()
{
    static const CodeTable table({{QStringLiteral("zerado"), QStringLiteral("Zerado"), Tone::Danger},
                                  {QStringLiteral("negativo"), QStringLiteral("Negativo"), Tone::Warning},
                                  {QStringLiteral("critico"), QStringLiteral("Abaixo mín."), Tone::Warning}});
    return table;
}

QString criticalLabel(const QString &status)
{
    // Unknown statuses fall back to the label and tone of critico.
    return criticalStatuses().contains(status) ? criticalStatuses().label(status) : QStringLiteral("Abaixo mín.");
}

Tone criticalTone(const QString &status)
{
    return criticalStatuses().contains(status) ? criticalStatuses().tone(status) : Tone::Warning;
}

Tone criticalBalanceTone(double value)
{
    return value == 0 ? Tone::Danger : Tone::Warning;
}

TurnoverBand turnoverBand(double turnover)
{
    // The negated test also sends NaN to Parado. For example, 0.5 is Lento, 2 is Médio, and 4 or
    // more is Alto.
    if (!(turnover > 0))
        return {QStringLiteral("Parado"), Tone::Danger};
    if (turnover < 1)
        return {QStringLiteral("Lento"), Tone::Warning};
    if (turnover < 4)
        return {QStringLiteral("Médio"), Tone::Info};
    return {QStringLiteral("Alto"), Tone::Success};
}

QString turnoverText(double turnover)
{
    // A non-finite turnover prints "0,00x".
    return ptBr().toString(std::isfinite(turnover) ? turnover : 0.0, 'f', 2) + u'x';
}

QString coverageText(double days)
{
    // Zero, negative or NaN days print "∞"; 45.4 prints "45d".
    if (!(days > 0))
        return QStringLiteral("∞");
    return integer(days) + u'd';
}

Tone idleDaysTone(double days)
{
    // For example, 200 days is Danger, 120 days is Warning and 60 days is Muted.
    if (days > 180)
        return Tone::Danger;
    return days > 90 ? Tone::Warning : Tone::Muted;
}

} // namespace orvala::inventory::format
