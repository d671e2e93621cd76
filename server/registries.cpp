/*
 * Backs the static registries. Each CommandTable or SchemaRegistration object appends to a
 * function-local list when it is constructed, so every file that defines one adds its commands or
 * schema part during static initialisation. schemaParts returns the parts sorted by order.
 * SeedContext::exec runs a one-off statement, while SeedStatement prepares once and runs many
 * times; both record the database's error text in the shared context.
 */
#include "server/commandtable.h"
#include "server/schemapart.h"
#include "server/sessionstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace orvala::server {

namespace {

std::vector<CommandSpec> &commandList()
{
    // A function-local static is built on first use, so registrations from other files' static
    // objects never reach an unbuilt list.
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
    // The stable sort keeps registration order among parts with equal order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const SchemaPart *a, const SchemaPart *b) { return a->order < b->order; });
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

SeedStatement::SeedStatement(SeedContext &context, const QString &sql) : m_context(context), m_query(context.db)
{
    // A prepare failure is stored with the SQL appended, but only when no earlier error is held.
    if (!m_query.prepare(sql) && m_context.error.isEmpty())
        m_context.error = m_query.lastError().text() + QStringLiteral(" em ") + sql;
}

bool SeedStatement::run(const QVariantList &values)
{
    // Once any statement in the context has failed, later runs do nothing and return false.
    if (!m_context.error.isEmpty())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        // An empty text is stored as such; only an invalid QVariant is NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            m_query.bindValue(static_cast<int>(i), QStringLiteral(""));
        else
            m_query.bindValue(static_cast<int>(i), v);
    }
    if (!m_query.exec()) {
        m_context.error = m_query.lastError().text();
        return false;
    }
    return true;
}

qint64 SeedStatement::lastId() const
{
    return m_query.lastInsertId().toLongLong();
}

QVariant SeedStatement::firstValue()
{
    // The first column of the next row, or an invalid QVariant when no row is left.
    return m_query.next() ? m_query.value(0) : QVariant();
}

} // namespace orvala::server
