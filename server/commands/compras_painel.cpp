// compras (dashboard): the panels of the Purchasing dashboard besides its
// key figures and monthly series: purchases by status, top suppliers and
// products, suppliers' lead times, open quotations, the open purchases and
// the purchases with or without a payable. The period is the issue date
// (the last twelve months when none is given).

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

namespace orvala::server {

namespace {

// Whether purchase `c` has a payable in the titles.
QString hasPayable()
{
    // Correlated subquery that refers to alias `c`, so it only works inside a query whose compra
    // table is aliased c. As a SQL condition it yields 1 or 0 per purchase, which pagamentos sums
    // to count purchases with, and when negated without, a payable of type P whose origin is that
    // purchase.
    return QStringLiteral("EXISTS (SELECT 1 FROM titulo t WHERE t.empresa_cod = c.empresa_cod AND t.tipo = 'P' "
                          "AND t.origem = 'COMPRA' AND t.origem_cod = c.id)");
}

// The period and `limit` of a request; else the answer to give.
struct Request
{
    // Issue-date window. Its values() fill the two placeholders after the company code, which the
    // queries below use as start inclusive (>=) and end exclusive (<).
    Period period;
    // Row cap for the ranking panels. readRequest passes the bounds 1 and 500 to Params.
    qint64 limit = 0;
};

// Reads the period first, then `limit`. On the first failure it stores a failure envelope in
// `refusal` and returns nullopt, so callers may dereference `refusal` only when the result is
// empty. Today's date anchors the default period, so the same request can cover a different window
// on another day.
std::optional<Request> readRequest(CommandContext &ctx, qint64 defaultLimit, std::optional<Envelope> &refusal)
{
    QString error;
    const std::optional<Period> period = Period::fromRequest(ctx.data, QDate::currentDate(), error);
    if (!period) {
        refusal = Envelope::failure(error);
        return std::nullopt;
    }
    Params p(ctx.data);
    // `defaultLimit` differs per panel (10 or 15). Any problem Params finds with the value or its
    // bounds is reported through p.ok() just below.
    const qint64 limit = p.integer(QStringLiteral("limit"), defaultLimit, 1, 500);
    if (!p.ok()) {
        refusal = Envelope::failure(p.error());
        return std::nullopt;
    }
    return Request{*period, limit};
}

// Shared tail of the panels that list rows. It runs the cached statement with `values` bound in
// placeholder order and returns every result row under `key`. A null query from the cache becomes
// the generic internal error rather than a database message.
Reply rowsOf(CommandContext &ctx, const QString &sql, const QVariantList &values, const char *key)
{
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QLatin1String(key), Database::rows(*q)}});
}

// por_status: value and count of the period's purchases by status.
Reply porStatus(CommandContext &ctx)
{
    std::optional<Envelope> refusal;
    const auto r = readRequest(ctx, 10, refusal);
    if (!r)
        return *refusal;
    // Any status other than A or F is labelled Cancelado. Grouping is by the raw status column, so
    // two unexpected codes would give two Cancelado rows. Only the company and the two period
    // bounds are bound; there is no LIMIT.
    return rowsOf(
        ctx,
        QStringLiteral("SELECT CASE status WHEN 'A' THEN 'Aberto' WHEN 'F' THEN 'Finalizado' ELSE 'Cancelado' "
                       "END AS status_descricao, ROUND(SUM(totvlrnota), 2) AS valor_total, COUNT(*) AS "
                       "quantidade FROM compra c WHERE empresa_cod = ? AND dtaemissao >= ? AND dtaemissao < ? "
                       "GROUP BY status ORDER BY valor_total DESC"),
        QVariantList{ctx.empresaCod()} + r->period.values(), "status");
}

