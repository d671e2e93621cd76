/*
 * Implements the pt-BR display and reading helpers. Money, counts, percentages and quantities go
 * through one shared Brazilian-Portuguese QLocale, while dates are rebuilt by slicing the server's
 * text. CNPJ/CPF formatting and typed-number reading are handed to the ptbr routines. today()
 * answers from a file-level fixed date that setTodayForTesting sets, and from the system clock
 * while that date is invalid.
 */
#include "ui/shell/widgets/formatters.h"

#include "ptbr/amountreader.h"
#include "ptbr/documents.h"

#include <QLocale>

#include <cmath>

namespace orvala::fmt {

namespace {

// Built on first use, then shared by every formatter in this file.
const QLocale &ptBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Default-constructed and therefore invalid, so today() uses the clock until a test sets a valid
// date.
QDate g_fixedToday;

} // namespace

QString money(double value)
{
    // Rounds to cents before testing the sign: -0.004 becomes -0.4, rounds to -0.0, is not below
    // zero and shows "R$ 0,00" with no minus.
    const double rounded = std::round(value * 100.0) / 100.0;
    const QString body = ptBR().toString(std::fabs(rounded), 'f', 2);
    return (rounded < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
}

QString compactMoney(double value)
{
    // QString::number writes a point, not the pt-BR comma: 1500000 gives "R$ 1.5M". Negative
    // values fail both thresholds and fall through to money().
    if (value >= 1000000.0)
        return QStringLiteral("R$ ") + QString::number(value / 1000000.0, 'f', 1) + u'M';
    if (value >= 1000.0)
        return QStringLiteral("R$ ") + QString::number(value / 1000.0, 'f', 1) + u'k';
    return money(value);
}

QString chartMoney(double value)
{
    if (value >= 1000000.0)
        return QStringLiteral("R$ ") + QString::number(value / 1000000.0, 'f', 1) + u'M';
    if (value >= 1000.0)
        return QStringLiteral("R$ ") + QString::number(std::round(value / 1000.0), 'f', 0) + u'K';
    return QStringLiteral("R$ ") + QString::number(std::round(value), 'f', 0);
}

QString count(double value)
{
    // llround rounds halves away from zero, so 2.5 gives "3".
    return ptBR().toString(static_cast<qlonglong>(std::llround(value)));
}

QString date(const QString &serverDate)
{
    if (serverDate.isEmpty())
        return QStringLiteral("—");
    const QString day = serverDate.left(10);
    // Hyphens must sit at positions 4 and 7; the day, month and year are then reordered around
    // slashes. Any other shape comes back untouched.
    if (day.size() == 10 && day[4] == u'-' && day[7] == u'-')
        return day.mid(8, 2) + u'/' + day.mid(5, 2) + u'/' + day.left(4);
    return serverDate;
}

QString dateTime(const QString &serverDateTime)
{
    const QString day = date(serverDateTime);
    // Characters 11 to 15 are the hh:mm that follows the date and its T or space separator.
    const QString time = serverDateTime.mid(11, 5);
    // When date() returned the input unchanged, the input was not recognised, so no time is
    // appended.
    if (serverDateTime.size() < 16 || day == serverDateTime || time.size() != 5 || time[2] != u':')
        return day;
    return day + u' ' + time;
}

QString percentage(double value, int decimals)
{
    return ptBR().toString(value, 'f', decimals) + u'%';
}

QString quantity(double value, int maxDecimals)
{
    QString text = ptBR().toString(value, 'f', std::max(0, maxDecimals));
    // Zeros are trimmed only after a decimal comma, so 10 keeps its zero. 2.5 with 3 places prints
    // "2,500" and trims to "2,5"; 3.0 prints "3,000" and ends as "3".
    if (text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    // A tiny negative such as -0.0001 prints "-0,000", trims to "-0" and is shown as "0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString cnpj(const QString &text)
{
    return ptbr::formatCnpj(text);
}

QString cpf(const QString &text)
{
    return ptbr::formatCpf(text);
}

QString document(const QString &text)
{
    return ptbr::formatDocument(text);
}

QString monthAbbreviation(int month)
{
    static const char *const names[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    if (month < 1 || month > 12)
        return QString::number(month);
    return QString::fromLatin1(names[month - 1]);
}

QString monthLabel(int year, int month)
{
    // Only the year's last two digits are kept.
    return monthAbbreviation(month) + u'/' + QString::number(year).right(2);
}

std::optional<double> parseNumber(const QString &typed)
{
    return ptbr::readAmount(typed).value;
}

double number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0.0;
    }
    // Booleans, null, arrays and objects all read as 0.
    return 0.0;
}

QDate today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

QString todayIso()
{
    return today().toString(Qt::ISODate);
}

void setTodayForTesting(const QDate &date)
{
    g_fixedToday = date;
}

} // namespace orvala::fmt
