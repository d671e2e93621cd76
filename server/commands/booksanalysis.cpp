/*
 * Parses the period a Finance request names, and computes a company's day-by-day cash flow,
 * account balances and per-category totals. rangeOf turns ano/mes or two date fields into an
 * inclusive DateRange. cashFlow, balances and categories read the previsao (open titles) and
 * lancamento (postings) tables through the database's cached statements, always filtered by the
 * session's company. cashFlow fills one Day per date from three queries and only then calls
 * accumulate for the balances. Amounts stay integer cents throughout; money and margin produce the
 * decimal wire values, and an empty optional from a query helper means a statement failed.
 */
#include "server/commands/booksanalysis.h"

#include "server/commands/ledger.h"
#include "server/database.h"
#include "server/period.h"

#include <QSqlQuery>

#include <cmath>

namespace orvala::server::books {

namespace {

// An absent, null or blank field gives nullopt and leaves `error` untouched, which is how callers
// tell "not given" from "invalid". A number or a numeric string is accepted when it is whole and
// within [min, max]: for example, " 12 " gives 12, while 12.5 or "abc" sets the error.
std::optional<int> integerField(const QJsonObject &data, const char *key, int min, int max, QString &error)
{
    const QJsonValue v = data.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    bool ok = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    if (!ok || d != std::floor(d) || d < min || d > max) {
        error = QStringLiteral("Parâmetro '%1' inválido").arg(QLatin1String(key));
        return std::nullopt;
    }
    return static_cast<int>(d);
}

} // namespace

// Cents to the decimal wire value, for example 12345 to 123.45.
double money(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// The result as a percentage of revenue, rounded to two decimals. For example, revenue 30000 and
// result 1000 give 1000/30000*10000 = 333.33, which rounds to 333, so 3.33. Zero or negative
// revenue gives 0.
double margin(qint64 revenue, qint64 result)
{
    if (revenue <= 0)
        return 0;
    return std::round(static_cast<double>(result) / static_cast<double>(revenue) * 10000.0) / 100.0;
}

std::optional<DateRange> rangeOf(const QJsonObject &data, const QDate &today, const QString &startKey,
                                 const QString &endKey, QString &error)
{
    // Both fields are parsed before `error` is checked. If both are invalid, the mes message
    // overwrites the ano one.
    const std::optional<int> ano = integerField(data, "ano", 1900, 9999, error);
    const std::optional<int> mes = integerField(data, "mes", 1, 12, error);
    if (!error.isEmpty())
        return std::nullopt;
    // ano alone gives the whole year. ano with mes gives that month; the last day is computed as
    // first.addMonths(1).addDays(-1), so mes 2 of a leap year ends on the 29th.
    if (ano) {
        const QDate first(*ano, mes ? *mes : 1, 1);
        const QDate end = mes ? first.addMonths(1).addDays(-1) : QDate(*ano, 12, 31);
        return DateRange{first, end};
    }
    if (mes) {
        error = QStringLiteral("Informe o ano junto com o mês");
        return std::nullopt;
    }
    // Only keys that are wholly absent fall back to the current month. A key that is present but
    // null or blank reaches the loop and yields an empty range.
    if (!data.contains(startKey) && !data.contains(endKey)) {
        const QDate first(today.year(), today.month(), 1);
        return DateRange{first, first.addMonths(1).addDays(-1)};
    }
    QDate dates[2];
    const QString keys[2] = {startKey, endKey};
    for (int i = 0; i < 2; ++i) {
        const QJsonValue v = data.value(keys[i]);
        // A default DateRange has invalid dates, so empty() is true. categories, for one, then
        // answers with all-zero totals and queries nothing.
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
            return DateRange{};
        dates[i] = isoDate(v.toString());
        // A non-string value, such as a number, is refused here even though isoDate was already
        // tried on its text form.
        if (!v.isString() || !dates[i].isValid()) {
            error = QStringLiteral("Data inválida em %1: use o formato aaaa-mm-dd").arg(keys[i]);
            return std::nullopt;
        }
    }
    if (dates[0] > dates[1]) {
        error = QStringLiteral("A data inicial é posterior à data final");
        return std::nullopt;
    }
    // kMaxDays is 3 * 366 = 1098, and the difference must stay below it. So at most 1098 days
    // counted inclusively are accepted.
    if (dates[0].daysTo(dates[1]) >= kMaxDays) {
        error = QStringLiteral("Período acima de 3 anos: escolha um período menor");
        return std::nullopt;
    }
    return DateRange{dates[0], dates[1]};
}

// The day's balance is all credits minus all debits, realised and forecast alike. cumulative adds
// it to the running total. Example: opening 1000, then a day with realC 500 and prevD 200 gives
// balance 300 and cumulative 1300.
void accumulate(QList<Day> &days, qint64 opening)
{
    qint64 running = opening;
    for (Day &d : days) {
        d.balance = (d.realC + d.prevC) - (d.realD + d.prevD);
        running += d.balance;
        d.cumulative = running;
    }
}

std::optional<CashFlow> cashFlow(CommandContext &ctx, const QDate &from, const QDate &to, qint64 account)
{
    CashFlow flow;
    // The count is inclusive. A `to` earlier than `from` gives zero or fewer days and returns an
    // empty flow with all totals 0, without querying.
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 0)
        return flow;
    flow.days.reserve(days);
    // Every date gets a Day up front. Query rows are then added by offset from `from`, and days
    // with no movement still appear.
    for (qint64 i = 0; i < days; ++i)
        flow.days.append(Day{from.addDays(i)});
    const QString fromIso = from.toString(Qt::ISODate);
    const QString toIso = to.toString(Qt::ISODate);
    // The account filter always goes at the end of the WHERE clause. The values lambda appends the
    // account as the last bind value, so placeholders and values stay aligned.
    const QString accountClause = account > 0 ? QStringLiteral(" AND idcnt = ?") : QString();
    const auto values = [&](QVariantList v) {
        if (account > 0)
            v << account;
        return v;
    };
    // Open titles: overdue ones count on the first day.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT MAX(dtavnc, ?) AS dia, tiplnc, SUM(vlrsld) FROM previsao WHERE empresa_cod = ? AND "
                       "status IN ('A', 'P', 'I') AND dtavnc <= ?")
            + accountClause + QStringLiteral(" GROUP BY dia, tiplnc"),
        values({fromIso, ctx.empresaCod(), toIso}));
    if (!q)
        return std::nullopt;
    // The two-argument MAX picks the later of the due date and the first day, compared as ISO
    // text. An overdue title is therefore grouped onto the first day, offset 0.
    while (q->next()) {
        // left(10) drops any time part. Rows whose date falls outside the range are skipped rather
        // than indexing past the list.
        const qint64 i = from.daysTo(QDate::fromString(q->value(0).toString().left(10), Qt::ISODate));
        if (i < 0 || i >= days)
            continue;
        (q->value(1).toString() == u"C" ? flow.days[i].prevC : flow.days[i].prevD) += q->value(2).toLongLong();
    }
    // Realised postings count on their own posting date, with status A or F only.
    q = ctx.services.db.cached(QStringLiteral("SELECT dtalnc, tiplnc, SUM(vlr) FROM lancamento WHERE empresa_cod = ? "
                                              "AND status IN ('A', 'F') AND dtalnc >= ? AND dtalnc <= ?")
                                   + accountClause + QStringLiteral(" GROUP BY dtalnc, tiplnc"),
                               values({ctx.empresaCod(), fromIso, toIso}));
    if (!q)
        return std::nullopt;
    while (q->next()) {
        const qint64 i = from.daysTo(QDate::fromString(q->value(0).toString().left(10), Qt::ISODate));
        if (i < 0 || i >= days)
            continue;
        (q->value(1).toString() == u"C" ? flow.days[i].realC : flow.days[i].realD) += q->value(2).toLongLong();
    }
    // The balance before the first day.
    q = ctx.services.db.cached(
        QStringLiteral("SELECT COALESCE((SELECT SUM(saldo_inicial) FROM cntfin WHERE empresa_cod = ?")
            + (account > 0 ? QStringLiteral(" AND id = ?") : QString())
            + QStringLiteral("), 0) + COALESCE((SELECT SUM(CASE WHEN tiplnc = 'C' THEN vlr ELSE -vlr END) FROM "
                             "lancamento WHERE empresa_cod = ? AND status IN ('A', 'F') AND dtalnc < ?")
            + accountClause + QStringLiteral("), 0)"),
        account > 0 ? QVariantList{ctx.empresaCod(), account, ctx.empresaCod(), fromIso, account}
                    : QVariantList{ctx.empresaCod(), ctx.empresaCod(), fromIso});
    // The opening is the sum of the accounts' saldo_inicial plus the net of every posting before
    // `from`, each part made 0 by COALESCE when empty. With an account, the bind order is company,
    // account, company, from, account, matching the placeholders in text order.
    if (!q || !q->next())
        return std::nullopt;
    flow.opening = q->value(0).toLongLong();
    // Only one row is read, so the cached statement's result set is released here rather than left
    // open.
    q->finish();
    // toReceive and toPay add up only forecast amounts in the range, including overdue titles
    // counted on the first day.
    for (const Day &d : std::as_const(flow.days)) {
        flow.toReceive += d.prevC;
        flow.toPay += d.prevD;
    }
    accumulate(flow.days, flow.opening);
    return flow;
}

