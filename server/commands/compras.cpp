// compras: the purchasing figures of the Purchasing dashboard and the
// launcher, computed from the company's purchases (status A open, F
// received, C cancelled; the period is the issue date).

#include "server/commandtable.h"
#include "server/database.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

#include <cmath>

namespace orvala::server {

namespace {

// dashboard_kpis: counts and values of the period (the last twelve months
// when none is given); cancelled purchases count only in total_canceladas.
Reply dashboardKpis(CommandContext &ctx)
{
    QString error;
    const std::optional<Period> period = Period::fromRequest(ctx.data, QDate::currentDate(), error);
    if (!period)
        return Envelope::failure(error);
    const QVariantList values = QVariantList{ctx.empresaCod()} + period->values();
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT SUM(status <> 'C') AS total_compras, "
                       "COUNT(DISTINCT CASE WHEN status <> 'C' THEN fornecedor_cod END) AS qtd_fornecedores, "
                       "ROUND(COALESCE(SUM(CASE WHEN status <> 'C' THEN totvlrnota END), 0), 2) AS valor_total, "
                       "SUM(status = 'A') AS total_abertas, "
                       "ROUND(COALESCE(SUM(CASE WHEN status = 'A' THEN totvlrnota END), 0), 2) AS valor_aberto, "
                       "SUM(status = 'F') AS total_finalizadas, "
                       "ROUND(COALESCE(SUM(CASE WHEN status = 'F' THEN totvlrnota END), 0), 2) AS valor_finalizado, "
                       "SUM(status = 'C') AS total_canceladas "
                       "FROM compra WHERE empresa_cod = ? AND dtaemissao >= ? AND dtaemissao < ?"),
        values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    QJsonObject kpis;
    const QJsonObject row = Database::row(*q);
    for (auto it = row.begin(); it != row.end(); ++it)
        kpis.insert(it.key(), it.value().isNull() ? QJsonValue(0) : it.value()); // SUM over no rows is NULL
    const double count = kpis.value(QStringLiteral("total_compras")).toDouble();
    const double total = kpis.value(QStringLiteral("valor_total")).toDouble();
    kpis.insert(QStringLiteral("ticket_medio"), count > 0 ? std::round(total / count * 100) / 100 : 0.0);

    q = db.cached(
        QStringLiteral("SELECT COUNT(DISTINCT i.produto_cod) FROM compra c JOIN compra_item i ON i.compra_id = c.id "
                       "WHERE c.empresa_cod = ? AND c.dtaemissao >= ? AND c.dtaemissao < ? AND c.status <> 'C'"),
        values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    kpis.insert(QStringLiteral("qtd_produtos"), q->value(0).toLongLong());
    return Envelope::success(QJsonObject{{QStringLiteral("kpis"), kpis}});
}

// dashboard_mensal: the last twelve months, oldest first, each with ano,
// mes, valor_total and quantidade of the purchases not cancelled (0 for a
// month without any).
Reply dashboardMensal(CommandContext &ctx)
{
    const QDate today = QDate::currentDate();
    const Period period = Period::lastTwelveMonths(today);
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT substr(dtaemissao, 1, 7), ROUND(SUM(totvlrnota), 2), COUNT(*) FROM compra "
                       "WHERE empresa_cod = ? AND status <> 'C' AND dtaemissao >= ? AND dtaemissao < ? GROUP BY 1"),
        QVariantList{ctx.empresaCod()} + period.values());
    if (!q)
        return Envelope::failure(Database::internalError());
    QHash<QString, std::pair<double, qint64>> byMonth;
    while (q->next())
        byMonth.insert(q->value(0).toString(), {q->value(1).toDouble(), q->value(2).toLongLong()});
    QJsonArray mensal;
    const QDate first = QDate::fromString(period.from, Qt::ISODate);
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        const auto found = byMonth.value(month.toString(QStringLiteral("yyyy-MM")), {0.0, 0});
        mensal.append(QJsonObject{{QStringLiteral("ano"), month.year()},
                                  {QStringLiteral("mes"), month.month()},
                                  {QStringLiteral("valor_total"), found.first},
                                  {QStringLiteral("quantidade"), found.second}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("mensal"), mensal}});
}

const CommandTable kTable{
    {"compras.dashboard_kpis", Access::Company, &dashboardKpis, "compras.dashboard"},
    {"compras.dashboard_mensal", Access::Company, &dashboardMensal, "compras.dashboard"},
};

} // namespace

} // namespace orvala::server
