#pragma once

// Pairing the lines of a bank statement with the postings of one account, one
// to one: a posting that keeps the bank's id of a line pairs with it first;
// the rest pair by the same signed amount in cents within a few days, the
// closest dates first (on equal distance, the earlier line and then the
// earlier posting).

#include <QDate>
#include <QList>
#include <QString>

namespace orvala::server::ledger {

struct BankLine
{
    QString fitid;
    QDate date;
    qint64 cents = 0; // signed: money in above zero
};

struct BookEntry
{
    QString fitid; // the bank's id it was imported from, or empty
    QDate date;
    qint64 cents = 0; // signed: money in above zero
};

// A generated id ("auto-…", "csv-…", or none) names no bank transaction.
bool isBankFitid(const QString &fitid);

inline constexpr int kPairingDays = 3;

// For each line, the index of its posting or -1.
QList<int> pairLines(const QList<BankLine> &lines, const QList<BookEntry> &entries, int maxDays = kPairingDays);

} // namespace orvala::server::ledger
