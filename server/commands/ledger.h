#pragma once

// What the Finance commands (previsao, extrato and their lookups) share:
// money in integer cents, id lists, real calendar dates, ownership of every
// referenced record by the session's company, and one transaction per bulk
// command.

#include "server/commandtable.h"

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace orvala::server::ledger {

// The refusal of a malformed `ids`.
QString badIdsText();

// "1,2,3" (or one positive number) as ids, in the order given. Every element
// must be a positive integer written with digits only, and none may repeat;
// anything else gives nothing.
std::optional<QList<qint64>> parseIds(const QJsonValue &value);

// A positive amount of money as cents (a JSON number, or a text with a point
// as the decimal mark); nothing when absent, not a number, not above zero or
// with more than two decimals.
std::optional<qint64> positiveCents(const QJsonValue &value);

// Cents as the number sent on the wire.
double toMoney(qint64 cents);
// Cents as "R$ 1.234,56".
QString brl(qint64 cents);

// `text` as a real calendar date written yyyy-mm-dd; an invalid date else.
QDate realDate(const QJsonValue &value);

// Whether the row `key` = `id` of `table` belongs to the session's company.
bool owned(CommandContext &ctx, const QString &table, const QString &key, qint64 id);

// The name of the party `id` of kind `kind` ("C" customer, "F" supplier,
// "L" employee) when it belongs to the session's company.
std::optional<QString> partyName(CommandContext &ctx, const QString &kind, qint64 id);

// The party, standard history, payment form and cash/bank account of a
// posting or a title: each must exist in the session's company. Fills
// `nomefav` with the party's name when it is empty; the refusal else.
std::optional<QString> checkPartyAndAccounts(CommandContext &ctx, const QString &tipfav, qint64 idfav, QString &nomefav,
                                             qint64 idhistp, qint64 idfrmpgto, qint64 idcnt);

// Refuses when the session's user lacks `function`.
std::optional<QString> requireFunction(CommandContext &ctx, const QString &function);

// The server's today.
QDate today(CommandContext &ctx);

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool started() const { return m_started; }
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_started = false;
    bool m_done = false;
};

} // namespace orvala::server::ledger
