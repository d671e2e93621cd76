// The Finance analyses: the dashboard's queries (open titles, delinquency,
// the cash projection, category sums, the payment projection), the daily
// cash flow and the income statement. Every figure comes from the titles
// (`previsao`: open = A, P, I by their balance) and the postings
// (`lancamento`: realised = not cancelled nor trashed) of the session's
// company, so a settlement shows at once.

#include "server/commands/booksanalysis.h"
#include "server/commands/ledger.h"
#include "server/database.h"
#include "server/params.h"
#include "server/serversettings.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

using books::money;

// Caps the row count that the listing queries pass to LIMIT. The `limit` parameter itself accepts
// any positive int, so a request for 10000 rows returns 500 rows rather than a refusal.
constexpr int kMaxLimit = 500;

// Turns a refusal from books::rangeOf into a failure reply. An empty `error` is answered with the
// internal-error text, so the client always gets a message.
Reply refusedOr(const QString &error)
{
    return Envelope::failure(error.isEmpty() ? Database::internalError() : error);
}

// Builds the income-statement rows of id and money total from category sums in cents. `named` adds
// the category name, which dreListar asks for on the realised lists but not on the forecast lists.
QJsonArray categoryRows(const QList<books::Category> &list, bool named)
{
    QJsonArray out;
    for (const books::Category &c : list) {
        QJsonObject row{{QStringLiteral("idhistp"), c.idhistp}, {QStringLiteral("total"), money(c.cents)}};
        if (named)
            row.insert(QStringLiteral("nomehistp"), c.nome);
        out.append(row);
    }
    return out;
}

// contas_receber / contas_pagar: the open titles of one side, soonest first.
Reply openTitles(CommandContext &ctx, const QString &tiplnc, const char *key)
{
    Params p(ctx.data);
    // Defaults to 20. Any value from 1 to the int maximum passes validation, and the query below
    // clamps it to kMaxLimit.
    const qint64 limit = p.integer(QStringLiteral("limit"), 20, 1, std::numeric_limits<int>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    const QString today = ctx.services.settings.today().toString(Qt::ISODate);
    // dias_atraso is the julianday difference, truncated by CAST and floored at 0 by MAX, so a
    // title not yet due shows 0; a title due three days ago shows 3. vlrsld is held in cents and
    // divided by 100.0 here. Ordering by id after dtavnc keeps titles that share a due date in a
    // stable order. `today` is bound first because julianday(?) precedes the other placeholders.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral(
            "SELECT nomefav AS nome_favorecido, histcmp AS historico, dtavnc, vlrsld / 100.0 AS valor_saldo, "
            "MAX(0, CAST(julianday(?) - julianday(dtavnc) AS INTEGER)) AS dias_atraso FROM previsao "
            "WHERE empresa_cod = ? AND tiplnc = ? AND status IN ('A', 'P', 'I') "
            "ORDER BY dtavnc, id LIMIT ?"),
        {today, ctx.empresaCod(), tiplnc, std::min<qint64>(limit, kMaxLimit)});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The rows go under the key the caller supplies, so this one function answers both
    // contas_receber and contas_pagar.
    return Envelope::success(QJsonObject{{QLatin1String(key), Database::rows(*q)}});
}

Reply contasReceber(CommandContext &ctx)
{
    // "C" titles are the receivables, the side titulosVencidos labels A RECEBER; "D" is the
    // payable side.
    return openTitles(ctx, QStringLiteral("C"), "contas_receber");
}

Reply contasPagar(CommandContext &ctx)
{
    return openTitles(ctx, QStringLiteral("D"), "contas_pagar");
}

