#pragma once

// One typed value of an exported list: what the spreadsheet gets is a number,
// a date or a text, never a number formatted as text. See ListExport.

#include <QDateTime>
#include <QString>

#include <cmath>

namespace orvala {

class ExportCell
{
public:
    enum class Kind { Empty, Text, Integer, Number, Money, Percentage, Date, DateTime };

    // An absent value: an empty cell.
    ExportCell() = default;

    static ExportCell text(const QString &value)
    {
        ExportCell c(Kind::Text);
        c.m_text = value;
        return c;
    }
    static ExportCell integer(qint64 value)
    {
        ExportCell c(Kind::Integer);
        c.m_integer = value;
        c.m_number = double(value);
        c.m_decimals = 0;
        return c;
    }
    // A quantity or measure shown with `decimals` decimals.
    static ExportCell number(double value, int decimals = 2) { return numeric(Kind::Number, value, decimals); }
    // Reais, two decimals.
    static ExportCell money(double value) { return numeric(Kind::Money, value, 2); }
    // A percentage as shown: 12.5 is 12,5 %.
    static ExportCell percentage(double percent, int decimals = 2)
    {
        return numeric(Kind::Percentage, percent, decimals);
    }
    // An invalid date is an empty cell.
    static ExportCell date(const QDate &value)
    {
        ExportCell c(value.isValid() ? Kind::Date : Kind::Empty);
        c.m_dateTime = QDateTime(value, QTime(0, 0));
        return c;
    }
    static ExportCell dateTime(const QDateTime &value)
    {
        ExportCell c(value.isValid() ? Kind::DateTime : Kind::Empty);
        c.m_dateTime = value;
        return c;
    }

    Kind kind() const { return m_kind; }
    const QString &textValue() const { return m_text; }
    // Integer, Number, Money and Percentage (as shown: 12.5 for 12,5 %).
    double numberValue() const { return m_number; }
    qint64 integerValue() const { return m_integer; }
    int decimals() const { return m_decimals; }
    // Date (at midnight) and DateTime, in local time as received.
    const QDateTime &dateTimeValue() const { return m_dateTime; }

private:
    explicit ExportCell(Kind kind) : m_kind(kind) {}

    // Not a number (NaN, infinity) is an empty cell.
    static ExportCell numeric(Kind kind, double value, int decimals)
    {
        ExportCell c(std::isfinite(value) ? kind : Kind::Empty);
        c.m_number = value;
        c.m_decimals = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
        return c;
    }

    Kind m_kind = Kind::Empty;
    QString m_text;
    double m_number = 0;
    qint64 m_integer = 0;
    int m_decimals = 2;
    QDateTime m_dateTime;
};

} // namespace orvala
