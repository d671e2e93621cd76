#pragma once

// CPF and CNPJ: how they are shown, checked and searched.
//
// A CPF is eleven digits, shown 000.000.000-00. A CNPJ is fourteen
// characters shown 00.000.000/0000-00: since July 2026 its first twelve may
// be letters A–Z as well as digits (the alphanumeric CNPJ); its two check
// digits are always digits. Both check digits are computed mod 11 with
// weights 2, 3, …, 9 (repeating) from the right, over each character's code
// minus 48, so '0'–'9' count 0–9 and 'A'–'Z' count 17–42; a remainder below
// 2 gives 0, any other r gives 11 − r.
//
// Stored values may come with or without punctuation and, for letters, in
// either case; punctuation here is '.', '/', '-' and blanks.

#include <QString>
#include <QStringView>

#include <optional>

namespace orvala::ptbr {

// The characters of `text` without punctuation, letters upper-cased; empty
// when `text` holds anything but ASCII letters, digits and punctuation.
QString documentKey(QStringView text);

// 000.000.000-00 when `text` is a CPF's eleven digits (punctuated or not),
// else `text` as stored.
QString formatCpf(const QString &text);
// 00.000.000/0000-00 when `text` is a CNPJ's fourteen characters (twelve
// letters or digits, two digits; letters shown upper-case), else `text` as
// stored.
QString formatCnpj(const QString &text);
// A CPF or a CNPJ by its length; anything else as stored.
QString formatDocument(const QString &text);

// Whether the check digits are right; a run of one repeated digit is not a
// document.
bool isValidCpf(QStringView text);
bool isValidCnpj(QStringView text);

// The two check digits of a CNPJ's first twelve characters (letters or
// digits, upper case); empty when `base12` is not that.
QString cnpjCheckDigits(QStringView base12);

// What a list search sends for a document typed in either form: the key
// ("12.ABC.345/01de-35" and "12ABC34501DE35" both give "12ABC34501DE35"),
// when the typed text can be a document or part of one (one word with a
// digit in it, nothing but letters, digits and punctuation); nothing
// otherwise, so that a name is searched as typed.
std::optional<QString> documentSearchKey(QStringView typed);

} // namespace orvala::ptbr
