// tbprc: the session's company's price tables and their adjustment rules.

#include "server/collation.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QSqlQuery>

#include <limits>

namespace orvala::server {

namespace {

// listar: the active tables by name, each with its maximum discount, its
// default adjustment and how many products it prices; `busca` matches the
// name (any case, any accents) or the code.
Reply listTables(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    QString sql = QStringLiteral(
        "SELECT t.cod, t.nome, t.sigla, t.dscmax, t.updvlr, t.tipvlr, t.tipfnc, t.calcpeso, "
        "(SELECT COUNT(*) FROM produto_preco pp WHERE pp.codtbprc = t.cod AND pp.empresa_cod = t.empresa_cod) "
        "AS qtd_produtos FROM tabela_preco t WHERE t.empresa_cod = ? AND t.ativo = 1");
    QVariantList values{ctx.empresaCod()};
    if (!busca.isEmpty()) {
        sql += QStringLiteral(" AND (fold(t.nome) LIKE ? ESCAPE '\\' OR CAST(t.cod AS TEXT) = ?)");
        values << containsPattern(foldText(busca)) << busca;
    }
    QSqlQuery *q = ctx.services.db.cached(sql + QStringLiteral(" ORDER BY t.nome COLLATE ptbr, t.cod"), values);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("items"),
                             Database::rowsJson(*q, {QStringLiteral("calcpeso")}));
}

// formulas {cod}: the rules of one of the company's tables, those for a
// named form and term first. An empty form or term name means any.
Reply listRules(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 cod = p.integer(QStringLiteral("cod"), std::numeric_limits<qint64>::min() / 2,
                                 std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    QSqlQuery *exists = db.cached(QStringLiteral("SELECT 1 FROM tabela_preco WHERE cod = ? AND empresa_cod = ?"),
                                  {cod, ctx.empresaCod()});
    if (!exists)
        return Envelope::failure(Database::internalError());
    if (!exists->next())
        return Envelope::failure(QStringLiteral("Tabela de preço não encontrada"));
    exists->finish();
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT r.id, COALESCE(f.nome, '') AS nomefrm, COALESCE(z.nome, '') AS nomeprz, "
                       "CASE r.tipvlr WHEN 'C' THEN 'Acréscimo' ELSE 'Desconto' END AS tipvlr, "
                       "r.tipvlr AS tipvlr_cod, CAST(r.tipfnc AS TEXT) AS tipfnc_cod, r.updvlr, r.dscmax, r.calcesp "
                       "FROM tabela_preco_formula r "
                       "LEFT JOIN forma_pagamento f ON f.id = r.idfrmpgto AND f.empresa_cod = r.empresa_cod "
                       "LEFT JOIN prazo_pagamento z ON z.cod = r.codprzpgto AND z.empresa_cod = r.empresa_cod "
                       "WHERE r.codtbprc = ? AND r.empresa_cod = ? "
                       "ORDER BY r.idfrmpgto IS NULL, f.nome COLLATE ptbr, r.codprzpgto IS NULL, z.cod, r.id"),
        {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("formulas"),
                             Database::rowsJson(*q, {QStringLiteral("calcesp")}));
}

const CommandTable kTable{
    {"tbprc.listar", Access::Company, &listTables, nullptr},
    {"tbprc.formulas", Access::Company, &listRules, nullptr},
};

} // namespace

} // namespace orvala::server