// fluxo_caixa {dias}: the first `dias` days of the cash flow from today,
// every account.
Reply fluxoCaixa(CommandContext &ctx)
{
    Params p(ctx.data);
    // Defaults to 30 and is bounded by books::kMaxDays, so the flow never spans more days than
    // cashFlow allows.
    const qint64 dias = p.integer(QStringLiteral("dias"), 30, 1, books::kMaxDays);
    if (!p.ok())
        return Envelope::failure(p.error());
    const QDate today = ctx.services.settings.today();
    // Both ends of the range are included, so the end is today plus dias - 1. With dias = 30 the
    // series covers today and the 29 days after it. The last argument 0 asks for every account,
    // the same value chosenAccount yields when no account is named.
    const auto flow = books::cashFlow(ctx, today, today.addDays(dias - 1), 0);
    if (!flow)
        return Envelope::failure(Database::internalError());
    QJsonArray rows;
    // entradas adds the day's realised and forecast credits, and saidas does the same for debits.
    // saldo_acumulado is the running balance exactly as cashFlow computed it.
    for (const books::Day &d : flow->days)
        rows.append(QJsonObject{{QStringLiteral("data"), d.date.toString(Qt::ISODate)},
                                {QStringLiteral("entradas"), money(d.realC + d.prevC)},
                                {QStringLiteral("saidas"), money(d.realD + d.prevD)},
                                {QStringLiteral("saldo_acumulado"), money(d.cumulative)}});
    return Envelope::success(QJsonObject{{QStringLiteral("projecao"), rows}});
}

// inadimplencia: overdue receivables and the customers who owe them.
Reply inadimplencia(CommandContext &ctx)
{
    // The ISO text form of today is bound twice below: once for the day arithmetic and once for
    // the overdue test dtavnc < today.
    const QString today = ctx.services.settings.today().toString(Qt::ISODate);
    // Each debtor is counted by tipfav plus the id, falling back to the name when idfav is null.
    // Several titles of one customer therefore count once, while parties without an id are told
    // apart by name. COALESCE keeps the sum and the average at 0 when nothing is overdue.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(vlrsld), 0), COALESCE(AVG(julianday(?) - julianday(dtavnc)), 0), "
                       "COUNT(DISTINCT tipfav || ':' || COALESCE(idfav, nomefav)) FROM previsao WHERE empresa_cod = ? "
                       "AND tiplnc = 'C' AND status IN ('A', 'P', 'I') AND dtavnc < ?"),
        {today, ctx.empresaCod(), today});
    // An aggregate without GROUP BY always yields one row, so a missing row means the query itself
    // failed.
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const QJsonObject summary{{QStringLiteral("total_titulos_vencidos"), q->value(0).toLongLong()},
                              {QStringLiteral("valor_total_vencido"), money(q->value(1).toLongLong())},
                              {QStringLiteral("media_dias_atraso"), std::round(q->value(2).toDouble() * 10) / 10},
                              {QStringLiteral("clientes_inadimplentes"), q->value(3).toLongLong()}};
    // Frees the aggregate's result set before the second query runs on the same connection.
    q->finish();
    // Lists the ten largest debtors, grouped by the same key as the count above. MAX(nomefav)
    // picks a single name per group when titles carry different names. Equal amounts are ordered
    // by that name, which is column 1.
    q = ctx.services.db.cached(
        QStringLiteral("SELECT MAX(nomefav) AS nome_cliente, SUM(vlrsld) / 100.0 AS valor_total FROM previsao "
                       "WHERE empresa_cod = ? AND tiplnc = 'C' AND status IN ('A', 'P', 'I') AND dtavnc < ? "
                       "GROUP BY tipfav, COALESCE(idfav, nomefav) ORDER BY SUM(vlrsld) DESC, 1 LIMIT 10"),
        {ctx.empresaCod(), today});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("inadimplencia"), summary},
                                         {QStringLiteral("clientes_inadimplentes"), Database::rows(*q)}});
}

// Answers the realised category totals for the period read from dataini/datafim, with today passed
// to rangeOf. `revenue` selects the revenue list and the reply key receitas; otherwise it selects
// expenses and despesas.
Reply perCategory(CommandContext &ctx, bool revenue)
{
    QString error;
    const auto range = books::rangeOf(ctx.data, ctx.services.settings.today(), QStringLiteral("dataini"),
                                      QStringLiteral("datafim"), error);
    if (!range)
        return refusedOr(error);
    const auto c = books::categories(ctx, *range);
    if (!c)
        return Envelope::failure(Database::internalError());
    QJsonArray rows;
    // Only the realised lists are used here; the forecast lists are read by dreListar alone.
    for (const books::Category &cat : revenue ? c->revenueReal : c->expenseReal)
        rows.append(
            QJsonObject{{QStringLiteral("categoria"), cat.nome}, {QStringLiteral("valor_total"), money(cat.cents)}});
    return Envelope::success(QJsonObject{{revenue ? QStringLiteral("receitas") : QStringLiteral("despesas"), rows}});
}

