#pragma once

// ERP user passwords at rest: PBKDF2 with HMAC-SHA-256 and a random salt,
// kept as "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>".

#include <QByteArray>
#include <QString>

namespace orvala::server::passwordhash {

inline constexpr int kIterations = 100000;

// A new record for `password` with a fresh random salt.
QString hash(const QString &password, int iterations = kIterations);

// Whether `password` matches `record`; false for a malformed record. The
// derived keys are compared in constant time.
bool verify(const QString &password, const QString &record);

// A well-formed record that matches no password, so that an unknown user
// costs as much time as a known one.
const QString &decoyRecord();

// Equality of two byte strings in time that depends only on their lengths.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace orvala::server::passwordhash
