// dashboard: the sales figures of the Sales dashboard, the sales reports and
// the launcher, computed from the company's orders. Sales are the finished
// orders (stavnd F) placed in the period; open orders are those with stavnd
// A. Rankings are by value, highest first, ties by name.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

#include <cmath>

namespace orvala::server {

namespace {

// kpis: total_vendas, total_pedidos, ticket_medio of the period.
Reply kpis(CommandContext &ctx)
{
    // Only finished orders (stavnd F) in the period count. Both figures come from one row, and
    // COALESCE gives 0 when there are none.
    QString error;
    const std::optional<Period> period = Period::fromRequest(ctx.data, QDate::currentDate(), error);
    if (!period)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*), ROUND(COALESCE(SUM(vlrtotliq), 0), 2) FROM venda "
                       "WHERE empresa_cod = ? AND stavnd = 'F' AND data_pedido >= ? AND data_pedido < ?"),
        QVariantList{ctx.empresaCod()} + period->values());
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 pedidos = q->value(0).toLongLong();
    const double total = q->value(1).toDouble();
    // The average ticket is the total over the order count, rounded to cents, and 0 when there are
    // no orders so nothing is divided by zero. For example, 1000.00 over 3 orders gives 333.33.
    const double ticket = pedidos ? std::round(total / pedidos * 100) / 100 : 0.0;
    // The period bounds are echoed so the client can show the window used. `until` is exclusive,
    // matching the < in the query.
    return Envelope::success(QJsonObject{
        {QStringLiteral("kpis"), QJsonObject{{QStringLiteral("total_vendas"), total},
                                             {QStringLiteral("total_pedidos"), pedidos},
                                             {QStringLiteral("ticket_medio"), ticket}}},
        {QStringLiteral("periodo"),
         QJsonObject{{QStringLiteral("inicio"), period->from}, {QStringLiteral("fim_exclusivo"), period->until}}},
    });
}

// vendas_mensais: `ano` (the current year when absent); one entry for each
// month with sales: mes, total, quantidade.
Reply vendasMensais(CommandContext &ctx)
{
    const QDate today = QDate::currentDate();
    // Works on a copy of the request: it adds the current year when `ano` is absent and removes
    // any `mes`, so the period is built from the year alone.
    QJsonObject request = ctx.data;
    if (!request.contains(QStringLiteral("ano")))
        request.insert(QStringLiteral("ano"), today.year());
    request.remove(QStringLiteral("mes"));
    QString error;
    const std::optional<Period> period = Period::fromRequest(request, today, error);
    if (!period)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT CAST(substr(data_pedido, 6, 2) AS INTEGER) AS mes, ROUND(SUM(vlrtotliq), 2) AS total, "
                       "COUNT(*) AS quantidade FROM venda WHERE empresa_cod = ? AND stavnd = 'F' "
                       "AND data_pedido >= ? AND data_pedido < ? GROUP BY mes ORDER BY mes"),
        QVariantList{ctx.empresaCod()} + period->values());
    if (!q)
        return Envelope::failure(Database::internalError());
    // The year answered is the first four characters of the period start, so it reflects the
    // period actually used.
    return Envelope::success(QJsonObject{{QStringLiteral("ano"), period->from.left(4).toInt()},
                                         {QStringLiteral("dados"), Database::rows(*q)}});
}

