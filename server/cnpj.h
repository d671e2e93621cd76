#pragma once

#include <QString>

namespace orvala::server::cnpj {

// The 14-digit CNPJ made of the 12 digits of `base` and its two check digits.
QString withCheckDigits(const QString &base12);

// Whether `digits` is 14 digits whose check digits are right.
bool isValid(const QString &digits);

} // namespace orvala::server::cnpj
