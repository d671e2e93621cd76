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
    return ptBr().toString(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString quantity(double value)
{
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

QString signedQuantity(double value)
{
    const QString text = quantity(value);
    return value > 0 && text != u"0" ? u'+' + text : text;
}

Tone balanceTone(double value)
{
    if (value > 0)
        return Tone::Success;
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
    if (!reading.ok() || !std::isfinite(*reading.value) || *reading.value <= 0)
        return std::nullopt;
    return *reading.value;
}

QString quantityRefusal()
{
    return QStringLiteral("Quantidade deve ser maior que zero");
}

} // namespace orvala::inventory::format