// pedidos_abertos: the open orders placed in the period, oldest first, at
// most `limit` (1–500, 20), and the totals over all of them.
Reply pedidosAbertos(CommandContext &ctx)
{
    Params p(ctx.data);
    // The limit is checked before the period, so a bad limit is the error reported when both are
    // wrong.
    const qint64 limit = p.integer(QStringLiteral("limit"), 20, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    const QDate today = QDate::currentDate();
    QString error;
    const std::optional<Period> period = Period::fromRequest(ctx.data, today, error);
    if (!period)
        return Envelope::failure(error);
    const QString todayText = today.toString(Qt::ISODate);
    // `filter` holds the company and the two period bounds. Both queries bind today's date ahead
    // of it because julianday(?) is their first placeholder.
    const QVariantList filter = QVariantList{ctx.empresaCod()} + period->values();
    const QString where = QStringLiteral(" FROM venda v WHERE v.empresa_cod = ? AND v.stavnd = 'A' "
                                         "AND v.data_pedido >= ? AND v.data_pedido < ?");
    Database &db = ctx.services.db;
    // The totals cover every open order in the period, not just the listed ones. max_dias_aberto
    // is the age of the oldest, so an order placed 12 days ago gives 12. COALESCE keeps every
    // total at 0 when there are none.
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT COUNT(*) AS total_pedidos, ROUND(COALESCE(SUM(v.vlrtotliq), 0), 2) AS valor_total, "
                       "ROUND(COALESCE(AVG(v.vlrtotliq), 0), 2) AS valor_medio, "
                       "COALESCE(MAX(CAST(julianday(?) - julianday(substr(v.data_pedido, 1, 10)) AS INTEGER)), 0) "
                       "AS max_dias_aberto")
            + where,
        QVariantList{todayText} + filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // Captured now because `q` is pointed at the list query next.
    const QJsonObject totais = Database::row(*q);

    // The LEFT JOINs make a missing client or seller show as an empty string. Orders are listed
    // oldest first, with the order code breaking ties.
    q = db.cached(
        QStringLiteral("SELECT v.cod AS numero_pedido, substr(v.data_pedido, 1, 10) AS data, "
                       "COALESCE(c.nome, '') AS cliente, COALESCE(vd.nome, '') AS vendedor, v.qtditns AS itens, "
                       "v.vlrtotliq AS valor, "
                       "CAST(julianday(?) - julianday(substr(v.data_pedido, 1, 10)) AS INTEGER) AS dias_aberto "
                       "FROM venda v LEFT JOIN cliente c ON c.cod = v.cliente_cod "
                       "LEFT JOIN vendedor vd ON vd.cod = v.vendedor_cod "
                       "WHERE v.empresa_cod = ? AND v.stavnd = 'A' AND v.data_pedido >= ? AND v.data_pedido < ? "
                       "ORDER BY v.data_pedido, v.cod LIMIT ?"),
        QVariantList{todayText} + filter + QVariantList{limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("pedidos"), Database::rows(*q)}, {QStringLiteral("totais"), totais}});
}

// The period and `limit` of a ranking; the refusal text when either is bad.
struct Ranking
{
    QVariantList filter; // empresa, from, until
    qint64 limit = 0;
    // Empty when both the limit and the period were read; callers test it instead of a separate
    // flag.
    QString error;
};

// Reads the limit first and returns at once if it is bad. Otherwise it reads the period, whose
// failure text goes straight into r.error and leaves `filter` empty.
Ranking ranking(CommandContext &ctx, qint64 defaultLimit)
{
    Ranking r;
    Params p(ctx.data);
    r.limit = p.integer(QStringLiteral("limit"), defaultLimit, 1, 500);
    if (!p.ok()) {
        r.error = p.error();
        return r;
    }
    const std::optional<Period> period = Period::fromRequest(ctx.data, QDate::currentDate(), r.error);
    if (period)
        r.filter = QVariantList{ctx.empresaCod()} + period->values();
    return r;
}

// Runs `sql` (its first three values the company and period, then `limit`
// when `limited`) and answers its rows as `data.{field}`.
Reply listOf(CommandContext &ctx, const QString &field, const QString &sql, const QVariantList &values)
{
    // `values` must match the placeholders of `sql` in order. Callers whose query has no LIMIT
    // pass only the filter.
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{field, Database::rows(*q)}});
}

// Shared FROM and WHERE for finished sales in the period. Callers put a SELECT in front and
// grouping after it, then bind the company and the two period bounds.
const QString kSales = QStringLiteral(" FROM venda v WHERE v.empresa_cod = ? AND v.stavnd = 'F' "
                                      "AND v.data_pedido >= ? AND v.data_pedido < ?");

