#pragma once

// How the rows of a list sort by one column, apart from the model, so that a
// long list can be sorted on a worker thread: numbers (and texts holding only
// a number) by value, everything else as pt-BR text without case, a number
// against a text as texts. Each row's key is computed once; comparing two
// keys allocates nothing.

#include <QCollator>
#include <QCollatorSortKey>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvala::rowsort {

struct Key
{
    double number = 0;
    bool isNumber = false;
    bool isBlank = false;                   // absent or blank: before everything
    std::optional<QCollatorSortKey> text{}; // unset when every key of the column is a number
};
using Keys = std::vector<Key>;

// The collator lists sort texts with. A collator computes keys lazily and is
// not to be shared between threads: each thread makes its own.
QCollator collator();

// A number, or a text that holds only a number ("10", "-2.5").
std::optional<double> numericValue(const QJsonValue &value);

// One key per value.
Keys keys(const QList<QJsonValue> &values, const QCollator &collator);

// The indexes of `keys` in sorted order; equal keys keep their order.
QList<int> order(const Keys &keys, bool ascending);

// What a sort works on: a copy of the rows (shared, never written) and
// either the field to sort by or the values already taken from the rows;
// the keys of an earlier sort by the same column when there are some.
struct Job
{
    QJsonArray rows{};
    QString field{};
    std::optional<QList<QJsonValue>> values{};
    std::shared_ptr<const Keys> keys{};
    bool ascending = true;
};

struct Outcome
{
    QList<int> order{};
    std::shared_ptr<const Keys> keys{};
};

// Runs `job` on any thread.
Outcome run(const Job &job);

} // namespace orvala::rowsort