Reply receitasPorCategoria(CommandContext &ctx)
{
    return perCategory(ctx, true);
}

Reply despesasPorCategoria(CommandContext &ctx)
{
    return perCategory(ctx, false);
}

// titulos_vencidos: overdue open titles of both sides, most overdue first.
Reply titulosVencidos(CommandContext &ctx)
{
    Params p(ctx.data);
    // Uses the same limit rule as openTitles: default 20, clamped to kMaxLimit in the query.
    const qint64 limit = p.integer(QStringLiteral("limit"), 20, 1, std::numeric_limits<int>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    const QString today = ctx.services.settings.today().toString(Qt::ISODate);
    // Covers both sides of the ledger: 'C' is labelled A RECEBER and any other tiplnc A PAGAR. The
    // WHERE keeps only titles due before today, so dias_vencido needs no MAX floor. Ascending due
    // date puts the most overdue title first.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT nomefav AS favorecido, histcmp AS historico, CASE tiplnc WHEN 'C' THEN 'A RECEBER' "
                       "ELSE 'A PAGAR' END AS tipo, dtavnc, CAST(julianday(?) - julianday(dtavnc) AS INTEGER) AS "
                       "dias_vencido, vlrsld / 100.0 AS valor_devido FROM previsao WHERE empresa_cod = ? AND status "
                       "IN ('A', 'P', 'I') AND dtavnc < ? ORDER BY dtavnc, id LIMIT ?"),
        {today, ctx.empresaCod(), today, std::min<qint64>(limit, kMaxLimit)});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("titulos_vencidos"), Database::rows(*q)}});
}

// projecao_pagamentos: open payables due in the range, per month (or per
// ISO week with agrupar_por "semana").
Reply projecaoPagamentos(CommandContext &ctx)
{
    Params p(ctx.data);
    // Defaults to mes. Any text other than mes or semana is refused just below.
    const QString by = p.text(QStringLiteral("agrupar_por"), QStringLiteral("mes"));
    if (!p.ok())
        return Envelope::failure(p.error());
    if (by != u"mes" && by != u"semana")
        return Envelope::failure(QStringLiteral("agrupar_por deve ser mes ou semana"));
    QString error;
    const auto range = books::rangeOf(ctx.data, ctx.services.settings.today(), QStringLiteral("dataini"),
                                      QStringLiteral("datafim"), error);
    if (!range)
        return refusedOr(error);
    // An empty range answers with an empty projection without querying.
    if (range->empty())
        return Envelope::success(QJsonObject{{QStringLiteral("projecao"), QJsonArray()}});
    // Returns open payables whose due date falls inside the range, in due-date order. The grouping
    // loop below relies on that order.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT dtavnc, vlrsld FROM previsao WHERE empresa_cod = ? AND tiplnc = 'D' AND status IN "
                       "('A', 'P', 'I') AND dtavnc >= ? AND dtavnc <= ? ORDER BY dtavnc"),
        {ctx.empresaCod(), range->from.toString(Qt::ISODate), range->to.toString(Qt::ISODate)});
    if (!q)
        return Envelope::failure(Database::internalError());
    // An ordered list of ((year, month or week), cents). Rows arrive by due date, so a group key
    // only moves forward and comparing against the last entry is enough to merge consecutive rows.
    QList<std::pair<QPair<int, int>, qint64>> groups;
    while (q->next()) {
        // left(10) keeps only the yyyy-mm-dd part of dtavnc, in case the column carries a time
        // after the date.
        const QDate due = QDate::fromString(q->value(0).toString().left(10), Qt::ISODate);
        int year = due.year();
        // weekNumber overwrites `year` with the ISO week-year. A late-December date that belongs
        // to week 1 of the following year therefore gets the key (next year, 1). When grouping by
        // month, `year` stays the calendar year.
        const int key = by == u"mes" ? due.month() : due.weekNumber(&year);
        const QPair<int, int> group{year, key};
        if (groups.isEmpty() || groups.last().first != group)
            groups.append({group, 0});
        // Sums the amounts as integer cents; money() converts them only when the rows are written.
        groups.last().second += q->value(1).toLongLong();
    }
    QJsonArray rows;
    for (const auto &[group, cents] : std::as_const(groups)) {
        QJsonObject row{{QStringLiteral("ano"), group.first}, {QStringLiteral("total"), money(cents)}};
        // Both mes and semana are always present and the unchosen one is null, so every row has
        // the same shape.
        row.insert(QStringLiteral("mes"), by == u"mes" ? QJsonValue(group.second) : QJsonValue());
        row.insert(QStringLiteral("semana"), by == u"semana" ? QJsonValue(group.second) : QJsonValue());
        rows.append(row);
    }
    return Envelope::success(QJsonObject{{QStringLiteral("projecao"), rows}});
}