// vendas_produto: produto, total_vendido (and quantidade) of the `limit`
// best-selling products.
Reply vendasProduto(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // Item values are summed per product. Ties fall back to the name under the ptbr collation and
    // then to the code, so the order is fully determined.
    return listOf(ctx, QStringLiteral("produtos"),
                  QStringLiteral("SELECT p.cod AS produto_cod, p.nome AS produto, "
                                 "ROUND(SUM(i.vlrtot), 2) AS total_vendido, SUM(i.qtde) AS quantidade "
                                 "FROM venda v JOIN venda_item i ON i.codvnd = v.cod "
                                 "JOIN produto p ON p.cod = i.produto_cod "
                                 "WHERE v.empresa_cod = ? AND v.stavnd = 'F' AND v.data_pedido >= ? "
                                 "AND v.data_pedido < ? GROUP BY p.cod "
                                 "ORDER BY total_vendido DESC, p.nome COLLATE ptbr, p.cod LIMIT ?"),
                  r.filter + QVariantList{r.limit});
}

// The sales of each seller; orders without one count as seller "".
const QString kBySeller = QStringLiteral(
    "SELECT COALESCE(vd.nome, '') AS vendedor, COUNT(*) AS total_pedidos, ROUND(SUM(v.vlrtotliq), 2) AS total "
    "FROM venda v LEFT JOIN vendedor vd ON vd.cod = v.vendedor_cod "
    "WHERE v.empresa_cod = ? AND v.stavnd = 'F' AND v.data_pedido >= ? AND v.data_pedido < ? "
    "GROUP BY v.vendedor_cod ORDER BY total DESC, vendedor COLLATE ptbr LIMIT ?");

// metas_vendedores: vendedor, total.
Reply metasVendedores(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // Answers the seller ranking as it stands, capped at `limit`.
    return listOf(ctx, QStringLiteral("vendedores"), kBySeller, r.filter + QVariantList{r.limit});
}

// performance_vendedores: vendedor, total_pedidos, valor_total,
// ticket_medio.
Reply performanceVendedores(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // Wraps the seller ranking as a subquery, so its ordering and limit apply before the ticket is
    // computed. The ticket is the total over the order count; 1000.00 over 3 orders gives 333.33.
    // Each group has at least one order, so the division always has a divisor.
    return listOf(ctx, QStringLiteral("vendedores"),
                  QStringLiteral("SELECT vendedor, total_pedidos, total AS valor_total, "
                                 "ROUND(total / total_pedidos, 2) AS ticket_medio FROM (")
                      + kBySeller + QStringLiteral(")"),
                  r.filter + QVariantList{r.limit});
}

// top_clientes: cliente, total (and total_pedidos).
Reply topClientes(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 5);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // The inner JOIN on cliente leaves out orders whose client is not found, unlike the seller
    // ranking, which keeps them under "".
    return listOf(ctx, QStringLiteral("clientes"),
                  QStringLiteral("SELECT c.cod AS cliente_cod, c.nome AS cliente, COUNT(*) AS total_pedidos, "
                                 "ROUND(SUM(v.vlrtotliq), 2) AS total FROM venda v "
                                 "JOIN cliente c ON c.cod = v.cliente_cod "
                                 "WHERE v.empresa_cod = ? AND v.stavnd = 'F' AND v.data_pedido >= ? "
                                 "AND v.data_pedido < ? GROUP BY c.cod "
                                 "ORDER BY total DESC, c.nome COLLATE ptbr, c.cod LIMIT ?"),
                  r.filter + QVariantList{r.limit});
}

// status: stavnd V (finished), O (quotation), D (returned), C (cancelled),
// with qtd and total of the orders placed in the period.
Reply status(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // Finished orders are relabelled V while other codes keep their letter. Statuses outside the
    // four listed are ignored, and no limit is bound.
    return listOf(ctx, QStringLiteral("status"),
                  QStringLiteral("SELECT CASE v.stavnd WHEN 'F' THEN 'V' ELSE v.stavnd END AS stavnd, "
                                 "COUNT(*) AS qtd, ROUND(SUM(v.vlrtotliq), 2) AS total "
                                 "FROM venda v WHERE v.empresa_cod = ? AND v.data_pedido >= ? AND v.data_pedido < ? "
                                 "AND v.stavnd IN ('F', 'O', 'D', 'C') GROUP BY v.stavnd "
                                 "ORDER BY qtd DESC, stavnd"),
                  r.filter);
}

