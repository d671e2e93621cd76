/*
 * Checks a request's product and other rows against the session's company through cached queries.
 * readProduct reads the product code with Params and then calls checkProduct. checkProduct uses an
 * ownership test for Change and the shared-visibility condition for See. A query failure becomes
 * the internal-error refusal, while no matching row becomes the not-found refusal.
 */
#include "server/productaccess.h"

#include "server/database.h"
#include "server/params.h"

#include <cmath>
#include <limits>

namespace orvala::server {

std::optional<Envelope> checkProduct(CommandContext &ctx, qint64 cod, ProductUse use)
{
    // Both forms bind cod first and then the company, which fills the single placeholder inside
    // kVisibleProduct.
    const QString sql =
        use == ProductUse::Change
            ? QStringLiteral("SELECT 1 FROM produto p WHERE p.cod = ? AND p.empresa_cod = ?")
            : QStringLiteral("SELECT 1 FROM produto p WHERE p.cod = ? AND ") + QLatin1String(kVisibleProduct);
    QSqlQuery *q = ctx.services.db.cached(sql, {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Produto %1 não encontrado").arg(cod));
    return std::nullopt;
}

std::optional<Envelope> readProduct(CommandContext &ctx, const QString &field, qint64 &cod, ProductUse use)
{
    Params p(ctx.data);
    cod = p.integer(field, 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    return checkProduct(ctx, cod, use);
}

std::optional<bool> belongsToCompany(CommandContext &ctx, const QString &table, const QString &keyColumn, qint64 key)
{
    // table and keyColumn go into the SQL text, while the key and company are bound as values.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND empresa_cod = ?").arg(table, keyColumn),
        {key, ctx.empresaCod()});
    if (!q)
        return std::nullopt;
    // True when a row matched, false when none did.
    return q->next();
}

std::optional<double> readNumber(const QJsonObject &data, const QString &key)
{
    const QJsonValue v = data.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

} // namespace orvala::server
