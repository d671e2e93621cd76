// produto prices: a product's default price (no table) and its price in each
// price table of the session's company, with the cost build-up.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/productaccess.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace orvala::server {

namespace {

// Rounds to four decimals by scaling by 10000, rounding half away from zero with std::round, then
// scaling back; e.g. 3.14159 → 31415.9 → 31416 → 3.1416.
double round4(double v)
{
    return std::round(v * 10000) / 10000;
}

// listarprecos: `codprd`; the default price first, then by table name.
Reply listarprecos(CommandContext &ctx)
{
    // When readProduct hands back a refusal, that envelope is the reply; otherwise `product` holds
    // the code read from `codprd`.
    qint64 product = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), product))
        return *refused;
    // Only prices of the session's company are listed. `pp.codtbprc IS NOT NULL` is false for the
    // default price, so it sorts first; table prices follow by name in the ptbr collation, with
    // `pp.cod` breaking ties.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT pp.cod, pp.codprd, pp.codtbprc, COALESCE(t.nome, 'Padrão (sem tabela)') AS nometbprc, "
                       "pp.vlrcustounit, pp.vlripi, pp.vlricms, pp.vlrfrete, pp.vlroutros, pp.vlrcustoliquido, "
                       "pp.marckp, pp.vlrprc, pp.descprc FROM produto_preco pp "
                       "LEFT JOIN tabela_preco t ON t.cod = pp.codtbprc "
                       "WHERE pp.codprd = ? AND pp.empresa_cod = ? "
                       "ORDER BY pp.codtbprc IS NOT NULL, t.nome COLLATE ptbr, pp.cod"),
        {product, ctx.empresaCod()});
    // A null query from cached() stands for a database failure.
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("items"), Database::rowsJson(*q));
}