// vendas_canal: canal, total (and quantidade).
Reply vendasCanal(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // One row per distinct canal, highest total first. Orders with a null channel form a group of
    // their own.
    return listOf(ctx, QStringLiteral("canais"),
                  QStringLiteral("SELECT v.canal AS canal, COUNT(*) AS quantidade, ROUND(SUM(v.vlrtotliq), 2) AS total")
                      + kSales + QStringLiteral(" GROUP BY v.canal ORDER BY total DESC, canal COLLATE ptbr"),
                  r.filter);
}

// vendas_hora_dia: hora (0–23, from the order's time), quantidade, total.
Reply vendasHoraDia(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // The hour comes from characters 12–13 of data_pedido, so a time of 14:30 gives hora 14.
    // Values shorter than 13 characters (a date only) are skipped, and HAVING drops any result
    // outside 0–23.
    return listOf(
        ctx, QStringLiteral("horas"),
        QStringLiteral("SELECT CAST(substr(v.data_pedido, 12, 2) AS INTEGER) AS hora, COUNT(*) AS quantidade, "
                       "ROUND(SUM(v.vlrtotliq), 2) AS total")
            + kSales
            + QStringLiteral(" AND length(v.data_pedido) >= 13 GROUP BY hora HAVING hora BETWEEN 0 AND 23 "
                             "ORDER BY hora"),
        r.filter);
}

// vendas_forma_pagamento: forma_pagamento (the form's name, "" when the
// code is not in the company's table), sigla, total, quantidade.
Reply vendasFormaPagamento(CommandContext &ctx)
{
    const Ranking r = ranking(ctx, 10);
    if (!r.error.isEmpty())
        return Envelope::failure(r.error);
    // The form's name comes from a correlated lookup in the company's forma_pagamento by
    // abbreviation; when several rows share it, the lowest id wins.
    return listOf(
        ctx, QStringLiteral("formas_pagamento"),
        QStringLiteral("SELECT COALESCE((SELECT f.nome FROM forma_pagamento f WHERE f.empresa_cod = "
                       "v.empresa_cod AND f.abv = v.formapgto ORDER BY f.id LIMIT 1), '') AS forma_pagamento, "
                       "v.formapgto AS sigla, COUNT(*) AS quantidade, ROUND(SUM(v.vlrtotliq), 2) AS total")
            + kSales + QStringLiteral(" GROUP BY v.formapgto ORDER BY total DESC, sigla"),
        r.filter);
}

// Registers the eleven sales commands. All share Access::Company and the same trailing
// "comercial.dashboard" value.
const CommandTable kTable{
    {"dashboard.kpis", Access::Company, &kpis, "comercial.dashboard"},
    {"dashboard.vendas_mensais", Access::Company, &vendasMensais, "comercial.dashboard"},
    {"dashboard.pedidos_abertos", Access::Company, &pedidosAbertos, "comercial.dashboard"},
    {"dashboard.vendas_produto", Access::Company, &vendasProduto, "comercial.dashboard"},
    {"dashboard.metas_vendedores", Access::Company, &metasVendedores, "comercial.dashboard"},
    {"dashboard.top_clientes", Access::Company, &topClientes, "comercial.dashboard"},
    {"dashboard.status", Access::Company, &status, "comercial.dashboard"},
    {"dashboard.vendas_canal", Access::Company, &vendasCanal, "comercial.dashboard"},
    {"dashboard.vendas_hora_dia", Access::Company, &vendasHoraDia, "comercial.dashboard"},
    {"dashboard.vendas_forma_pagamento", Access::Company, &vendasFormaPagamento, "comercial.dashboard"},
    {"dashboard.performance_vendedores", Access::Company, &performanceVendedores, "comercial.dashboard"},
};

} // namespace

} // namespace orvala::server
