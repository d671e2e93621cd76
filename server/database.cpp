#include "server/database.h"

#include "core/session/wirecodec.h"
#include "server/collation.h"
#include "server/passwordhash.h"
#include "server/schemapart.h"
#include "server/serversettings.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <vector>

namespace orvala::server {

namespace {

// Shared by all instances: fetchAndAddRelaxed returns the old value, so the first Database is
// "orvala-demo-0", the next "orvala-demo-1". QSqlDatabase looks connections up by name, so two
// instances never share one.
QAtomicInt g_connectionCounter;

// A null QString would be bound as SQL NULL; texts are bound as texts, so
// that "? = ''" holds for an empty filter. Only an invalid QVariant is NULL.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

// Integer types all pass through toLongLong and then double, because QJsonValue stores numbers as
// doubles; text, dates and any other type fall to toString.
QJsonValue jsonFor(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<double>(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.toString();
    }
}

} // namespace

// Only the name is set here; the connection itself is added in open().
Database::Database() : m_connection(QStringLiteral("orvala-demo-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database()
{
    // Kept statements hold the connection's driver, so they go first; otherwise removeDatabase
    // would find queries still using the connection.
    m_statements.clear();
    {
        // Scoped so that this QSqlDatabase copy is destroyed before removeDatabase, which expects
        // no live handle to the connection.
        QSqlDatabase db = handle();
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QString> Database::open(const QString &file, const ServerSettings &settings)
{
    const QFileInfo info(file);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // stops the open.
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("Não foi possível criar a pasta de dados %1").arg(info.absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open())
        return QStringLiteral("Não foi possível abrir %1: %2").arg(file, db.lastError().text());
    // Registered before migrating, so they already exist when any migration or seed SQL runs on
    // this connection.
    if (!registerPtBrCollation(db) || !registerFoldFunction(db))
        return QStringLiteral("Não foi possível preparar a ordem alfabética em %1").arg(file);
    QSqlQuery q(db);
    for (const char *pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                               "PRAGMA busy_timeout = 5000"}) {
        if (!q.exec(QString::fromLatin1(pragma)))
            return QStringLiteral("Não foi possível configurar %1: %2").arg(file, q.lastError().text());
    }
    return migrate(settings);
}

int Database::schemaVersion(const QString &module)
{
    QSqlQuery q(handle());
    // A failed query or a missing row both read as 0, so a module not yet recorded is treated as
    // new and gets all its migrations and its seed.
    if (!run(q, QStringLiteral("SELECT versao FROM schema_versao WHERE modulo = ?"), {module}) || !q.next())
        return 0;
    return q.value(0).toInt();
}

std::optional<QString> Database::migrate(const ServerSettings &settings)
{
    QSqlDatabase db = handle();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_versao ("
                               "modulo TEXT PRIMARY KEY, versao INTEGER NOT NULL, semeado_em TEXT NOT NULL)")))
        return QStringLiteral("Falha ao preparar o banco: %1").arg(q.lastError().text());

    for (const SchemaPart *part : schemaParts()) {
        const QString module = QString::fromLatin1(part->module);
        const int stored = schemaVersion(module);
        const int target = static_cast<int>(part->migrations.size());
        // The target is the number of migration steps. With stored 2 and 5 steps, migrations[2] to
        // [4] run (versions 3 to 5) and 5 is recorded; a stored value above the target belongs to
        // a file this server cannot read safely.
        if (stored > target)
            return QStringLiteral("O banco %1 foi criado por uma versão mais nova do servidor (módulo %2, versão %3)")
                .arg(db.databaseName(), module)
                .arg(stored);
        if (stored == target)
            continue;
        // Migrations, seed and version row of one part commit or roll back together, so a failure
        // never leaves a half-migrated part recorded as done.
        if (!db.transaction())
            return QStringLiteral("Falha ao iniciar a migração: %1").arg(db.lastError().text());
        QString error;
        // Stops at the first failing statement: the inner loop breaks and the error ends the outer
        // loop.
        for (int v = stored; v < target && error.isEmpty(); ++v) {
            for (const QString &sql : part->migrations[static_cast<std::size_t>(v)]) {
                if (!q.exec(sql)) {
                    error = QStringLiteral("%1 (versão %2): %3").arg(module).arg(v + 1).arg(q.lastError().text());
                    break;
                }
            }
        }
        const QDate today = settings.today();
        // Only a part that started from version 0 is seeded, so upgrading an existing file never
        // adds demonstration data again.
        if (error.isEmpty() && stored == 0 && part->seed) {
            SeedContext seed{db, today, settings, {}};
            if (!part->seed(seed))
                error = QStringLiteral("dados de demonstração de %1: %2").arg(module, seed.error);
        }
        if (error.isEmpty()) {
            QSqlQuery up(db);
            // On conflict only versao changes, so semeado_em keeps the date of the first seeding.
            if (!run(up,
                     QStringLiteral("INSERT INTO schema_versao (modulo, versao, semeado_em) VALUES (?, ?, ?) "
                                    "ON CONFLICT(modulo) DO UPDATE SET versao = excluded.versao"),
                     {module, target, today.toString(Qt::ISODate)}))
                error = QStringLiteral("%1: versão não registrada").arg(module);
        }
        if (!error.isEmpty()) {
            db.rollback();
            return QStringLiteral("Falha na migração do banco: %1").arg(error);
        }
        if (!db.commit())
            return QStringLiteral("Falha ao gravar a migração: %1").arg(db.lastError().text());
    }

    // Runs on every start where the password was given, after all parts, so it replaces whatever
    // the seed stored; if no row has login 'admin' the update changes nothing and still succeeds.
    if (settings.adminPasswordGiven) {
        QSqlQuery up(db);
        if (!run(up, QStringLiteral("UPDATE usuario SET senha_hash = ? WHERE login = 'admin'"),
                 {passwordhash::hash(settings.adminPassword)}))
            return QStringLiteral("Falha ao definir a senha do usuário admin");
    }
    return std::nullopt;
}

bool Database::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // Forward-only, so the driver need not keep rows already read.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qWarning().noquote() << "SQL (prepare):" << query.lastError().text() << "em" << sql;
        return false;
    }
    for (const QVariant &v : values)
        query.addBindValue(bindable(v));
    if (!query.exec()) {
        qWarning().noquote() << "SQL:" << query.lastError().text() << "em" << sql;
        return false;
    }
    return true;
}

