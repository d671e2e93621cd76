/*
 * Implements Params' typed readers over the borrowed JSON object. Each reader looks up its key and
 * returns the value when its type and range fit. Otherwise it records a message through fail and
 * returns a default: 0, an empty string or the caller's fallback. Because fail keeps only the
 * first message, a handler can call several readers in a row and check ok() once at the end. The
 * required and optional integer readers share readInteger for the type and range test.
 */
#include "server/params.h"

#include <cmath>

namespace orvala::server {

void Params::fail(const QString &message)
{
    // Only the first failure is stored, so the message names the earliest bad key even when later
    // reads also fail.
    if (m_error.isEmpty())
        m_error = message;
}

QString Params::text(const QString &key)
{
    const QJsonValue v = m_data.value(key);
    // An absent key and a JSON null both count as missing.
    if (v.isUndefined() || v.isNull()) {
        fail(QStringLiteral("Parâmetro obrigatório ausente: %1").arg(key));
        return {};
    }
    if (!v.isString()) {
        fail(QStringLiteral("Parâmetro '%1' deve ser texto").arg(key));
        return {};
    }
    return v.toString();
}

QString Params::text(const QString &key, const QString &fallback)
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString()) {
        fail(QStringLiteral("Parâmetro '%1' deve ser texto").arg(key));
        return fallback;
    }
    return v.toString();
}

std::optional<qint64> Params::readInteger(const QString &key, qint64 min, qint64 max)
{
    const QJsonValue v = m_data.value(key);
    const double d = v.toDouble();
    // JSON numbers are doubles, so "whole" means no fractional part: 3.0 passes, 3.5 fails.
    // Strings, booleans and absent values fail here because isDouble is false.
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d)) {
        fail(QStringLiteral("Parâmetro '%1' deve ser um número inteiro").arg(key));
        return std::nullopt;
    }
    // The range is tested on the double before the cast. With min 1 and max 100, both 0 and 101
    // fail.
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
        fail(QStringLiteral("Parâmetro '%1' fora do intervalo permitido (%2 a %3)").arg(key).arg(min).arg(max));
        return std::nullopt;
    }
    return static_cast<qint64>(d);
}

qint64 Params::integer(const QString &key, qint64 min, qint64 max)
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull()) {
        fail(QStringLiteral("Parâmetro obrigatório ausente: %1").arg(key));
        return 0;
    }
    // A failed readInteger yields 0, the same value a missing key gives.
    return readInteger(key, min, max).value_or(0);
}

qint64 Params::integer(const QString &key, qint64 fallback, qint64 min, qint64 max)
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    return readInteger(key, min, max).value_or(fallback);
}

double Params::amount(const QString &key, double fallback)
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    const double d = v.toDouble();
    // Besides the type, this rejects negatives, NaN, infinity and anything above 1e12.
    if (!v.isDouble() || !std::isfinite(d) || d < 0 || d > 1e12) {
        fail(QStringLiteral("Parâmetro '%1' deve ser um valor não negativo").arg(key));
        return fallback;
    }
    return d;
}

bool Params::flag(const QString &key, bool fallback)
{
    const QJsonValue v = m_data.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isBool())
        return v.toBool();
    // A number counts only when it is exactly 0 or 1, so 2 or 0.5 fall through to the failure.
    if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
        return v.toDouble() == 1;
    fail(QStringLiteral("Parâmetro '%1' deve ser verdadeiro ou falso").arg(key));
    return fallback;
}

} // namespace orvala::server
