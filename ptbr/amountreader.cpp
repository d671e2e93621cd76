#include "ptbr/amountreader.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace orvala::ptbr {

namespace {

// Amounts from here up lose their cents in a double; no amount in the system
// comes near it, so such a text is a typing slip.
constexpr double kLargest = 1e15;

AmountReading fail(const char16_t *reason)
{
    return {std::nullopt, QString::fromUtf16(reason)};
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether `part` is digits grouped by points the pt-BR way: a first group of
// one to three digits that does not start with a zero, then groups of exactly
// three digits, with at least one point.
bool isThousandsGrouping(QStringView part)
{
    qsizetype groupStart = 0;
    bool first = true;
    bool pointSeen = false;
    for (qsizetype i = 0; i <= part.size(); ++i) {
        if (i < part.size() && part[i] != u'.')
            continue;
        const qsizetype length = i - groupStart;
        if (first ? (length < 1 || length > 3 || part[0] == u'0') : length != 3)
            return false;
        first = false;
        pointSeen = pointSeen || i < part.size();
        groupStart = i + 1;
    }
    return pointSeen;
}

} // namespace

AmountReading readAmount(QStringView text)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return fail(kAmountBlank);

    // One sign and one "R$", in either order, blanks allowed after each.
    bool negative = false;
    bool signSeen = false;
    const auto takeSign = [&] {
        if (signSeen || t.isEmpty())
            return;
        const char16_t c = t.front().unicode();
        if (c == u'-' || c == u'+' || c == u'\u2212') {
            negative = c != u'+';
            signSeen = true;
            t = t.sliced(1).trimmed();
        }
    };
    takeSign();
    if (t.startsWith(u"R$")) {
        t = t.sliced(2).trimmed();
        takeSign();
    }

    qsizetype comma = -1;
    bool anyDigit = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            anyDigit = true;
        } else if (c == u',') {
            if (comma >= 0)
                return fail(kAmountNotANumber);
            comma = i;
        } else if (c != u'.') {
            return fail(kAmountNotANumber);
        }
    }
    if (!anyDigit)
        return fail(kAmountNotANumber);

    QStringView integer = t;
    QStringView fraction;
    if (comma >= 0) {
        integer = t.first(comma);
        fraction = t.sliced(comma + 1);
        if (fraction.contains(u'.') || (integer.contains(u'.') && !isThousandsGrouping(integer)))
            return fail(kAmountGrouping);
    } else if (const qsizetype points = t.count(u'.'); points > 0 && !isThousandsGrouping(t)) {
        if (points > 1)
            return fail(kAmountGrouping);
        const qsizetype point = t.indexOf(u'.');
        integer = t.first(point);
        fraction = t.sliced(point + 1);
    }

    QVarLengthArray<char, 64> buffer;
    for (const QChar c : integer) {
        if (isDigit(c))
            buffer.append(char(c.unicode()));
    }
    if (buffer.isEmpty())
        buffer.append('0');
    if (!fraction.isEmpty()) {
        buffer.append('.');
        for (const QChar c : fraction)
            buffer.append(char(c.unicode()));
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(buffer.constData(), buffer.constData() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != buffer.constData() + buffer.size() || !std::isfinite(value) || value >= kLargest)
        return fail(kAmountTooLarge);
    if (value == 0)
        return {0.0, {}}; // never -0
    return {negative ? -value : value, {}};
}

} // namespace orvala::ptbr
