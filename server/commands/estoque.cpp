// estoque: the stock figures of the Inventory dashboard and the launcher,
// from the company's active products and their movements.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

#include <array>
#include <cmath>

namespace orvala::server {

namespace {

// dashboard_kpis: products, stock and its value at cost and at sale price;
// a product is critical when it holds some stock but less than its minimum.
Reply dashboardKpis(CommandContext &ctx)
{
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral(
            "SELECT COUNT(*) AS total_produtos, COALESCE(SUM(estoque > 0), 0) AS produtos_com_estoque, "
            "ROUND(COALESCE(SUM(CASE WHEN estoque > 0 THEN estoque * custo END), 0), 2) AS valor_custo_total, "
            "ROUND(COALESCE(SUM(CASE WHEN estoque > 0 THEN estoque * preco END), 0), 2) AS valor_venda_total, "
            "COALESCE(SUM(CASE WHEN estoque > 0 THEN estoque END), 0) AS total_itens_estoque, "
            "COALESCE(SUM(estoque = 0), 0) AS produtos_zerados, "
            "COALESCE(SUM(estoque < 0), 0) AS produtos_negativos, "
            "COALESCE(SUM(estoque > 0 AND estoque < estoque_minimo), 0) AS produtos_criticos "
            "FROM produto WHERE empresa_cod = ? AND ativo = 1"),
        {ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    QJsonObject kpis = Database::row(*q);
    const double cost = kpis.value(QStringLiteral("valor_custo_total")).toDouble();
    const double sale = kpis.value(QStringLiteral("valor_venda_total")).toDouble();
    // The margin the stock would give if sold at its prices, over its cost.
    kpis.insert(QStringLiteral("margem_potencial_pct"),
                cost > 0 ? std::round((sale - cost) / cost * 10000) / 100 : 0.0);
    return Envelope::success(QJsonObject{{QStringLiteral("kpis"), kpis}});
}

// dashboard_movimentacao: the last twelve months, oldest first: quantities
// and values at cost of the entries and exits (0 for a quiet month).
Reply dashboardMovimentacao(CommandContext &ctx)
{
    const Period period = Period::lastTwelveMonths(QDate::currentDate());
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT substr(data, 1, 7), "
                       "SUM(CASE WHEN tipo = 'E' THEN qtde ELSE 0 END), "
                       "ROUND(SUM(CASE WHEN tipo = 'E' THEN qtde * custo_unit ELSE 0 END), 2), "
                       "SUM(CASE WHEN tipo = 'S' THEN qtde ELSE 0 END), "
                       "ROUND(SUM(CASE WHEN tipo = 'S' THEN qtde * custo_unit ELSE 0 END), 2) "
                       "FROM estoque_movimento WHERE empresa_cod = ? AND data >= ? AND data < ? GROUP BY 1"),
        QVariantList{ctx.empresaCod()} + period.values());
    if (!q)
        return Envelope::failure(Database::internalError());
    QHash<QString, std::array<double, 4>> byMonth;
    while (q->next())
        byMonth.insert(q->value(0).toString(), {q->value(1).toDouble(), q->value(2).toDouble(), q->value(3).toDouble(),
                                                q->value(4).toDouble()});
    QJsonArray rows;
    const QDate first = QDate::fromString(period.from, Qt::ISODate);
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        const std::array<double, 4> v = byMonth.value(month.toString(QStringLiteral("yyyy-MM")), {0, 0, 0, 0});
        rows.append(QJsonObject{{QStringLiteral("ano"), month.year()},
                                {QStringLiteral("mes"), month.month()},
                                {QStringLiteral("total_entradas_qtde"), v[0]},
                                {QStringLiteral("total_entradas_valor"), v[1]},
                                {QStringLiteral("total_saidas_qtde"), v[2]},
                                {QStringLiteral("total_saidas_valor"), v[3]}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("movimentacao"), rows}});
}

const CommandTable kTable{
    {"estoque.dashboard_kpis", Access::Company, &dashboardKpis, "estoque.dashboard"},
    {"estoque.dashboard_movimentacao", Access::Company, &dashboardMovimentacao, "estoque.dashboard"},
};

} // namespace

} // namespace orvala::server
