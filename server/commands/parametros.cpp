// parametros: the company's sales parameters.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/parametrosvenda.h"

namespace orvala::server {

namespace {

using namespace parametrosvenda;

Reply obter(CommandContext &ctx)
{
    QStringList columns;
    for (const Field &f : kFields)
        columns << QString::fromLatin1(f.name);
    Database &db = ctx.services.db;
    QSqlQuery q(db.handle());
    if (!db.run(q, QStringLiteral("SELECT %1 FROM parametros_venda WHERE empresa_cod = ?").arg(columns.join(u',')),
                {ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    const bool stored = q.next();
    QJsonObject out{{QStringLiteral("empresa_cod"), ctx.empresaCod()}};
    int i = 0;
    for (const Field &f : kFields) {
        const QVariant v = stored ? q.value(i) : QVariant();
        ++i;
        QJsonValue value = fallbackValue(f);
        if (!v.isNull()) {
            switch (f.kind) {
            case Kind::Integer:
                value = static_cast<double>(v.toLongLong());
                break;
            case Kind::Real:
                value = v.toDouble();
                break;
            case Kind::Boolean:
                value = v.toLongLong() != 0;
                break;
            case Kind::Text:
                value = v.toString();
                break;
            }
        }
        out.insert(QString::fromLatin1(f.name), value);
    }
    return Envelope::success(out);
}

const CommandTable kTable{
    {"parametros.obter", Access::Company, &obter},
};

} // namespace

} // namespace orvala::server
