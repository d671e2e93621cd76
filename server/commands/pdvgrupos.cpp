// pdv: the product groups (categories) of the session's company and whether
// the point of sale shows each one.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

// listarGruposAdmin: every group with its flag and its active products.
Reply listGroupsAdmin(CommandContext &ctx)
{
    // For each group, the subquery counts the active products of the same company whose codctaprd
    // is that group.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT c.cod, c.nome, c.pdvfood, "
                       "(SELECT COUNT(*) FROM produto p WHERE p.empresa_cod = c.empresa_cod "
                       "AND p.codctaprd = c.cod AND p.ativo = 1) AS total_produtos "
                       "FROM produto_categoria c WHERE c.empresa_cod = ? ORDER BY c.nome COLLATE ptbr, c.cod"),
        {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The list is returned under "grupos", with no extra fields at the top level.
    return Envelope::success(QJsonObject(), QStringLiteral("grupos"),
                             Database::rowsJson(*q, {QStringLiteral("pdvfood")}));
}

// listarGrupos: what the point of sale shows, the visible groups only.
Reply listGroups(CommandContext &ctx)
{
    // Only groups with pdvfood = 1 are returned, sorted by name and then by code.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT cod, nome FROM produto_categoria WHERE empresa_cod = ? AND pdvfood = 1 "
                       "ORDER BY nome COLLATE ptbr, cod"),
        {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("grupos"), Database::rowsJson(*q));
}

// ativarGrupo: {codgrupo, pdvfood}; the flag must be a JSON boolean.
Reply switchGroup(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 group = p.integer(QStringLiteral("codgrupo"));
    if (!p.ok())
        return Envelope::failure(p.error());
    const QJsonValue flag = ctx.data.value(QStringLiteral("pdvfood"));
    // Only JSON true or false is accepted. 0, 1 and "true" are refused.
    if (!flag.isBool())
        return Envelope::failure(QStringLiteral("Parâmetro pdvfood inválido"));
    QSqlQuery q(ctx.services.db.handle());
    // The company is part of the WHERE, so a group code from another company changes nothing.
    if (!ctx.services.db.run(
            q, QStringLiteral("UPDATE produto_categoria SET pdvfood = ? WHERE cod = ? AND empresa_cod = ?"),
            {flag.toBool() ? 1 : 0, group, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    // Zero affected rows is reported as a group the company does not have.
    if (q.numRowsAffected() == 0)
        return Envelope::failure(QStringLiteral("Grupo não encontrado"));
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), group}, {QStringLiteral("pdvfood"), flag.toBool()}},
                             flag.toBool() ? QStringLiteral("Grupo ativado no PDV")
                                           : QStringLiteral("Grupo desativado no PDV"));
}

// The two reads carry nullptr in the fourth position. Only ativarGrupo carries "comercial.config".
const CommandTable kTable{
    {"pdv.listarGruposAdmin", Access::Company, &listGroupsAdmin, nullptr},
    {"pdv.listarGrupos", Access::Company, &listGroups, nullptr},
    {"pdv.ativarGrupo", Access::Company, &switchGroup, "comercial.config"},
};

} // namespace

} // namespace orvala::server
