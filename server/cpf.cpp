/*
 * Builds and checks eleven-digit strings whose last two digits are mod-11 check digits of the
 * digits before them. isValid recomputes both from the first nine and compares.
 */
#include "server/cpf.h"

namespace orvala::server::cpf {

namespace {

// The check digit of the first `n` digits, weights n+1 down to 2.
int checkDigit(const QString &digits, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += digits.at(i).digitValue() * (n + 1 - i);
    const int rest = sum % 11;
    // Example: "123456789" sums to 210, rest 1, giving digit 0. Then "1234567890" sums to 255,
    // rest 2, giving digit 9.
    return rest < 2 ? 0 : 11 - rest;
}

bool allDigits(const QString &text, qsizetype size)
{
    if (text.size() != size)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString withCheckDigits(const QString &base9)
{
    if (!allDigits(base9, 9))
        return {};
    QString out = base9;
    out.append(QChar(u'0' + checkDigit(out, 9)));
    out.append(QChar(u'0' + checkDigit(out, 10)));
    return out;
}

bool isValid(const QString &digits)
{
    if (!allDigits(digits, 11) || digits.count(digits.at(0)) == 11)
        return false;
    return withCheckDigits(digits.left(9)) == digits;
}

} // namespace orvala::server::cpf
