#pragma once

// The derived figures of the sales reports, computed in cents so that a
// share that is exactly 80 % is exactly 80 %: each row's share of the whole,
// the running share, the ABC class, the bars, and the order totals.

#include "ui/shell/widgets/tone.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvala::sales::report {

// A whole number of cents (NaN and infinities count as 0).
qint64 cents(double value);

struct RankShare
{
    double share = 0;   // of the whole, 0–100 (0 when the whole is 0)
    double running = 0; // the shares up to and including this row
    QChar abc;          // 'A' while running ≤ 80, 'B' while ≤ 95, else 'C'
};
// The shares of `values` in their order.
QList<RankShare> rankShares(const QList<double> &values);
// The shares of `field` of each row.
QList<RankShare> rankShares(const QJsonArray &rows, const char *field);
// A class's tone: A Success, B Warning, C Muted.
Tone abcTone(QChar abc);
// "12,3%" (one decimal).
QString percent(double value);
// A bar of `share` × `scale` percent, at most 100.
double barLength(double share, double scale);

struct OrderTotals
{
    int orders = 0;
    double value = 0;
    double items = 0;
    std::optional<double> ticket;            // none without orders
    QList<std::pair<QString, int>> statuses; // stavnd as received, first met first
};
OrderTotals orderTotals(const QJsonArray &rows);
// The tone of an order status chip: F green, A indigo, C red, others none.
Tone chipTone(const QString &stavnd);

// The seller of a row: its name, or "(sem vendedor)".
QString sellerName(const QString &vendedor);

} // namespace orvala::sales::report
