// usuario: the users of the session's company (Setup, "Gerenciar Usuários").

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"

#include <QJsonArray>

namespace orvala::server {

namespace {

// Paged: `limite` (1–500, 50), `offset` (0), optional `busca` on name or login.
Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());

    // LIKE wildcards typed by the operator are matched literally.
    QString pattern = busca;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    pattern = u'%' + pattern + u'%';
    const QString where =
        QStringLiteral("FROM usuario u JOIN usuario_empresa ue ON ue.usuario_cod = u.cod AND ue.empresa_cod = ? "
                       "JOIN perfil p ON p.cod = u.perfil_cod "
                       "WHERE (? = '' OR u.nome LIKE ? ESCAPE '\\' OR u.login LIKE ? ESCAPE '\\')");
    const QVariantList filter{ctx.empresaCod(), busca, pattern, pattern};

    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();

    QVariantList values = filter;
    values << limite << offset;
    // Flags come out of SQLite as 0/1 and go out as true/false.
    q = db.cached(QStringLiteral("SELECT u.cod, u.nome, u.login, u.email, p.nome AS perfil, u.ativo = 1 AS ativo, "
                                 "u.senha_hash IS NOT NULL AS senha_definida, u.criado_em ")
                      + where + QStringLiteral(" ORDER BY u.nome COLLATE ptbr, u.cod LIMIT ? OFFSET ?"),
                  values);
    if (!q)
        return Envelope::failure(Database::internalError());
    // The rows go out as written here, without a QJsonObject each.
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q, {QStringLiteral("ativo"), QStringLiteral("senha_definida")}));
}

const CommandTable kTable{
    {"usuario.listar", Access::Company, &listar, "setup.usuarios"},
};

} // namespace

} // namespace orvala::server
