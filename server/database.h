#pragma once

// The demo data: one SQLite file, created, migrated part by part (see
// schemapart.h) and seeded when new. Used from the server's own thread only.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

namespace orvala::server {

struct ServerSettings;

class Database
{
public:
    // The message a client gets when a query fails; the details go to the
    // server's own log only.
    static QString internalError() { return QStringLiteral("Erro interno ao acessar o banco de dados"); }

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating it when missing) and migrates the file; the error text
    // on failure.
    std::optional<QString> open(const QString &file, const ServerSettings &settings);

    QSqlDatabase handle() const { return QSqlDatabase::database(m_connection, false); }

    // A query prepared on this database, its values bound in order, and run.
    // On failure the error is logged and false is returned.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {});

    // The same with a statement prepared once and kept for later calls: the
    // query is valid until the same SQL runs again. nullptr on failure
    // (logged).
    QSqlQuery *cached(const QString &sql, const QVariantList &values = {});
    // Ends every kept statement's reading, so that the next read or
    // transaction sees what other connections to the file have committed
    // since (a statement left open keeps its connection's snapshot).
    void releaseReads();

    // The current row of `query` as a JSON object with the column names as keys.
    static QJsonObject row(const QSqlQuery &query);
    // Every remaining row of `query`; the columns named in `flags` hold 0/1
    // and come out as false/true.
    static QJsonArray rows(QSqlQuery &query, const QStringList &flags = {});

    // The same rows written straight to their wire form: a compact JSON
    // array of objects with the keys in byte order. `count` gets the number
    // of rows.
    static QByteArray rowsJson(QSqlQuery &query, const QStringList &flags = {}, qsizetype *count = nullptr);

    // The version of a module's schema stored in the file (0 when absent).
    int schemaVersion(const QString &module);

private:
    std::optional<QString> migrate(const ServerSettings &settings);

    QString m_connection;
    QHash<QString, QSqlQuery> m_statements;
};

} // namespace orvala::server