// top_fornecedores: the `limit` suppliers with the highest value bought.
Reply topFornecedores(CommandContext &ctx)
{
    std::optional<Envelope> refusal;
    const auto r = readRequest(ctx, 10, refusal);
    if (!r)
        return *refusal;
    // Cancelled purchases (status C) are excluded. Ties in value fall back to the supplier name,
    // so equal totals keep a stable order. The values bind in placeholder order: company, period
    // start, period end, limit.
    return rowsOf(
        ctx,
        QStringLiteral("SELECT f.nome AS nome_fornecedor, ROUND(SUM(c.totvlrnota), 2) AS valor_total, "
                       "COUNT(*) AS qtd_compras FROM compra c JOIN fornecedor f ON f.cod = c.fornecedor_cod "
                       "WHERE c.empresa_cod = ? AND c.status <> 'C' AND c.dtaemissao >= ? AND c.dtaemissao < ? "
                       "GROUP BY f.cod ORDER BY valor_total DESC, f.nome LIMIT ?"),
        QVariantList{ctx.empresaCod()} + r->period.values() + QVariantList{r->limit}, "fornecedores");
}

// top_produtos: the `limit` products with the highest value bought.
Reply topProdutos(CommandContext &ctx)
{
    std::optional<Envelope> refusal;
    const auto r = readRequest(ctx, 15, refusal);
    if (!r)
        return *refusal;
    // Sums the item values (vlrtot) rather than the purchase total, so each product counts only
    // its own lines, and quantity keeps three decimals. Cancelled purchases are excluded and the
    // default cap is 15.
    return rowsOf(
        ctx,
        QStringLiteral("SELECT p.nome AS nome_produto, ROUND(SUM(i.vlrtot), 2) AS valor_total, "
                       "ROUND(SUM(i.qtde), 3) AS quantidade FROM compra c JOIN compra_item i ON i.compra_id = "
                       "c.id JOIN produto p ON p.cod = i.produto_cod WHERE c.empresa_cod = ? AND c.status <> "
                       "'C' AND c.dtaemissao >= ? AND c.dtaemissao < ? GROUP BY p.cod ORDER BY valor_total "
                       "DESC, p.nome LIMIT ?"),
        QVariantList{ctx.empresaCod()} + r->period.values() + QVariantList{r->limit}, "produtos");
}

// prazo_entrega: days from issue to entry of the finished purchases, per
// supplier (those with most purchases first).
Reply prazoEntrega(CommandContext &ctx)
{
    std::optional<Envelope> refusal;
    const auto r = readRequest(ctx, 10, refusal);
    if (!r)
        return *refusal;
    // The inner query turns each finished purchase into a day count. It takes the first ten
    // characters of both timestamps and subtracts their Julian days; issued on day 1 and entered
    // on day 6 of a month gives 5. Purchases without an entry date are left out. The minimum and
    // maximum are cast to integers and the average keeps one decimal.
    return rowsOf(
        ctx,
        QStringLiteral("SELECT f.nome AS nome_fornecedor, COUNT(*) AS qtd_compras, CAST(MIN(d.dias) AS INTEGER) AS "
                       "prazo_min_dias, ROUND(AVG(d.dias), 1) AS prazo_medio_dias, CAST(MAX(d.dias) AS INTEGER) AS "
                       "prazo_max_dias FROM (SELECT c.fornecedor_cod, julianday(substr(c.dtaentrada, 1, 10)) - "
                       "julianday(substr(c.dtaemissao, 1, 10)) AS dias FROM compra c WHERE c.empresa_cod = ? AND "
                       "c.status = 'F' AND c.dtaentrada IS NOT NULL AND c.dtaemissao >= ? AND c.dtaemissao < ?) d "
                       "JOIN fornecedor f ON f.cod = d.fornecedor_cod GROUP BY f.cod ORDER BY qtd_compras DESC, f.nome "
                       "LIMIT ?"),
        QVariantList{ctx.empresaCod()} + r->period.values() + QVariantList{r->limit}, "lead_time");
}

// cotacoes: the open quotations.
Reply cotacoes(CommandContext &ctx)
{
    // Counts every open quotation of the company with no period filter, so period parameters have
    // no effect here. COUNT always yields one row, so a failed next() is treated as a database
    // error.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*) FROM cotacao WHERE empresa_cod = ? AND status = 'A'"), {ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{
        {QStringLiteral("resumo"), QJsonObject{{QStringLiteral("cotacoes_abertas"), q->value(0).toLongLong()}}}});
}

