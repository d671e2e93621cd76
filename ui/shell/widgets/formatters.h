#pragma once

// How values are shown and read everywhere in the interface: money in BRL,
// its compact and chart forms, pt-BR counts and dates, CNPJ/CPF, month
// labels, the pt-BR reading of typed numbers, and today's local date.

#include <QDate>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvala::fmt {

// R$ 1.234,56 (negative: -R$ 1.234,56).
QString money(double value);
// R$ 1.5M from a million up, R$ 12.3k from a thousand up, else money().
QString compactMoney(double value);
// Axis and value labels: R$ 2.5M, R$ 13K, R$ 950 (negative values: R$ -950).
QString chartMoney(double value);
// 1.234 (pt-BR integer, thousands separated by points).
QString count(double value);
// dd/mm/yyyy from the first ten characters of yyyy-mm-dd[Thh:mm…]; "—" when
// empty. Anything else is shown as received.
QString date(const QString &serverDate);
// dd/mm/yyyy hh:mm from yyyy-mm-dd[T ]hh:mm…; the date alone when no time
// follows; "—" when empty.
QString dateTime(const QString &serverDateTime);
// 12,5% (pt-BR, `decimals` places).
QString percentage(double value, int decimals = 1);
// A quantity in pt-BR with at most `maxDecimals` places and no trailing
// zeros: 2,5; 10; 1.234,567.
QString quantity(double value, int maxDecimals = 3);
// 00.000.000/0000-00 for a CNPJ, numeric or alphanumeric, with or without
// its punctuation; anything else as received (ptbr::formatCnpj).
QString cnpj(const QString &text);
// 000.000.000-00 for a CPF's 11 digits; anything else as received.
QString cpf(const QString &text);
// A CPF or a CNPJ by its length; anything else as received.
QString document(const QString &text);
// "Jan" … "Dez"; the number as text outside 1–12.
QString monthAbbreviation(int month);
// "Mar/24".
QString monthLabel(int year, int month);

// A number typed by the operator, read by ptbr::readAmount: "1.234,56" is
// 1234.56, "1.500" is 1500, "12.5" is 12.5. Blank or unreadable text gives
// nothing (ptbr::readAmount says why).
std::optional<double> parseNumber(const QString &typed);
// A JSON value that may be a number or a numeric text ("12.50"); 0 otherwise.
double number(const QJsonValue &value);

// Today on the workstation's own calendar (never the UTC date).
QDate today();
// yyyy-mm-dd of today().
QString todayIso();
// Tests fix the date; an invalid date returns to the clock.
void setTodayForTesting(const QDate &date);

} // namespace orvala::fmt
