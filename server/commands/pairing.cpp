/*
 * Pairs each bank statement line with at most one book entry and returns, per line, the index of
 * that entry or -1. The first pass matches lines and entries that carry the same bank id. The
 * second pass collects every remaining line–entry pair with equal cents and dates at most maxDays
 * apart, then takes them greedily, nearest dates first. The arrays paired and taken are kept in
 * step, so that each line and each entry is used at most once.
 */
#include "server/commands/pairing.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace orvala::server::ledger {

bool isBankFitid(const QString &fitid)
{
    // An empty id, "auto-12" and "csv-3" all give false, so those lines and entries can only pair
    // by amount in the second pass.
    return !fitid.isEmpty() && !fitid.startsWith(QLatin1String("auto-")) && !fitid.startsWith(QLatin1String("csv-"));
}

QList<int> pairLines(const QList<BankLine> &lines, const QList<BookEntry> &entries, int maxDays)
{
    // Indexed by line. It ends as the returned result; -1 means no entry has been paired with the
    // line yet.
    QList<int> paired(lines.size(), -1);
    // Indexed by entry. It must be set together with paired, so that no entry is paired with two
    // lines.
    QList<bool> taken(entries.size(), false);

    QHash<QString, int> byFitid;
    QHash<qint64, QList<int>> byCents;
    for (int j = 0; j < entries.size(); ++j) {
        // Only the first entry with a given bank id is indexed. A later entry with the same id can
        // pair only by amount.
        if (isBankFitid(entries.at(j).fitid) && !byFitid.contains(entries.at(j).fitid))
            byFitid.insert(entries.at(j).fitid, j);
        byCents[entries.at(j).cents].append(j);
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (!isBankFitid(lines.at(i).fitid))
            continue;
        const auto it = byFitid.constFind(lines.at(i).fitid);
        // When two lines share a bank id, the second one finds the entry already taken and falls
        // through to the amount pass.
        if (it != byFitid.cend() && !taken.at(*it)) {
            paired[i] = *it;
            taken[*it] = true;
        }
    }
    // Every admissible pair by amount, then the closest first.
    struct Candidate
    {
        qint64 days;
        int line;
        int entry;
    };
    QList<Candidate> candidates;
    for (int i = 0; i < lines.size(); ++i) {
        if (paired.at(i) >= 0)
            continue;
        const auto it = byCents.constFind(lines.at(i).cents);
        if (it == byCents.cend())
            continue;
        for (const int j : *it) {
            if (taken.at(j))
                continue;
            // The gap is counted in whole days in either direction. For example, a line on the 3rd
            // and an entry on the 1st are 2 days apart, which is admitted when maxDays is 3.
            const qint64 days = std::abs(lines.at(i).date.daysTo(entries.at(j).date));
            if (days <= maxDays)
                candidates.append({days, i, j});
        }
    }
    // Ordering by (days, line, entry) makes the result deterministic. When two pairs are equally
    // close, the earlier line wins, then the earlier entry.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return std::tie(a.days, a.line, a.entry) < std::tie(b.days, b.line, b.entry);
    });
    for (const Candidate &c : std::as_const(candidates)) {
        // An earlier, closer candidate may already have used the line or the entry, so this pair
        // is skipped.
        if (paired.at(c.line) >= 0 || taken.at(c.entry))
            continue;
        paired[c.line] = c.entry;
        taken[c.entry] = true;
    }
    return paired;
}

} // namespace orvala::server::ledger
