// dashboard: the sales figures of the Sales dashboard and the launcher,
// computed from the company's orders. Sales are the finished orders (stavnd
// F) placed in the period; open orders are those with stavnd A.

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
    const double ticket = pedidos ? std::round(total / pedidos * 100) / 100 : 0.0;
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
    return Envelope::success(QJsonObject{{QStringLiteral("ano"), period->from.left(4).toInt()},
                                         {QStringLiteral("dados"), Database::rows(*q)}});
}

// pedidos_abertos: the open orders placed in the period, oldest first, at
// most `limit` (1–500, 20), and the totals over all of them.
Reply pedidosAbertos(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 limit = p.integer(QStringLiteral("limit"), 20, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    const QDate today = QDate::currentDate();
    QString error;
    const std::optional<Period> period = Period::fromRequest(ctx.data, today, error);
    if (!period)
        return Envelope::failure(error);
    const QString todayText = today.toString(Qt::ISODate);
    const QVariantList filter = QVariantList{ctx.empresaCod()} + period->values();
    const QString where = QStringLiteral(" FROM venda v WHERE v.empresa_cod = ? AND v.stavnd = 'A' "
                                         "AND v.data_pedido >= ? AND v.data_pedido < ?");
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT COUNT(*) AS total_pedidos, ROUND(COALESCE(SUM(v.vlrtotliq), 0), 2) AS valor_total, "
                       "ROUND(COALESCE(AVG(v.vlrtotliq), 0), 2) AS valor_medio, "
                       "COALESCE(MAX(CAST(julianday(?) - julianday(substr(v.data_pedido, 1, 10)) AS INTEGER)), 0) "
                       "AS max_dias_aberto")
            + where,
        QVariantList{todayText} + filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const QJsonObject totais = Database::row(*q);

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

const CommandTable kTable{
    {"dashboard.kpis", Access::Company, &kpis, "comercial.dashboard"},
    {"dashboard.vendas_mensais", Access::Company, &vendasMensais, "comercial.dashboard"},
    {"dashboard.pedidos_abertos", Access::Company, &pedidosAbertos, "comercial.dashboard"},
};

} // namespace

} // namespace orvala::server