// salvarpreco: `codprd`, `vlrprc` (> 0), the cost's parts, `marckp`,
// `descprc`; `codtbprc` (none: the default price); `cod` changes that
// price, `forceinsert` true adds one (refused when the product already has
// a price in that table); with neither, the price of that table is replaced
// or added. The net cost is the sum of the parts.
Reply salvarpreco(CommandContext &ctx)
{
    qint64 product = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), product))
        return *refused;
    // `vlrprc` is read straight from the JSON, not through Params, so it is required: a missing
    // value or a string fails isDouble(). NaN and infinity are refused as well.
    const QJsonValue price = ctx.data.value(QStringLiteral("vlrprc"));
    if (!price.isDouble() || !std::isfinite(price.toDouble()))
        return Envelope::failure(QStringLiteral("Parâmetro 'vlrprc' deve ser um número"));
    if (price.toDouble() <= 0)
        return Envelope::failure(QStringLiteral("Valor de venda deve ser maior que zero"));
    Params p(ctx.data);
    const double unit = p.amount(QStringLiteral("vlrcustounit"));
    const double ipi = p.amount(QStringLiteral("vlripi"));
    const double icms = p.amount(QStringLiteral("vlricms"));
    const double freight = p.amount(QStringLiteral("vlrfrete"));
    const double others = p.amount(QStringLiteral("vlroutros"));
    const double markup = p.amount(QStringLiteral("marckp"));
    const double description = p.amount(QStringLiteral("descprc"));
    // 0 stands for the default price (no table), and that is also the value used when `codtbprc`
    // is absent.
    const qint64 table = p.integer(QStringLiteral("codtbprc"), 0, 0, std::numeric_limits<qint64>::max() / 2);
    const qint64 cod = p.integer(QStringLiteral("cod"), 0, 0, std::numeric_limits<qint64>::max() / 2);
    const bool forceInsert = p.flag(QStringLiteral("forceinsert"), false);
    // None of the values read through `p` is used before this check.
    if (!p.ok())
        return Envelope::failure(p.error());
    if (cod != 0 && forceInsert)
        return Envelope::failure(QStringLiteral("Informe 'cod' ou 'forceinsert', não ambos"));

    Database &db = ctx.services.db;
    // The table must be one of the company's. belongsToCompany gives no value on a database error
    // and false when the row is not the company's.
    if (table != 0) {
        const std::optional<bool> found =
            belongsToCompany(ctx, QStringLiteral("tabela_preco"), QStringLiteral("cod"), table);
        if (!found)
            return Envelope::failure(Database::internalError());
        if (!*found)
            return Envelope::failure(QStringLiteral("Tabela de preço %1 não encontrada").arg(table));
    }
    // `cod` must name a price of this same product and company; without this, the UPDATE below,
    // which matches on `cod` alone, could overwrite another product's price.
    if (cod != 0) {
        QSqlQuery *q =
            db.cached(QStringLiteral("SELECT 1 FROM produto_preco WHERE cod = ? AND codprd = ? AND empresa_cod = ?"),
                      {cod, product, ctx.empresaCod()});
        if (!q)
            return Envelope::failure(Database::internalError());
        if (!q->next())
            return Envelope::failure(QStringLiteral("Preço %1 não encontrado").arg(cod));
    }
    // The price already held for this product and table, if any.
    QSqlQuery *existing =
        db.cached(QStringLiteral("SELECT cod FROM produto_preco WHERE empresa_cod = ? AND codprd = ? AND "
                                 "COALESCE(codtbprc, 0) = ?"),
                  {ctx.empresaCod(), product, table});
    if (!existing)
        return Envelope::failure(Database::internalError());
    const qint64 held = existing->next() ? existing->value(0).toLongLong() : 0;
    // Refused when the table already has a price and forceinsert asks for a second one, or when
    // `cod` would move a price into a table held by a different price. When held equals cod, or
    // when neither is given, the save goes ahead.
    if (held != 0 && (forceInsert || (cod != 0 && held != cod)))
        return Envelope::failure(table == 0 ? QStringLiteral("O produto já possui preço padrão")
                                            : QStringLiteral("O produto já possui preço nesta tabela"));
    // With `cod` that price is updated; otherwise the held price is replaced, or, when held is 0,
    // a new one is inserted.
    const qint64 target = cod != 0 ? cod : held;

    // Net cost is the sum of the five parts, rounded; e.g. 10 + 1.5 + 1.8 + 0.7 + 0 = 14.
    const double net = round4(unit + ipi + icms + others + freight);
    // The order matches the SET list of the UPDATE and the columns after empresa_cod and codprd in
    // the INSERT; table 0 is bound as a null QVariant, so it is stored as SQL NULL.
    const QVariantList values{table == 0 ? QVariant() : QVariant(table),
                              unit,
                              ipi,
                              icms,
                              freight,
                              others,
                              net,
                              markup,
                              price.toDouble(),
                              description};
    QSqlQuery q(db.handle());
    if (target != 0) {
        // The WHERE clause filters on `cod` alone, because the checks above already tied `target`
        // to this product and company.
        if (!db.run(q,
                    QStringLiteral("UPDATE produto_preco SET codtbprc = ?, vlrcustounit = ?, vlripi = ?, "
                                   "vlricms = ?, vlrfrete = ?, vlroutros = ?, vlrcustoliquido = ?, marckp = ?, "
                                   "vlrprc = ?, descprc = ? WHERE cod = ?"),
                    values + QVariantList{target}))
            return Envelope::failure(Database::internalError());
        return Envelope::success(QJsonObject{{QStringLiteral("cod"), target}}, QStringLiteral("Preço salvo"));
    }
    if (!db.run(q,
                QStringLiteral("INSERT INTO produto_preco (empresa_cod, codprd, codtbprc, vlrcustounit, vlripi, "
                               "vlricms, vlrfrete, vlroutros, vlrcustoliquido, marckp, vlrprc, descprc) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{ctx.empresaCod(), product} + values))
        return Envelope::failure(Database::internalError());
    // The new price's `cod` is the row id the driver reports for the insert.
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), q.lastInsertId().toLongLong()}},
                             QStringLiteral("Preço cadastrado"));
}

// excluirpreco: `cod` of a price of the company.
Reply excluirpreco(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 cod = p.integer(QStringLiteral("cod"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    // Ownership is checked here because the DELETE below matches on `cod` alone.
    const std::optional<bool> found =
        belongsToCompany(ctx, QStringLiteral("produto_preco"), QStringLiteral("cod"), cod);
    if (!found)
        return Envelope::failure(Database::internalError());
    if (!*found)
        return Envelope::failure(QStringLiteral("Preço %1 não encontrado").arg(cod));
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(q, QStringLiteral("DELETE FROM produto_preco WHERE cod = ?"), {cod}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Preço excluído"));
}

// Listing needs no permission beyond company access; saving and deleting carry "estoque.produtos".
const CommandTable kTable{
    {"produto.listarprecos", Access::Company, &listarprecos, nullptr},
    {"produto.salvarpreco", Access::Company, &salvarpreco, "estoque.produtos"},
    {"produto.excluirpreco", Access::Company, &excluirpreco, "estoque.produtos"},
};

} // namespace

} // namespace orvala::server
