/*
 * Turns price-table and rule fields into display texts and tones; the kind and direction tests are
 * shared by the table list and the rules panel, which send the same facts in different shapes.
 */
#include "ui/sales/pricetabletexts.h"

#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontext.h"

namespace orvala::sales::prices {

bool isPercentage(const QJsonValue &kind)
{
    // A number must equal 1 exactly, while a text is trimmed first, so " 1 " counts but "1.0" does
    // not.
    if (kind.isDouble())
        return kind.toDouble() == 1;
    return json::text(kind).trimmed() == u"1";
}

bool isIncrease(const QJsonValue &direction)
{
    return json::text(direction).trimmed() == u"C";
}

QString value(double amount, bool percentage)
{
    return percentage ? fmt::percentage(amount, 2) : fmt::money(amount);
}

QString defaultAdjustment(const QJsonObject &table)
{
    const double amount = fmt::number(table.value(u"updvlr"));
    // Written as a negated comparison so a NaN amount also gives "—".
    if (!(amount > 0))
        return QStringLiteral("—");
    const QString arrow = isIncrease(table.value(u"tipvlr")) ? QStringLiteral("↑ ") : QStringLiteral("↓ ");
    return arrow + value(amount, isPercentage(table.value(u"tipfnc")));
}

Tone defaultAdjustmentTone(const QJsonObject &table)
{
    // The same test as defaultAdjustment, so a dash is always Neutral and a shown adjustment green
    // or red.
    if (!(fmt::number(table.value(u"updvlr")) > 0))
        return Tone::Neutral;
    return isIncrease(table.value(u"tipvlr")) ? Tone::Success : Tone::Danger;
}

QString discount(const QJsonValue &dscmax)
{
    const double amount = fmt::number(dscmax);
    return amount > 0 ? fmt::percentage(amount, 2) : QStringLiteral("—");
}

} // namespace orvala::sales::prices