QSqlQuery *Database::cached(const QString &sql, const QVariantList &values)
{
    // Keyed by the exact SQL text, so the same query written with other spacing is prepared and
    // kept separately.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(handle());
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            qWarning().noquote() << "SQL (prepare):" << query.lastError().text() << "em" << sql;
            return nullptr;
        }
        it = m_statements.insert(sql, query);
    }
    QSqlQuery &query = *it;
    // Ends the previous run of this statement before rebinding; this is why a pointer returned
    // earlier stops being valid when the same SQL runs again.
    query.finish();
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), bindable(values[i]));
    if (!query.exec()) {
        qWarning().noquote() << "SQL:" << query.lastError().text() << "em" << sql;
        return nullptr;
    }
    return &query;
}

void Database::releaseReads()
{
    // finish() keeps each statement prepared; only its open read and the snapshot it holds are
    // released.
    for (QSqlQuery &query : m_statements)
        query.finish();
}

QJsonArray Database::rows(QSqlQuery &query, const QStringList &flags)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    QList<bool> isFlag;
    // Names and flag lookups are worked out once per query, not once per row.
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        isFlag << flags.contains(names.last());
    }
    QJsonArray out;
    while (query.next()) {
        QJsonObject row;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = query.value(i);
            // A flag column with a value becomes a boolean (any nonzero is true); a NULL flag
            // stays null through jsonFor.
            row.insert(names[i], isFlag[i] && !v.isNull() ? QJsonValue(v.toLongLong() != 0) : jsonFor(v));
        }
        out.append(row);
    }
    return out;
}

QByteArray Database::rowsJson(QSqlQuery &query, const QStringList &flags, qsizetype *count)
{
    struct Column
    {
        QByteArray name;   // UTF-8, the sort key
        QByteArray prefix; // '{' or ',' then the quoted key and ':'
        int index;
        bool flag;
    };
    const QSqlRecord rec = query.record();
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(rec.count()));
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        columns.push_back({name.toUtf8(), {}, i, flags.contains(name)});
    }
    // Sorted by UTF-8 bytes to give the byte-ordered keys of the wire form. Columns "nome" and
    // "id" give prefixes {"id": and ,"nome":, so a row comes out as {"id":1,"nome":"Ana"}.
    std::sort(columns.begin(), columns.end(), [](const Column &a, const Column &b) { return a.name < b.name; });
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        c.prefix.append(i == 0 ? '{' : ',');
        wire::appendString(c.prefix, QString::fromUtf8(c.name));
        c.prefix.append(':');
    }

    QByteArray out;
    out.reserve(4096);
    out.append('[');
    qsizetype rows = 0;
    while (query.next()) {
        // Post-increment: every row but the first is preceded by a comma, and rows ends as the row
        // count.
        if (rows++)
            out.append(',');
        for (const Column &c : columns) {
            out.append(c.prefix);
            const QVariant v = query.value(c.index);
            if (v.isNull()) {
                out.append("null");
                continue;
            }
            if (c.flag) {
                out.append(v.toLongLong() != 0 ? "true" : "false");
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                wire::appendNumber(out, static_cast<double>(v.toLongLong()));
                break;
            case QMetaType::Double:
                wire::appendNumber(out, v.toDouble());
                break;
            case QMetaType::Bool:
                out.append(v.toBool() ? "true" : "false");
                break;
            case QMetaType::QString:
                // Reads the stored QString in place instead of going through toString().
                wire::appendString(out, *static_cast<const QString *>(v.constData()));
                break;
            default:
                wire::appendString(out, v.toString());
            }
        }
        // With no columns no prefix supplies the '{', so an empty object is written whole.
        if (!columns.empty())
            out.append('}');
        else
            out.append("{}");
    }
    out.append(']');
    if (count)
        *count = rows;
    return out;
}

// Reads the row the query is on, so the caller must have moved it there with next(); there is no
// flag handling, so 0/1 columns stay numbers.
QJsonObject Database::row(const QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QJsonObject out;
    for (int i = 0; i < rec.count(); ++i)
        out.insert(rec.fieldName(i), jsonFor(query.value(i)));
    return out;
}

} // namespace orvala::server