// pedidos_abertos: the `limit` oldest open purchases with their days open,
// and the totals of every open purchase.
Reply pedidosAbertos(CommandContext &ctx)
{
    // No period is read here: every open purchase counts, whatever its issue date. The default
    // limit is 30.
    Params p(ctx.data);
    const qint64 limit = p.integer(QStringLiteral("limit"), 30, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    // Today's ISO date is bound into julianday(?) so the days open are measured against the
    // server's current date; a purchase issued ten days ago gives dias_aberto 10.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    Database &db = ctx.services.db;
    // Oldest first by issue date, with id breaking ties, so the list starts with the
    // longest-waiting purchases.
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT c.id, c.ndoc, f.nome AS nome_fornecedor, c.dtaemissao, c.qtd_itens, c.totvlrnota, "
                       "CAST(julianday(?) - julianday(substr(c.dtaemissao, 1, 10)) AS INTEGER) AS dias_aberto "
                       "FROM compra c JOIN fornecedor f ON f.cod = c.fornecedor_cod WHERE c.empresa_cod = ? AND "
                       "c.status = 'A' ORDER BY c.dtaemissao, c.id LIMIT ?"),
        {today, ctx.empresaCod(), limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The rows are read out now because `q` is pointed at the totals query next.
    const QJsonArray pedidos = Database::rows(*q);
    // The totals cover all open purchases, not just the `limit` listed. COALESCE turns an empty
    // set into a sum of 0 and 0 days instead of null.
    q = db.cached(
        QStringLiteral("SELECT COUNT(*), ROUND(COALESCE(SUM(totvlrnota), 0), 2), "
                       "COALESCE(MAX(CAST(julianday(?) - julianday(substr(dtaemissao, 1, 10)) AS INTEGER)), 0) "
                       "FROM compra WHERE empresa_cod = ? AND status = 'A'"),
        {today, ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{
        {QStringLiteral("pedidos"), pedidos},
        {QStringLiteral("totais"), QJsonObject{{QStringLiteral("total_pedidos"), q->value(0).toLongLong()},
                                               {QStringLiteral("valor_total"), q->value(1).toDouble()},
                                               {QStringLiteral("max_dias_aberto"), q->value(2).toLongLong()}}}});
}

// pagamentos: the period's purchases (not cancelled) with and without a
// payable.
Reply pagamentos(CommandContext &ctx)
{
    std::optional<Envelope> refusal;
    const auto r = readRequest(ctx, 10, refusal);
    if (!r)
        return *refusal;
    // The same subquery is spliced in twice, the second time negated, and the 0/1 results are
    // summed. For example, 7 purchases of which 5 have a payable give 5 and 2. Cancelled purchases
    // are excluded, and COALESCE makes both counts 0 for a period with no purchases.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COALESCE(SUM(") + hasPayable() + QStringLiteral("), 0), COALESCE(SUM(NOT ")
            + hasPayable()
            + QStringLiteral("), 0) FROM compra c WHERE c.empresa_cod = ? AND c.status <> 'C' AND c.dtaemissao >= ? "
                             "AND c.dtaemissao < ?"),
        QVariantList{ctx.empresaCod()} + r->period.values());
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("pagamentos"),
                     QJsonObject{{QStringLiteral("total_com_financeiro"), q->value(0).toLongLong()},
                                 {QStringLiteral("total_sem_financeiro"), q->value(1).toLongLong()}}}});
}

// Registers the seven panels. All share Access::Company and the same trailing "compras.dashboard"
// value.
const CommandTable kTable{
    {"compras.dashboard_por_status", Access::Company, &porStatus, "compras.dashboard"},
    {"compras.dashboard_top_fornecedores", Access::Company, &topFornecedores, "compras.dashboard"},
    {"compras.dashboard_top_produtos", Access::Company, &topProdutos, "compras.dashboard"},
    {"compras.dashboard_prazo_entrega", Access::Company, &prazoEntrega, "compras.dashboard"},
    {"compras.dashboard_cotacoes", Access::Company, &cotacoes, "compras.dashboard"},
    {"compras.dashboard_pedidos_abertos", Access::Company, &pedidosAbertos, "compras.dashboard"},
    {"compras.dashboard_pagamentos", Access::Company, &pagamentos, "compras.dashboard"},
};

} // namespace

} // namespace orvala::server
