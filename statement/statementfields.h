#pragma once

// Rules shared by the statement readers: dates, memos, amounts and the order
// of the transactions.

#include "statement/statementresult.h"

#include <QStringView>

#include <optional>

namespace orvala::statement {

inline constexpr qsizetype kMemoMaxLength = 200;

// OFX dates: the first eight digits as yyyy-mm-dd; empty with fewer than eight.
QString normaliseOfxDate(QStringView value);
// The same into `out`; false with fewer than eight digits.
bool normaliseOfxDate(QStringView value, char16_t (&out)[10]);

// The text of `date`, sharing `last` when it is the same date (consecutive
// transactions mostly share their date).
QString sharedDate(QString &last, const char16_t (&date)[10]);

// Runs of whitespace become one space, the ends are trimmed, and the result is
// cut to 200 UTF-16 units (never between the two halves of a surrogate pair).
QString cleanMemo(QStringView value);

// OFX amounts: a comma is the decimal separator; when both a point and a
// comma occur, the last of them is the decimal separator and the other one
// groups thousands. Empty when the value does not start with a number.
std::optional<double> readOfxAmount(QStringView value);

// CSV money: points group thousands and the first comma is the decimal
// separator ("R$ 1.234,56" is 1234.56), unless a point comes after the last
// comma ("1,234.56"). Anything that is not a number reads as 0.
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
