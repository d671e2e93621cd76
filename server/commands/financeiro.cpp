// financeiro: the balances of the Finance dashboard and the launcher, from
// the company's open titles (what is still to be received or paid of each).

#include "server/commandtable.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QDate>

#include <cmath>

namespace orvala::server {

namespace {

// saldo_atual: open amounts to receive and to pay, their overdue parts and
// what falls due in the next thirty days; saldo_previsto = receber − pagar.
Reply saldoAtual(CommandContext &ctx)
{
    const QDate today = ctx.services.settings.today();
    const QString from = today.toString(Qt::ISODate);
    const QString to = today.addDays(30).toString(Qt::ISODate);
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'R' THEN valor - valor_pago END), 0), 2) AS total_receber, "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'P' THEN valor - valor_pago END), 0), 2) AS total_pagar, "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'R' AND dtavnc < ? THEN valor - valor_pago END), 0), 2) "
                       "AS receber_vencido, "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'P' AND dtavnc < ? THEN valor - valor_pago END), 0), 2) "
                       "AS pagar_vencido, "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'R' AND dtavnc >= ? AND dtavnc <= ? THEN valor - "
                       "valor_pago END), 0), 2) "
                       "AS receber_30_dias, "
                       "ROUND(COALESCE(SUM(CASE WHEN tipo = 'P' AND dtavnc >= ? AND dtavnc <= ? THEN valor - "
                       "valor_pago END), 0), 2) "
                       "AS pagar_30_dias, "
                       "SUM(tipo = 'R') AS titulos_receber, SUM(tipo = 'P') AS titulos_pagar "
                       "FROM titulo WHERE empresa_cod = ? AND status = 'A'"),
        {from, from, from, to, from, to, ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    QJsonObject saldos = Database::row(*q);
    for (const char *key : {"titulos_receber", "titulos_pagar"}) {
        if (saldos.value(QLatin1String(key)).isNull())
            saldos.insert(QLatin1String(key), 0);
    }
    const double previsto = saldos.value(QStringLiteral("total_receber")).toDouble()
                            - saldos.value(QStringLiteral("total_pagar")).toDouble();
    saldos.insert(QStringLiteral("saldo_previsto"), std::round(previsto * 100) / 100);
    return Envelope::success(QJsonObject{{QStringLiteral("saldos"), saldos}});
}

const CommandTable kTable{
    {"financeiro.saldo_atual", Access::Company, &saldoAtual, "financeiro.dashboard"},
};

} // namespace

} // namespace orvala::server
