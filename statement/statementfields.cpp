#include "statement/statementfields.h"

#include "ptbr/amountreader.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace orvala::statement {

bool normaliseOfxDate(QStringView value, char16_t (&out)[10])
{
    char16_t digits[8];
    int count = 0;
    for (const QChar c : value) {
        if (isAsciiDigit(c.unicode())) {
            digits[count++] = c.unicode();
            if (count == 8)
                break;
        }
    }
    if (count < 8)
        return false;
    // Bank files carry dates such as "20120231" or "00000000": only a real
    // calendar date is a date.
    const auto number = [&digits](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (digits[i] - u'0');
        return n;
    };
    if (!QDate::isValid(number(0, 4), number(4, 2), number(6, 2)) || number(0, 4) == 0)
        return false;
    const char16_t date[10] = {digits[0], digits[1], digits[2], digits[3], u'-',
                               digits[4], digits[5], u'-',      digits[6], digits[7]};
    std::copy(date, date + 10, out);
    return true;
}

QString normaliseOfxDate(QStringView value)
{
    char16_t date[10];
    return normaliseOfxDate(value, date) ? QString(reinterpret_cast<const QChar *>(date), 10) : QString();
}

QString sharedDate(QString &last, const char16_t (&date)[10])
{
    const QStringView current(date, 10);
    if (last != current)
        last = current.toString();
    return last;
}

QString cleanMemo(QStringView value)
{
    QString out(std::min(value.size(), kMemoMaxLength), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *d = begin;
    char16_t *const end = begin + out.size();
    bool pendingSpace = false;
    for (const QChar c : value) {
        if (c.isSpace()) {
            pendingSpace = d != begin;
            continue;
        }
        if (pendingSpace) {
            if (d == end)
                break;
            *d++ = u' ';
            pendingSpace = false;
        }
        if (d == end)
            break;
        *d++ = c.unicode();
    }
    // A cut right after the first half of a surrogate pair would leave
    // broken text behind; drop that half.
    if (d - begin == kMemoMaxLength && QChar::isHighSurrogate(d[-1]))
        --d;
    out.truncate(d - begin);
    return out;
}

std::optional<double> leadingDecimal(const char *begin, const char *end)
{
    const char *p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char *numberStart = p;
    const char *q = p;
    while (q != end && *q >= '0' && *q <= '9')
        ++q;
    const bool intDigits = q != p;
    if (q != end && *q == '.') {
        const char *f = q + 1;
        while (f != end && *f >= '0' && *f <= '9')
            ++f;
        if (f != q + 1)
            q = f; // point with digits after it
        else if (!intDigits)
            return std::nullopt;
    } else if (!intDigits) {
        return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(numberStart, q, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr == numberStart || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

namespace {

// Which separator is the decimal one when a value holds both.
enum class Decimal { Comma, Point };

Decimal decimalSeparator(QStringView value, Decimal whenAlone)
{
    const qsizetype lastComma = value.lastIndexOf(u',');
    const qsizetype lastPoint = value.lastIndexOf(u'.');
    if (lastComma >= 0 && lastPoint >= 0)
        return lastPoint > lastComma ? Decimal::Point : Decimal::Comma;
    return whenAlone;
}

} // namespace

std::optional<double> readOfxAmount(QStringView value)
{
    // Only the separators of the leading number count ("12,50 ref. 3" is 12.5).
    qsizetype numberEnd = 0;
    if (numberEnd < value.size() && (value[0] == u'+' || value[0] == u'-'))
        ++numberEnd;
    while (numberEnd < value.size()
           && (isAsciiDigit(value[numberEnd].unicode()) || value[numberEnd] == u',' || value[numberEnd] == u'.'))
        ++numberEnd;
    const QStringView number = value.first(numberEnd);
    // A comma as the last separator is the Brazilian form: the pt-BR reader's
    // rules. Points alone are OFX's own decimal points ("1.234" is 1.234),
    // and a point after the commas is the comma-grouped form ("1,234.56").
    const qsizetype lastComma = number.lastIndexOf(u',');
    if (lastComma >= 0 && number.lastIndexOf(u'.') < lastComma) {
        if (const ptbr::AmountReading pt = ptbr::readAmount(number); pt.ok())
            return pt.value;
    }
    const bool both = number.contains(u',') && number.contains(u'.');
    const Decimal decimal = decimalSeparator(number, Decimal::Comma);
    QVarLengthArray<char, 64> buf;
    bool commaSeen = false;
    for (const QChar qc : number) {
        const char16_t c = qc.unicode();
        if (both && decimal == Decimal::Comma && c == u'.')
            continue; // thousands point
        if (both && decimal == Decimal::Point && c == u',')
            continue; // thousands comma
        if (c == u',' && !commaSeen) {
            commaSeen = true;
            buf.append('.');
        } else {
            buf.append(char(c));
        }
    }
    return leadingDecimal(buf.constData(), buf.constData() + buf.size());
}

double readCsvMoney(QStringView field)
{
    if (field.isEmpty())
        return 0;
    // What can be part of a number: "R$ -1.234,56" and "\"12,50\"" leave
    // "-1.234,56" and "12,50".
    QVarLengthArray<char16_t, 64> kept;
    for (const QChar qc : field) {
        const char16_t c = qc.unicode();
        if (isAsciiDigit(c) || c == u'-' || c == u'.' || c == u',')
            kept.append(c);
    }
    const QStringView number(kept.constData(), kept.size());
    // A pt-BR amount ("1.500,00", "-50.00", "1.500") reads the Brazilian way.
    if (const ptbr::AmountReading pt = ptbr::readAmount(number); pt.ok())
        return *pt.value;
    // Otherwise the comma-grouped form ("1,234.56"), else points dropped and
    // the first comma as the decimal mark; no number reads as 0.
    const Decimal decimal = decimalSeparator(number, Decimal::Comma);
    QVarLengthArray<char, 64> buf;
    bool commaSeen = false;
    for (const char16_t c : kept) {
        if (isAsciiDigit(c) || c == u'-') {
            buf.append(char(c));
        } else if (c == u'.') {
            if (decimal == Decimal::Point)
                buf.append('.');
        } else if (c == u',' && decimal == Decimal::Comma && !commaSeen) {
            commaSeen = true;
            buf.append('.');
        }
    }
    return leadingDecimal(buf.constData(), buf.constData() + buf.size()).value_or(0);
}

void sortByPostingDate(QList<StatementTransaction> &transactions)
{
    // Every posting date is yyyy-mm-dd in ASCII digits, so the number
    // yyyymmdd orders them as their text does; with the position as the
    // second key, a plain sort keeps file order on equal dates.
    const qsizetype n = transactions.size();
    std::vector<quint64> keys;
    keys.reserve(std::size_t(n));
    bool sorted = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &d = transactions.at(i).dtposted;
        quint32 date = 0;
        for (const QChar c : d) {
            if (isAsciiDigit(c.unicode()))
                date = date * 10 + (c.unicode() - u'0');
        }
        keys.push_back((quint64(date) << 32) | quint64(i));
        sorted = sorted && (i == 0 || keys[std::size_t(i - 1)] < keys[std::size_t(i)]);
    }
    if (sorted)
        return;
    std::sort(keys.begin(), keys.end());
    QList<StatementTransaction> ordered;
    ordered.reserve(n);
    for (const quint64 key : keys)
        ordered.append(std::move(transactions[qsizetype(key & 0xFFFFFFFFu)]));
    transactions = std::move(ordered);
}

} // namespace orvala::statement
