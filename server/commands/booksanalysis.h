#pragma once

// What the Finance analyses share: the period a request names, the
// day-by-day cash engine (forecast from open titles, realised from postings)
// and the per-category sums of revenue and expenses. Money is integer cents
// until it goes out on the wire.

#include "server/commandtable.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvala::server::books {

inline constexpr int kMaxDays = 3 * 366;

struct DateRange
{
    QDate from; // inclusive; invalid with `to`: an empty range
    QDate to;   // inclusive
    bool empty() const { return !from.isValid() || !to.isValid(); }
};

// `ano` + `mes` (a month), `ano` (a year) or the two date fields (`startKey`
// / `endKey`, yyyy-mm-dd; either empty: an empty range). With none of them,
// the current month. A start after the end, a bad date or a range over
// three years is refused with the Portuguese reason.
std::optional<DateRange> rangeOf(const QJsonObject &data, const QDate &today, const QString &startKey,
                                 const QString &endKey, QString &error);

struct Day
{
    QDate date;
    qint64 prevC = 0, prevD = 0, realC = 0, realD = 0;
    qint64 balance = 0;    // the day's balance
    qint64 cumulative = 0; // balance before the start plus the running sum
};

struct CashFlow
{
    QList<Day> days;
    qint64 opening = 0; // balance before the first day
    qint64 toReceive = 0, toPay = 0;
};

// One row per day of [from, to]; open titles due before `from` count on the
// first day. `account` 0: every account of the company.
std::optional<CashFlow> cashFlow(CommandContext &ctx, const QDate &from, const QDate &to, qint64 account);

// Each day's balance and the running one, from the four flows (pure).
void accumulate(QList<Day> &days, qint64 opening);

// The current balance of each account ({id, nome, saldo}), or of one.
std::optional<QJsonArray> balances(CommandContext &ctx, qint64 account, qint64 *total = nullptr);

struct Category
{
    qint64 idhistp = 0;
    QString nome;
    qint64 cents = 0;
};

struct Categories
{
    QList<Category> revenueReal, revenueForecast, expenseReal, expenseForecast;
    qint64 revenueRealTotal = 0, revenueForecastTotal = 0, expenseRealTotal = 0, expenseForecastTotal = 0;
};

// Realised: postings not cancelled nor trashed, by posting date; forecast:
// titles not trashed, by due date; each per standard history, largest first.
std::optional<Categories> categories(CommandContext &ctx, const DateRange &range);

// Net margin in percent, 0 when there is no revenue.
double margin(qint64 revenue, qint64 result);

double money(qint64 cents);

} // namespace orvala::server::books
