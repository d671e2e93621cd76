/*
 * Creates and checks PBKDF2-SHA256 password records. hash draws a 16-byte salt from the system
 * generator, derives a 32-byte key and formats the four dollar-separated fields. verify splits a
 * record, bounds its iteration count, decodes salt and key strictly, then compares a fresh
 * derivation in constant time. decoyRecord builds its record once, on first call, with the default
 * iteration count and a random salt and key.
 */
#include "server/passwordhash.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace orvala::server::passwordhash {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kMaxIterations = 10000000; // a damaged record must not stall the server

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(out.begin(), out.end());
    return out;
}

} // namespace

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString hash(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray key = derive(password, salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const QString &password, const QString &record)
{
    const QStringList parts = record.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // An unparsable count, or one outside 1 to kMaxIterations, rejects the record before any
    // derivation runs.
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    // Abort mode turns any invalid base64 character into a failure instead of letting it be
    // skipped.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The stored key must decode to exactly 32 bytes, the size derive produces; any other length
    // is rejected without comparing.
    if (!salt || !key || key.decoded.size() != kKeyBytes)
        return false;
    return constantTimeEquals(derive(password, *salt, iterations), *key);
}

const QString &decoyRecord()
{
    static const QString record = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                                      .arg(kIterations)
                                      .arg(QString::fromLatin1(randomBytes(kSaltBytes).toBase64()),
                                           QString::fromLatin1(randomBytes(kKeyBytes).toBase64()));
    return record;
}

} // namespace orvala::server::passwordhash
