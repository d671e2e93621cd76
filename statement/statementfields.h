#pragma once

// Rules shared by the statement readers: dates, memos, amounts and the order
// of the transactions.

#include "statement/statementresult.h"

#include <QStringView>

#include <optional>

namespace orvala::statement {

inline constexpr qsizetype kMemoMaxLength = 200;

// OFX dates: the first eight digits as yyyy-mm-dd; empty with fewer than eight
// or when they are no calendar date ("20120231", "00000000").
QString normaliseOfxDate(QStringView value);
// The same into `out`; false with fewer than eight digits.
bool normaliseOfxDate(QStringView value, char16_t (&out)[10]);

// The text of `date`, sharing `last` when it is the same date (consecutive
// transactions mostly share their date).
QString sharedDate(QString &last, const char16_t (&date)[10]);

// Runs of whitespace become one space, the ends are trimmed, and the result is
// cut to 200 UTF-16 units (never between the two halves of a surrogate pair).
QString cleanMemo(QStringView value);

// OFX amounts, from the leading number of the value (a trailing text is
// ignored; "R$ 5" is no number). A comma as the last separator is the
// Brazilian form, read by ptbr::readAmount ("1.234,56"); points alone are
// decimal points ("1.234" is 1.234); with a point after the commas, the
// commas group thousands ("1,234.56"). Whatever the pt-BR reader refuses
// keeps the file format's own reading: the first comma is the decimal
// separator and the longest leading decimal number counts ("1,2,3" is 1.2).
// Empty when the value does not start with a number.
std::optional<double> readOfxAmount(QStringView value);

// CSV money, from the digits, signs, points and commas of the field (quotes,
// "R$" and other text dropped): a pt-BR amount reads through
// ptbr::readAmount ("R$ 1.234,56" is 1234.56, "-50.00" is -50, "1.500" is
// 1500); the comma-grouped form "1,234.56" is 1234.56; anything else drops
// its points and takes the first comma as the decimal separator. Anything
// that is not a number reads as 0.
double readCsvMoney(QStringView field);

// The longest leading decimal number of an ASCII buffer: optional sign,
// digits, optional point and digits (at least one digit in all).
std::optional<double> leadingDecimal(const char *begin, const char *end);

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Sorts by posting date; equal dates keep their order.
void sortByPostingDate(QList<StatementTransaction> &transactions);

} // namespace orvala::statement
