/*
 * Reads a CSV bank statement into a StatementResult. LineCursor yields the non-blank lines; the
 * first is the title line, and its separator and column positions decide how splitLine cuts each
 * later line and which fields are read. Each data line with a readable date and a non-zero amount
 * becomes a transaction with a generated fitid. The transactions are then sorted by posting date,
 * and the first and last dates become the statement's range. One CsvLine is reused for every line,
 * so its views are valid only until the next splitLine call.
 */
#include "csvstatementreader.h"

#include "statementfields.h"

#include <QVarLengthArray>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace orvala::finance {

namespace {

// The fields of a line: views into the line, or into `storage` when doubled
// quotes had to be undone (moving a QString keeps its characters in place, so
// the views stay valid while `storage` grows).
struct CsvLine
{
    QVarLengthArray<QStringView, 16> fields;
    std::vector<QString> storage;

    // A negative or out-of-range index gives an empty view, so a column that was not found (-1)
    // reads as an empty field.
    QStringView field(int index) const
    {
        return (index >= 0 && index < fields.size()) ? fields[index] : QStringView();
    }
};

// Only space and tab count as blank.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

void splitLine(QStringView line, QChar separator, CsvLine &out)
{
    out.fields.clear();
    out.storage.clear();
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (true) {
        // Blanks are skipped only to look for an opening quote; an unquoted field still starts at
        // pos, blanks included.
        qsizetype q = pos;
        while (q < n && isBlank(line[q]))
            ++q;
        if (q < n && line[q] == u'"') {
            // Quoted: up to the closing quote; "" stands for one quote; text
            // between the closing quote and the separator is kept as it is.
            qsizetype i = q + 1;
            // close stays -1 for an unterminated quote, and the field then runs to the end of the
            // line.
            qsizetype close = -1;
            bool doubled = false;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    close = i;
                    break;
                }
                ++i;
            }
            const qsizetype innerEnd = close < 0 ? n : close;
            // The separator is searched for only after the closing quote, so separators inside the
            // quotes do not split the field.
            qsizetype sep = close < 0 ? n : line.indexOf(separator, close + 1);
            if (sep < 0)
                sep = n;
            const QStringView inner = line.sliced(q + 1, innerEnd - q - 1);
            const QStringView trailing = close < 0 ? QStringView() : line.sliced(close + 1, sep - close - 1);
            // Without doubled quotes or trailing text the field is a view into the line itself.
            // For example, "a""b"x; makes "a\"bx" in storage.
            if (!doubled && trailing.isEmpty()) {
                out.fields.append(inner);
            } else {
                QString value = inner.toString();
                if (doubled)
                    value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                value += trailing;
                out.storage.push_back(std::move(value));
                out.fields.append(QStringView(out.storage.back()));
            }
            // When a separator ends the line, the next pass finds no separator and appends an
            // empty last field; for example, a;b; splits into three fields.
            if (sep >= n)
                return;
            pos = sep + 1;
        } else {
            const qsizetype sep = line.indexOf(separator, pos);
            if (sep < 0) {
                out.fields.append(line.sliced(pos));
                return;
            }
            out.fields.append(line.sliced(pos, sep - pos));
            pos = sep + 1;
        }
    }
}

// Lines at line feeds, without a carriage return before the feed, skipping
// empty and blank ones.
class LineCursor
{
public:
    explicit LineCursor(QStringView text) : m_text(text) {}

