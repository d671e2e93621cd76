#include "commandtable.h"
#include "schemapart.h"
#include "sessionstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace orvala::server {

namespace {

std::vector<CommandSpec> &commandList()
{
    static std::vector<CommandSpec> list;
    return list;
}

std::vector<const SchemaPart *> &partList()
{
    static std::vector<const SchemaPart *> list;
    return list;
}

} // namespace

CommandTable::CommandTable(std::initializer_list<CommandSpec> specs)
{
    commandList().insert(commandList().end(), specs.begin(), specs.end());
}

const std::vector<CommandSpec> &commandSpecs()
{
    return commandList();
}

qint64 CommandContext::empresaCod() const
{
    return session ? session->empresaCod : 0;
}

qint64 CommandContext::usuarioCod() const
{
    return session ? session->usuarioCod : 0;
}

SchemaRegistration::SchemaRegistration(const SchemaPart &part)
{
    partList().push_back(&part);
}

std::vector<const SchemaPart *> schemaParts()
{
    std::vector<const SchemaPart *> parts = partList();
    std::stable_sort(parts.begin(), parts.end(), [](const SchemaPart *a, const SchemaPart *b) {
        return a->order < b->order;
    });
    return parts;
}

bool SeedContext::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace orvala::server
