#pragma once

#include <QString>

namespace orvala::server::cpf {

// The 11-digit CPF made of the 9 digits of `base9` and its two check digits.
QString withCheckDigits(const QString &base9);

// Whether `digits` is 11 digits whose check digits are right (a run of one
// repeated digit is not a CPF).
bool isValid(const QString &digits);

} // namespace orvala::server::cpf
