/*
 * Computes and checks CNPJ check digits for numbers made only of digits: the first check digit
 * comes from the twelve base digits, the second from those twelve plus the first, and isValid
 * recomputes both from the first twelve and compares.
 */
#include "server/cnpj.h"

namespace orvala::server::cnpj {

namespace {

int checkDigit(const QString &digits)
{
    // Weights run 2..9 from the right, repeating.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    // A remainder of 0 or 1 gives 0; e.g. remainder 7 gives 4.
    return rest < 2 ? 0 : 11 - rest;
}

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString withCheckDigits(const QString &base12)
{
    if (base12.size() != 12 || !allDigits(base12))
        return {};
    QString out = base12 + QString::number(checkDigit(base12));
    return out + QString::number(checkDigit(out));
}

bool isValid(const QString &digits)
{
    return digits.size() == 14 && allDigits(digits) && withCheckDigits(digits.left(12)) == digits;
}

} // namespace orvala::server::cnpj