    bool next(QStringView &line)
    {
        // m_done stops the loop after the last segment, which has no line feed after it.
        while (m_pos <= m_text.size() && !m_done) {
            qsizetype lf = m_text.indexOf(u'\n', m_pos);
            if (lf < 0) {
                lf = m_text.size();
                m_done = true;
            }
            QStringView candidate = m_text.sliced(m_pos, lf - m_pos);
            m_pos = lf + 1;
            if (candidate.endsWith(u'\r'))
                candidate.chop(1);
            // A line made only of whitespace is skipped like an empty one.
            if (!candidate.trimmed().isEmpty()) {
                line = candidate;
                return true;
            }
        }
        return false;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_done = false;
};

// Each keyword is tried against all titles before the next keyword, so keyword order gives
// priority, and matching is by substring. For example, with titles "id", "data lançamento" and
// "valor", the date and memo columns both resolve to column 1.
int findColumn(const QStringList &titles, std::initializer_list<QStringView> keywords)
{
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

// dd/mm/yyyy or yyyy-mm-dd ("/" and "-" both allowed) at the start of the
// field, quotes removed and leading whitespace skipped; empty otherwise.
QString readCsvDate(QStringView field)
{
    // Holds at most the first ten kept characters, which is exactly the length of either date
    // shape.
    char16_t c[10];
    int count = 0;
    for (const QChar ch : field) {
        // Quotes are dropped anywhere, but whitespace is dropped only before the first kept
        // character.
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

    char16_t ymd[8];
    // dd/mm/yyyy is rearranged as yyyy, mm, dd. Only the positions of digits and separators are
    // tested, and "/" and "-" may be mixed.
    if (digits(0, 2) && dash(2) && digits(3, 2) && dash(5) && digits(6, 4)) {
        const char16_t order[8] = {c[6], c[7], c[8], c[9], c[3], c[4], c[0], c[1]};
        std::copy(order, order + 8, ymd);
    } else if (digits(0, 4) && dash(4) && digits(5, 2) && dash(7) && digits(8, 2)) {
        const char16_t order[8] = {c[0], c[1], c[2], c[3], c[5], c[6], c[8], c[9]};
        std::copy(order, order + 8, ymd);
    } else {
        return {};
    }
    // The result is always ten characters in the form yyyy-mm-dd with dashes, whichever separator
    // the input used.
    QString out(10, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    d[0] = ymd[0]; d[1] = ymd[1]; d[2] = ymd[2]; d[3] = ymd[3];
    d[4] = u'-';
    d[5] = ymd[4]; d[6] = ymd[5];
    d[7] = u'-';
    d[8] = ymd[6]; d[9] = ymd[7];
    return out;
}

} // namespace

StatementResult readCsvStatement(QStringView text)
{
    StatementResult result;
    result.format = QStringLiteral("csv");

    LineCursor lines(text);
    QStringView titleLine;
    QStringView dataLine;
    // The title line and at least one data line are both required.
    if (!lines.next(titleLine) || !lines.next(dataLine)) {
        result.errors.append(QStringLiteral("CSV vazio ou sem linhas de dados"));
        return result;
    }

    const QChar separator = titleLine.contains(u';') ? QChar(u';') : QChar(u',');
    CsvLine line;
    splitLine(titleLine, separator, line);
    QStringList titles;
    titles.reserve(line.fields.size());
    for (QStringView field : line.fields) {
        QString title = field.toString();
        // Quotes are stripped and the title is lowercased and trimmed so the lowercase keywords
        // can match.
        title.remove(u'"');
        title.remove(u'\'');
        titles.append(title.toLower().trimmed());
    }

    const int dateColumn = findColumn(titles, {u"data", u"date", u"dt"});
    const int memoColumn = findColumn(titles, {u"descri", u"hist", u"memo", u"lancamento", u"lançamento"});
    const int valueColumn = findColumn(titles, {u"valor", u"value", u"amount", u"vlr"});
    const int debitColumn = findColumn(titles, {u"debito", u"débito", u"saida", u"saída"});
    const int creditColumn = findColumn(titles, {u"credito", u"crédito", u"entrada"});
    // The date column is the only one required; with no amount, debit or credit column, every line
    // keeps an amount of 0 and is skipped.
    if (dateColumn < 0) {
        result.errors.append(QStringLiteral("Coluna de data não encontrada. Colunas: ") + titles.join(u", "));
        return result;
    }

    // Only a capacity guess based on the text length; the list grows past it if needed.
    result.transactions.reserve(text.size() / 48);
    int kept = 0;
    // The first data line has already been read. A continue in this do-while jumps to the
    // condition, which reads the next line.
    do {
        splitLine(dataLine, separator, line);
        if (line.fields.size() < 2)
            continue;
        const QString date = readCsvDate(line.field(dateColumn));
        if (date.isEmpty())
            continue;
        double amount = 0;
        if (valueColumn >= 0) {
            amount = readCsvMoney(line.field(valueColumn));
        } else if (debitColumn >= 0 || creditColumn >= 0) {
            const double debit = readCsvMoney(line.field(debitColumn));
            const double credit = readCsvMoney(line.field(creditColumn));
            amount = credit > 0 ? credit : -std::abs(debit);
        }
        // Lines whose amount is zero are dropped and do not advance the fitid counter.
        if (amount == 0)
            continue;
        StatementTransaction t;
        t.dtposted = date;
        t.trnamt = amount;
        t.memo = memoColumn >= 0 ? cleanMemo(line.field(memoColumn)) : QString();
        t.trntype = amount > 0 ? QStringLiteral("CREDIT") : QStringLiteral("DEBIT");
        // kept counts only the lines that were kept, in file order and before sorting; the third
        // kept line on a date becomes "csv-<date>-3".
        t.fitid = QStringLiteral("csv-") + date + u'-' + QString::number(++kept);
        result.transactions.append(std::move(t));
    } while (lines.next(dataLine));

    // Sorted first so that the first and last transactions hold the earliest and latest dates.
    sortByPostingDate(result.transactions);
    if (!result.transactions.isEmpty()) {
        result.dtstart = result.transactions.constFirst().dtposted;
        result.dtend = result.transactions.constLast().dtposted;
    }
    return result;
}

} // namespace orvala::finance
