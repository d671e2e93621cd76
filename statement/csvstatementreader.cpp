/*
 * Reads a CSV bank statement through a StatementSource, so the same reader runs on UTF-16 text or
 * on UTF-8 and Windows-1252 bytes in place. read() takes the first non-blank line as titles, picks
 * the separator from it and finds the columns by keyword. It then splits each later line into
 * field positions and turns that line into a transaction. text() builds a field's value only when
 * asked and shares m_scratch, so a view it returns must be used before the next call. Transactions
 * end sorted by posting date, and they give the statement's first and last dates.
 */
#include "statement/csvstatementreader.h"

#include "statement/statementfields.h"
#include "statement/statementsource.h"

#include <QDate>
#include <QVarLengthArray>

#include <cmath>
#include <initializer_list>

namespace orvala::statement {

namespace {

// One field of a line, as positions in the source. A quoted field is the text
// between its quotes (with "" standing for one quote) followed by whatever
// stands between the closing quote and the separator.
struct CsvField
{
    qsizetype begin = 0;
    qsizetype end = 0;
    // Both are 0 when nothing follows a closing quote, which lets text() return the field as it
    // stands.
    qsizetype trailingBegin = 0;
    qsizetype trailingEnd = 0;
    bool doubledQuotes = false;
};

using CsvFields = QVarLengthArray<CsvField, 16>;

int findColumn(const QStringList &titles, std::initializer_list<QStringView> keywords)
{
    // Keywords are tried before columns, so an earlier keyword wins: with titles "dt mov" and
    // "data", column 1 is found by "data" before "dt" is tried. Matching is by substring, so
    // "valor (r$)" matches "valor".
    for (QStringView keyword : keywords) {
        for (int i = 0; i < titles.size(); ++i) {
            if (titles.at(i).contains(keyword))
                return i;
        }
    }
    return -1;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

enum class CsvDate { None, Read, NotACalendarDate };

// A real calendar date written yyyy-mm-dd.
bool isCalendarDate(const char16_t (&d)[10])
{
    const auto number = [&d](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (d[i] - u'0');
        return n;
    };
    // Year 0 is rejected. A day 31 in month 02 passes the shape test but fails here.
    return number(0, 4) > 0 && QDate::isValid(number(0, 4), number(5, 2), number(8, 2));
}

// dd/mm/yyyy or yyyy-mm-dd ("/" and "-" both allowed) at the start of the
// field, quotes removed and leading whitespace skipped.
bool readCsvDateText(QStringView field, char16_t (&out)[10])
{
    char16_t c[10];
    int count = 0;
    // Quotes are dropped wherever they stand and whitespace only before the first kept character.
    // At most ten characters are read.
    for (const QChar ch : field) {
        if (isQuote(ch) || (count == 0 && ch.isSpace()))
            continue;
        c[count++] = ch.unicode();
        if (count == 10)
            break;
    }
    auto digits = [&](int from, int len) {
        if (from + len > count)
            return false;
        for (int i = from; i < from + len; ++i) {
            if (!isAsciiDigit(c[i]))
                return false;
        }
        return true;
    };
    auto dash = [&](int at) { return at < count && (c[at] == u'/' || c[at] == u'-'); };

    // dd/mm/yyyy is tried first and its parts are moved into yyyy-mm-dd order. Either separator is
    // accepted at each place, so mixed forms such as dd-mm/yyyy also read.
    if (digits(0, 2) && dash(2) && digits(3, 2) && dash(5) && digits(6, 4)) {
        const char16_t date[10] = {c[6], c[7], c[8], c[9], u'-', c[3], c[4], u'-', c[0], c[1]};
        std::copy(date, date + 10, out);
        return true;
    }
    if (digits(0, 4) && dash(4) && digits(5, 2) && dash(7) && digits(8, 2)) {
        const char16_t date[10] = {c[0], c[1], c[2], c[3], u'-', c[5], c[6], u'-', c[8], c[9]};
        std::copy(date, date + 10, out);
        return true;
    }
    return false;
}

CsvDate readCsvDate(QStringView field, char16_t (&out)[10])
{
    // None means the field is not date-shaped, and read() skips such a line silently. A
    // date-shaped but impossible field is reported instead.
    if (!readCsvDateText(field, out))
        return CsvDate::None;
    return isCalendarDate(out) ? CsvDate::Read : CsvDate::NotACalendarDate;
}

template <typename Unit>
class CsvReader
{
public:
    // Leading whitespace is not part of the first line (a title line that
    // starts with a no-break space and a quote is a quoted title).
    explicit CsvReader(const StatementSource<Unit> &src) : m_src(src), m_pos(skipSpace(src, 0)) {}

    StatementResult read()
    {
        StatementResult result;
        result.format = QStringLiteral("csv");

        qsizetype titleBegin = 0, titleEnd = 0, lineBegin = 0, lineEnd = 0;
        // A title line and at least one data line are needed; a file holding only titles is
        // reported as empty.
        if (!nextLine(titleBegin, titleEnd) || !nextLine(lineBegin, lineEnd)) {
            result.errors.append(QStringLiteral("CSV vazio ou sem linhas de dados"));
            return result;
        }

        // Only the title line decides, and a single ';' anywhere in it makes ';' the separator of
        // every line.
        m_separator = m_src.indexOf(';', titleBegin, titleEnd) >= 0 ? Unit(';') : Unit(',');
        CsvFields fields;
        split(titleBegin, titleEnd, fields);
        // Cleared so that an unclosed quote on the title line is not blamed on the first data
        // line.
        m_unclosedQuote = false;
        QStringList titles;
        titles.reserve(fields.size());
        for (const CsvField &field : fields) {
            QString title = text(field).toString();
            title.remove(u'"');
            title.remove(u'\'');
            titles.append(title.toLower().trimmed());
        }

        const int dateColumn = findColumn(titles, {u"data", u"date", u"dt"});
        const int memoColumn = findColumn(titles, {u"descri", u"hist", u"memo", u"lancamento", u"lançamento"});
        const int valueColumn = findColumn(titles, {u"valor", u"value", u"amount", u"vlr"});
        const int debitColumn = findColumn(titles, {u"debito", u"débito", u"saida", u"saída"});
        const int creditColumn = findColumn(titles, {u"credito", u"crédito", u"entrada"});
        // Only the date column is required. With no value, debit or credit column every amount
        // stays 0, and every line is skipped.
        if (dateColumn < 0) {
            result.errors.append(QStringLiteral("Coluna de data não encontrada. Colunas: ") + titles.join(u", "));
            return result;
        }

        // Room for one transaction per 40 bytes: pages never touched cost nothing.
        result.transactions.reserve(m_src.size() / 40 + 1);
        int kept = 0;
        do {
            split(lineBegin, lineEnd, fields);
            // A line with fewer than two fields, such as a note holding no separator, is skipped
            // without an error.
            if (fields.size() < 2)
                continue;
            if (m_unclosedQuote) {
                result.errors.append(QStringLiteral("Linha %1: aspas não fechadas").arg(m_line));
                m_unclosedQuote = false;
                continue;
            }
            char16_t date[10];
            const CsvDate read = readCsvDate(text(fields, dateColumn), date);
            if (read == CsvDate::NotACalendarDate) {
                result.errors.append(QStringLiteral("Linha %1: data inválida (%2)")
                                         .arg(m_line)
                                         .arg(text(fields, dateColumn).toString().trimmed()));
                continue;
            }
            if (read == CsvDate::None)
                continue;
            double amount = 0;
            if (valueColumn >= 0) {
                amount = readCsvMoney(text(fields, valueColumn));
            } else if (debitColumn >= 0 || creditColumn >= 0) {
                const double debit = readCsvMoney(text(fields, debitColumn));
                const double credit = readCsvMoney(text(fields, creditColumn));
                // A positive credit wins. Otherwise the debit is made negative whatever its
                // written sign, so a debit of 12.5 or -12.5 both give -12.5.
                amount = credit > 0 ? credit : -std::abs(debit);
            }
            if (amount == 0)
                continue;
            StatementTransaction t;
            t.dtposted = sharedDate(m_lastDate, date);
            t.trnamt = amount;
            if (memoColumn >= 0)
                t.memo = cleanMemo(text(fields, memoColumn));
            t.trntype = amount > 0 ? m_credit : m_debit;
            // kept counts only lines that became transactions, and is taken before sorting, so ids
            // stay unique even for lines that share a date.
            t.fitid = QStringLiteral("csv-") + t.dtposted + u'-' + QString::number(++kept);
            result.transactions.append(std::move(t));
        } while (nextLine(lineBegin, lineEnd));

        sortByPostingDate(result.transactions);
        if (!result.transactions.isEmpty()) {
            result.dtstart = result.transactions.constFirst().dtposted;
            result.dtend = result.transactions.constLast().dtposted;
        }
        return result;
    }

private:
    // The next line that is not empty or blank, without the carriage return
    // before its line feed.
    bool nextLine(qsizetype &begin, qsizetype &end)
    {
        // `<=` lets a last line with no line feed be read; after it m_pos is size + 1 and the loop
        // stops. Blank lines still advance m_line, so messages name the physical line.
        while (m_pos <= m_src.size()) {
            ++m_line;
            qsizetype lf = m_src.indexOf('\n', m_pos);
            if (lf < 0)
                lf = m_src.size();
            begin = m_pos;
            end = lf;
            m_pos = lf + 1;
            if (end > begin && m_src.at(end - 1) == '\r')
                --end;
            if (!isBlank(m_src, begin, end))
                return true;
        }
        return false;
    }

    bool isFieldBlank(qsizetype i) const { return m_src.at(i) == ' ' || m_src.at(i) == '\t'; }

    // Unquoted fields split at every separator; a field that starts (after
    // blanks) with a double quote runs to its closing quote.
    void split(qsizetype begin, qsizetype end, CsvFields &out)
    {
        out.clear();
        qsizetype pos = begin;
        while (true) {
            qsizetype q = pos;
            while (q < end && isFieldBlank(q))
                ++q;
            CsvField field;
            // Only a double quote, after spaces or tabs, opens a quoted field; a single quote
            // stays part of unquoted text.
            if (q < end && m_src.at(q) == '"') {
                qsizetype i = q + 1;
                qsizetype close = end;
                while (i < end) {
                    if (m_src.at(i) == '"') {
                        // A doubled quote is skipped as content and flagged, so that text()
                        // collapses it to one.
                        if (i + 1 < end && m_src.at(i + 1) == '"') {
                            field.doubledQuotes = true;
                            i += 2;
                            continue;
                        }
                        close = i;
                        break;
                    }
                    ++i;
                }
                // An unclosed field runs to the end of the line, and read() then rejects that
                // line.
                if (close == end)
                    m_unclosedQuote = true;
                field.begin = q + 1;
                field.end = close;
                qsizetype sep = end;
                if (close < end) {
                    sep = m_src.indexOf(m_separator, close + 1, end);
                    if (sep < 0)
                        sep = end;
                    // Text between the closing quote and the next separator becomes the field's
                    // tail: `"abc" d` reads as "abc d".
                    field.trailingBegin = close + 1;
                    field.trailingEnd = sep;
                }
                out.append(field);
                if (sep >= end)
                    return;
                pos = sep + 1;
            } else {
                qsizetype sep = m_src.indexOf(m_separator, pos, end);
                if (sep < 0)
                    sep = end;
                // An unquoted field keeps its leading blanks, and a line ending in a separator
                // yields a last, empty field.
                field.begin = pos;
                field.end = sep;
                out.append(field);
                if (sep >= end)
                    return;
                pos = sep + 1;
            }
        }
    }

    // The text of a field (empty when the line does not have it); valid
    // until the next call.
    QStringView text(const CsvFields &fields, int index)
    {
        return (index >= 0 && index < fields.size()) ? text(fields[index]) : QStringView();
    }

    QStringView text(const CsvField &field)
    {
        const QStringView inner = m_src.text(field.begin, field.end, m_scratch);
        // A field with no doubled quotes and no tail needs no copy.
        if (!field.doubledQuotes && field.trailingBegin == field.trailingEnd)
            return inner;
        QString value = inner.toString();
        if (field.doubledQuotes)
            value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        value += m_src.text(field.trailingBegin, field.trailingEnd, m_scratch);
        // The built value replaces whatever an earlier call left in m_scratch.
        m_scratch = std::move(value);
        return m_scratch;
    }

    const StatementSource<Unit> &m_src;
    qsizetype m_pos = 0;
    Unit m_separator = ',';
    int m_line = 0;               // the physical line of the last one read, from 1
    bool m_unclosedQuote = false; // the last line split had an unclosed quote
    QString m_scratch;
    QString m_lastDate;
    const QString m_credit = QStringLiteral("CREDIT");
    const QString m_debit = QStringLiteral("DEBIT");
};

} // namespace

StatementResult readCsvStatement(QStringView text)
{
    const StatementSource<char16_t> src(text);
    return CsvReader<char16_t>(src).read();
}

StatementResult readCsvStatement(QByteArrayView bytes, ByteCharset charset)
{
    const StatementSource<char> src(bytes, charset);
    return CsvReader<char>(src).read();
}

} // namespace orvala::statement