// Each account's balance is saldo_inicial plus the net of all its A/F postings, regardless of
// date. Account 0 matches every account through "? = 0 OR". The sum goes to `total` only when a
// pointer is given.
std::optional<QJsonArray> balances(CommandContext &ctx, qint64 account, qint64 *total)
{
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT c.id, c.nome, c.saldo_inicial + COALESCE((SELECT SUM(CASE WHEN l.tiplnc = 'C' THEN "
                       "l.vlr ELSE -l.vlr END) FROM lancamento l WHERE l.idcnt = c.id AND l.status IN ('A', 'F')), "
                       "0) FROM cntfin c WHERE c.empresa_cod = ? AND (? = 0 OR c.id = ?) ORDER BY c.tipo DESC, c.id"),
        {ctx.empresaCod(), account, account});
    if (!q)
        return std::nullopt;
    QJsonArray out;
    qint64 sum = 0;
    while (q->next()) {
        const qint64 saldo = q->value(2).toLongLong();
        sum += saldo;
        out.append(QJsonObject{{QStringLiteral("id"), q->value(0).toLongLong()},
                               {QStringLiteral("nome"), q->value(1).toString()},
                               {QStringLiteral("saldo"), money(saldo)}});
    }
    if (total)
        *total = sum;
    return out;
}

// Two queries, one per table. Each row is routed by its side and by which table it came from into
// one of four lists, and its cents are added to the matching total.
std::optional<Categories> categories(CommandContext &ctx, const DateRange &range)
{
    Categories c;
    if (range.empty())
        return c;
    const QString from = range.from.toString(Qt::ISODate);
    const QString to = range.to.toString(Qt::ISODate);
    // Both sides in one pass over each table; the history's name or
    // "Sem categoria".
    const struct
    {
        const char *sql;
        bool realised;
    } kQueries[] = {
        {"SELECT l.tiplnc, COALESCE(l.idhistp, 0), COALESCE(h.nome, 'Sem categoria'), SUM(l.vlr) AS total FROM "
         "lancamento l LEFT JOIN histpad h ON h.cod = l.idhistp WHERE l.empresa_cod = ? AND l.status IN ('A', 'F') "
         "AND l.dtalnc >= ? AND l.dtalnc <= ? GROUP BY l.tiplnc, COALESCE(l.idhistp, 0) "
         "ORDER BY l.tiplnc, total DESC, 3",
         true},
        {"SELECT p.tiplnc, COALESCE(p.idhistp, 0), COALESCE(h.nome, 'Sem categoria'), SUM(p.vlr) AS total FROM "
         "previsao p LEFT JOIN histpad h ON h.cod = p.idhistp WHERE p.empresa_cod = ? AND p.status <> 'L' "
         "AND p.dtavnc >= ? AND p.dtavnc <= ? GROUP BY p.tiplnc, COALESCE(p.idhistp, 0) "
         "ORDER BY p.tiplnc, total DESC, 3",
         false},
    };
    for (const auto &query : kQueries) {
        QSqlQuery *q = ctx.services.db.cached(QString::fromUtf8(query.sql), {ctx.empresaCod(), from, to});
        if (!q)
            return std::nullopt;
        while (q->next()) {
            // Side C is revenue; any other tiplnc value counts as expense.
            const bool in = q->value(0).toString() == u"C";
            // Postings without a standard history are grouped under idhistp 0, with the name "Sem
            // categoria".
            const Category cat{q->value(1).toLongLong(), q->value(2).toString(), q->value(3).toLongLong()};
            if (query.realised) {
                (in ? c.revenueReal : c.expenseReal).append(cat);
                (in ? c.revenueRealTotal : c.expenseRealTotal) += cat.cents;
            } else {
                (in ? c.revenueForecast : c.expenseForecast).append(cat);
                (in ? c.revenueForecastTotal : c.expenseForecastTotal) += cat.cents;
            }
        }
    }
    return c;
}

} // namespace orvala::server::books
