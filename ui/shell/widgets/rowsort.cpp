/*
 * Sorts table rows by one field's JSON values. keys() turns each value into a sort key: a number
 * when every value parses as one; otherwise numbers, blank texts and collation keys for texts.
 * order() stably sorts the row indices by those keys, ranking blanks before numbers before texts.
 * run() ties these together, reusing the job's keys when they match the row count and otherwise
 * extracting values (given or read from each row) and returning the new keys in the outcome for
 * reuse.
 */
#include "ui/shell/widgets/rowsort.h"

#include "ui/shell/widgets/jsontext.h"

#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace orvala::rowsort {

QCollator collator()
{
    // Numeric mode is off because numeric strings are already ranked by numericValue(), and case
    // is ignored.
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
    c.setNumericMode(false);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Codes typed as text sort by value, so "9" comes before "10".
std::optional<double> numericValue(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (!v.isString())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    // Texts longer than 30 characters are never read as numbers.
    if (text.isEmpty() || text.size() > 30)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.isDigit() || c == u'.' || (i == 0 && (c == u'-' || c == u'+'))))
            return std::nullopt;
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

Keys keys(const QList<QJsonValue> &values, const QCollator &collator)
{
    Keys out(size_t(values.size()));
    bool allNumbers = true;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (const std::optional<double> n = numericValue(values.at(i))) {
            out[size_t(i)].number = *n;
            out[size_t(i)].isNumber = true;
        } else {
            allNumbers = false;
            // Blankness is only tracked for non-numbers, and a number such as 0 is never blank.
            out[size_t(i)].isBlank = json::text(values.at(i)).trimmed().isEmpty();
        }
    }
    // Text keys as soon as one row is not a number (numbers still sort by
    // value, before every text).
    if (!allNumbers) {
        for (qsizetype i = 0; i < values.size(); ++i)
            out[size_t(i)].text.emplace(collator.sortKey(json::text(values.at(i))));
    }
    return out;
}

QList<int> order(const Keys &keys, bool ascending)
{
    // Starts from the identity permutation, so the result lists original row indices in sorted
    // order.
    QList<int> rows(qsizetype(keys.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    std::stable_sort(rows.begin(), rows.end(), [&keys, ascending](int l, int r) {
        const Key &a = keys[size_t(l)];
        const Key &b = keys[size_t(r)];
        int c = 0;
        // Blanks, then numbers by value, then texts by collation.
        const int rankA = a.isBlank ? 0 : (a.isNumber ? 1 : 2), rankB = b.isBlank ? 0 : (b.isNumber ? 1 : 2);
        if (rankA != rankB)
            c = rankA < rankB ? -1 : 1;
        else if (a.isNumber)
            c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        else
            c = a.text->compare(*b.text);
        // Descending flips the whole comparison, ranks included, so blanks come last. Equal keys
        // compare false either way, and stable_sort keeps them in their original row order.
        return ascending ? c < 0 : c > 0;
    });
    return rows;
}

Outcome run(const Job &job)
{
    Outcome outcome;
    outcome.keys = job.keys;
    // Keys that are missing or sized for other rows are rebuilt.
    if (!outcome.keys || outcome.keys->size() != size_t(job.rows.size())) {
        QList<QJsonValue> taken;
        if (!job.values) {
            taken.reserve(job.rows.size());
            for (const QJsonValue &row : job.rows)
                taken.append(row.toObject().value(job.field));
        }
        const QCollator own = collator();
        // Values supplied with the job take precedence over reading the field from each row.
        outcome.keys = std::make_shared<const Keys>(keys(job.values ? *job.values : taken, own));
    }
    outcome.order = order(*outcome.keys, job.ascending);
    return outcome;
}

} // namespace orvala::rowsort
