#pragma once

// Reads a command's parameters with type checks. The first problem found is
// kept as a Portuguese message; later reads still return defaults.

#include <QJsonObject>
#include <QString>

#include <limits>
#include <optional>

namespace orvala::server {

class Params
{
public:
    explicit Params(const QJsonObject &data) : m_data(data) {}

    // A required text.
    QString text(const QString &key);
    // An optional text: `fallback` when absent or null.
    QString text(const QString &key, const QString &fallback);

    // A required integer in [min, max].
    qint64 integer(const QString &key, qint64 min = std::numeric_limits<int>::min(),
                   qint64 max = std::numeric_limits<int>::max());
    // An optional integer: `fallback` when absent or null.
    qint64 integer(const QString &key, qint64 fallback, qint64 min, qint64 max);

    // An optional amount of money, 0 or more: `fallback` when absent or null.
    double amount(const QString &key, double fallback = 0);

    // An optional yes/no (true/false, or 1/0): `fallback` when absent or null.
    bool flag(const QString &key, bool fallback);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    std::optional<qint64> readInteger(const QString &key, qint64 min, qint64 max);
    void fail(const QString &message);

    const QJsonObject &m_data;
    QString m_error;
};

} // namespace orvala::server
