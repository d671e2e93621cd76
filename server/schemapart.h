#pragma once

// The database is assembled from parts, one per server module, each in its
// own file under server/schema/. A part lists its migrations (version N is
// the N-th list of statements) and a seed that runs once, right after the
// part's tables are first created. A part registers itself:
//
//     const SchemaPart kPart{"estoque", 40, {{"CREATE TABLE ..."}}, &seed};
//     const SchemaRegistration kRegistration(kPart);
//
// Parts run in ascending `order`; a part may refer to the tables of parts
// with a lower order.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace orvala::server {

struct ServerSettings;

// A small deterministic random sequence for seeds (xorshift64*), so that the
// demo data are the same on every machine.
class SeedRandom
{
public:
    explicit SeedRandom(quint64 seed) : m_state(seed ? seed : 0x9e3779b97f4a7c15ULL) {}
    quint64 next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545f4914f6cdd1dULL;
    }
    // An integer in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<quint64>(hi - lo + 1)); }

private:
    quint64 m_state;
};

struct SeedContext
{
    QSqlDatabase db;
    QDate today; // seeded dates are relative to this day
    const ServerSettings &settings;
    QString error; // set by exec() on the first failure

    // Runs one statement with bound values; false (and `error`) on failure.
    bool exec(const QString &sql, const QVariantList &values = {});
};

// One statement prepared once and run for many rows of a seed.
class SeedStatement
{
public:
    SeedStatement(SeedContext &context, const QString &sql);
    // Runs with `values` bound in order; false (and the context's `error`)
    // on failure.
    bool run(const QVariantList &values);
    qint64 lastId() const;
    // The first column of the first row of the last run (for SELECTs).
    QVariant firstValue();

private:
    SeedContext &m_context;
    QSqlQuery m_query;
};

using SeedFunction = bool (*)(SeedContext &);

struct SchemaPart
{
    const char *module;
    int order;
    std::vector<QStringList> migrations;
    SeedFunction seed = nullptr;
};

struct SchemaRegistration
{
    explicit SchemaRegistration(const SchemaPart &part);
};

// Every registered part, in ascending order.
std::vector<const SchemaPart *> schemaParts();

} // namespace orvala::server