// Reads the optional idcnt. The default 0 means every account; a positive id must be a cntfin row
// of the session's company. On failure it returns nothing and fills `error` with the refusal.
std::optional<qint64> chosenAccount(CommandContext &ctx, QString &error)
{
    Params p(ctx.data);
    const qint64 idcnt = p.integer(QStringLiteral("idcnt"), 0, 0, std::numeric_limits<qint64>::max());
    if (!p.ok()) {
        error = p.error();
        return std::nullopt;
    }
    if (idcnt > 0 && !ledger::owned(ctx, QStringLiteral("cntfin"), QStringLiteral("id"), idcnt)) {
        error = QStringLiteral("Conta caixa/banco %1 não encontrada").arg(idcnt);
        return std::nullopt;
    }
    return idcnt;
}

// fluxocaixa.listar: the daily series of the range (today to 60 days on
// when none is given), for one account or all.
Reply fluxocaixaListar(CommandContext &ctx)
{
    QString error;
    const std::optional<qint64> idcnt = chosenAccount(ctx, error);
    if (!idcnt)
        return Envelope::failure(error);
    const QDate today = ctx.services.settings.today();
    QJsonObject data = ctx.data;
    // The 60-day default applies only when both bounds are absent; a single bound is left to
    // rangeOf as given.
    if (!data.contains(QStringLiteral("dtaini")) && !data.contains(QStringLiteral("dtafim"))) {
        data.insert(QStringLiteral("dtaini"), today.toString(Qt::ISODate));
        data.insert(QStringLiteral("dtafim"), today.addDays(60).toString(Qt::ISODate));
    }
    // Removes ano and mes from the copy handed to rangeOf, so those request keys never shape this
    // range.
    data.remove(QStringLiteral("ano"));
    data.remove(QStringLiteral("mes"));
    const auto range = books::rangeOf(data, today, QStringLiteral("dtaini"), QStringLiteral("dtafim"), error);
    if (!range)
        return refusedOr(error);
    qint64 total = 0;
    // Gets the per-account balances for idcnt, where 0 means all accounts, and writes their sum
    // into `total`.
    const auto contas = books::balances(ctx, *idcnt, &total);
    if (!contas)
        return Envelope::failure(Database::internalError());
    // Stays default-constructed when the range is empty, so cashFlow is never called for an empty
    // range.
    books::CashFlow flow;
    if (!range->empty()) {
        const auto computed = books::cashFlow(ctx, range->from, range->to, *idcnt);
        if (!computed)
            return Envelope::failure(Database::internalError());
        flow = *computed;
    }
    QJsonArray days;
    for (const books::Day &d : std::as_const(flow.days))
        days.append(QJsonObject{{QStringLiteral("dtaref"), d.date.toString(Qt::ISODate)},
                                {QStringLiteral("prev_c"), money(d.prevC)},
                                {QStringLiteral("prev_d"), money(d.prevD)},
                                {QStringLiteral("real_c"), money(d.realC)},
                                {QStringLiteral("real_d"), money(d.realD)},
                                {QStringLiteral("saldo_dia"), money(d.balance)},
                                {QStringLiteral("saldo_acumulado"), money(d.cumulative)}});
    return Envelope::success(QJsonObject{
        {QStringLiteral("saldo_total"), money(total)},
        {QStringLiteral("a_receber"), money(flow.toReceive)},
        {QStringLiteral("a_pagar"), money(flow.toPay)},
        {QStringLiteral("saldo_previsto"), money(flow.days.isEmpty() ? flow.opening : flow.days.last().cumulative)},
        {QStringLiteral("contas"), *contas},
        {QStringLiteral("fluxo"), days},
    });
}

