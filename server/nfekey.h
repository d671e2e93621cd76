#pragma once

// The 44-digit access key of an NF-e: state code, year and month of issue,
// the issuer's CNPJ, model, series, number, issue form, a numeric code and
// the check digit (modulus 11).

#include <QDate>
#include <QString>

namespace orvala::server::nfekey {

// The IBGE code of a state ("SP" → 35); 0 for an unknown one.
int stateCode(const QString &uf);
// The key of an NF-e (model 55, normal issue); `code` is its 8-digit code.
QString make(const QString &uf, const QDate &issued, const QString &cnpj, int serie, qint64 number, int code);
// The check digit of the first 43 digits.
int checkDigit(const QString &digits43);
// Whether `key` is 44 digits whose check digit is right.
bool isValid(const QString &key);

} // namespace orvala::server::nfekey
