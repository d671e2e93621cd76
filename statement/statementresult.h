#pragma once

// The common shape of a bank statement read from a file (OFX in SGML or XML
// form, or a CSV sheet), before anything is sent to the server.

#include <QList>
#include <QString>
#include <QStringList>

namespace orvala::statement {

// One bank transaction. These field names travel to the server unchanged.
struct StatementTransaction
{
    QString fitid;     // the bank's id, or a generated "auto-…" / "csv-…" one
    QString dtposted;  // yyyy-mm-dd, never empty
    double trnamt = 0; // positive: money in; negative: money out
    QString memo;      // whitespace collapsed, at most 200 characters
    QString trntype;   // OFX: the file's type in upper case (may be empty); CSV: CREDIT or DEBIT
};

struct StatementResult
{
    QList<StatementTransaction> transactions; // by dtposted ascending, file order on equal dates
    QString dtstart;                          // yyyy-mm-dd or empty
    QString dtend;                            // yyyy-mm-dd or empty
    QString format;                           // "ofx-sgml", "ofx-xml", "csv" or "unknown"
    QStringList errors;                       // problems that stop the import; empty when read
};

} // namespace orvala::statement
