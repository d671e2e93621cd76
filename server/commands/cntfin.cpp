// cntfin, histpad and the payment forms: the Finance lookup lists of the
// session's company.

#include "server/commandtable.h"
#include "server/database.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

Reply list(CommandContext &ctx, const QString &sql, const char *key)
{
    QSqlQuery *q = ctx.services.db.cached(sql, {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QLatin1String(key), Database::rows(*q)}});
}

// cntfin.listar: the cash and bank accounts (tipo C cash, B bank).
Reply contas(CommandContext &ctx)
{
    return list(ctx, QStringLiteral("SELECT id, nome, tipo FROM cntfin WHERE empresa_cod = ? ORDER BY tipo DESC, id"),
                "items");
}

// histpad.listar: the standard histories (natureza R revenue, D expense).
Reply historicos(CommandContext &ctx)
{
    return list(ctx,
                QStringLiteral("SELECT cod, nome, natureza FROM histpad WHERE empresa_cod = ? "
                               "ORDER BY nome COLLATE ptbr, cod"),
                "items");
}

// pdv.listarFormasPgto: the payment forms with their short names.
Reply formas(CommandContext &ctx)
{
    return list(ctx, QStringLiteral("SELECT id, nome, abv FROM forma_pagamento WHERE empresa_cod = ? ORDER BY id"),
                "formas");
}

const CommandTable kTable{
    {"cntfin.listar", Access::Company, &contas},
    {"histpad.listar", Access::Company, &historicos},
    {"pdv.listarFormasPgto", Access::Company, &formas},
};

} // namespace

} // namespace orvala::server