// dre.listar: realised against forecast per category, the totals, the
// result and the margin, and the balance of each account.
Reply dreListar(CommandContext &ctx)
{
    QString error;
    const auto range = books::rangeOf(ctx.data, ctx.services.settings.today(), QStringLiteral("dtaini"),
                                      QStringLiteral("dtafim"), error);
    if (!range)
        return refusedOr(error);
    const auto c = books::categories(ctx, *range);
    // Passes 0 for every account and no total pointer, since only the per-account list is
    // returned.
    const auto contas = books::balances(ctx, 0);
    if (!c || !contas)
        return Envelope::failure(Database::internalError());
    // Both results are in cents, computed as revenue minus expense. The margin is then derived
    // from the realised revenue and the realised result.
    const qint64 resultReal = c->revenueRealTotal - c->expenseRealTotal;
    const qint64 resultForecast = c->revenueForecastTotal - c->expenseForecastTotal;
    return Envelope::success(QJsonObject{
        {QStringLiteral("receitas_real"), categoryRows(c->revenueReal, true)},
        {QStringLiteral("receitas_prev"), categoryRows(c->revenueForecast, false)},
        {QStringLiteral("despesas_real"), categoryRows(c->expenseReal, true)},
        {QStringLiteral("despesas_prev"), categoryRows(c->expenseForecast, false)},
        {QStringLiteral("total_rec_real"), money(c->revenueRealTotal)},
        {QStringLiteral("total_rec_prev"), money(c->revenueForecastTotal)},
        {QStringLiteral("total_dep_real"), money(c->expenseRealTotal)},
        {QStringLiteral("total_dep_prev"), money(c->expenseForecastTotal)},
        {QStringLiteral("resultado_real"), money(resultReal)},
        {QStringLiteral("resultado_prev"), money(resultForecast)},
        {QStringLiteral("margem_real"), books::margin(c->revenueRealTotal, resultReal)},
        {QStringLiteral("por_conta"), *contas},
    });
}

// Maps each command name to its handler, and every entry is Access::Company. The eight
// financeiro.* commands share one final string, while fluxocaixa.listar and dre.listar each carry
// their own.
const CommandTable kTable{
    {"financeiro.contas_receber", Access::Company, &contasReceber, "financeiro.dashboard"},
    {"financeiro.contas_pagar", Access::Company, &contasPagar, "financeiro.dashboard"},
    {"financeiro.fluxo_caixa", Access::Company, &fluxoCaixa, "financeiro.dashboard"},
    {"financeiro.inadimplencia", Access::Company, &inadimplencia, "financeiro.dashboard"},
    {"financeiro.receitas_por_categoria", Access::Company, &receitasPorCategoria, "financeiro.dashboard"},
    {"financeiro.despesas_por_categoria", Access::Company, &despesasPorCategoria, "financeiro.dashboard"},
    {"financeiro.titulos_vencidos", Access::Company, &titulosVencidos, "financeiro.dashboard"},
    {"financeiro.projecao_pagamentos", Access::Company, &projecaoPagamentos, "financeiro.dashboard"},
    {"fluxocaixa.listar", Access::Company, &fluxocaixaListar, "financeiro.fluxo"},
    {"dre.listar", Access::Company, &dreListar, "financeiro.dre"},
};

} // namespace

} // namespace orvala::server
