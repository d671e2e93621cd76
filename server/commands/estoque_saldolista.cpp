// estoque.saldolista: the balances of a list of products at once, for the
// stock position report. `produtos` is an array of product keys (whole
// numbers, at most 1000); `saldos` holds `codprd` and `saldo_total` for
// those of them that belong to the session's company, in key order. A key
// of another company or of no product is left out.

#include "server/commandtable.h"
#include "server/database.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace orvala::server {

namespace {

constexpr qsizetype kMaxProducts = 1000;

Reply saldolista(CommandContext &ctx)
{
    const QJsonValue asked = ctx.data.value(QStringLiteral("produtos"));
    if (!asked.isArray())
        return Envelope::failure(QStringLiteral("Parâmetro produtos deve ser uma lista de códigos de produto"));
    const QJsonArray keys = asked.toArray();
    if (keys.size() > kMaxProducts)
        return Envelope::failure(QStringLiteral("Informe no máximo %1 produtos por consulta").arg(kMaxProducts));
    QJsonArray bound;
    for (const QJsonValue &key : keys) {
        const double value = key.toDouble(std::nan(""));
        if (!key.isDouble() || !std::isfinite(value) || value != std::trunc(value) || std::abs(value) > 9.0e15)
            return Envelope::failure(QStringLiteral("Parâmetro produtos deve conter apenas códigos inteiros"));
        bound.append(static_cast<qint64>(value));
    }
    if (bound.isEmpty())
        return Envelope::success(QJsonObject{{QStringLiteral("saldos"), QJsonArray()}});
    // The keys travel as one bound JSON text, read back by json_each.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT p.cod AS codprd, ROUND(p.estoque, 4) AS saldo_total FROM produto p "
                       "WHERE p.empresa_cod = ? AND p.cod IN (SELECT CAST(value AS INTEGER) FROM json_each(?)) "
                       "ORDER BY p.cod"),
        {ctx.empresaCod(), QString::fromUtf8(QJsonDocument(bound).toJson(QJsonDocument::Compact))});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("saldos"), Database::rowsJson(*q));
}

const CommandTable kTable{
    {"estoque.saldolista", Access::Company, &saldolista, nullptr},
};

} // namespace

} // namespace orvala::server
