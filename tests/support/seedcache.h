#pragma once

// Seeded demo databases kept between test processes. Seeding a new database
// takes the server seconds (a minute under the sanitizers) and nearly every
// test wants one; the first test to need a database for a given key seeds it
// once, under a lock so that parallel tests wait for that one seeding, and
// later ones start from a copy. The key names everything the seed depends on
// (the binary that seeds, its day, its arguments). ORVALA_TEST_FRESH_SEED=1
// seeds every time.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace orvala::test {

// `key` with what identifies the binary at `path` (its place, time and size)
// added.
inline QByteArray seedKeyOf(const QString &path, const QByteArray &key)
{
    const QFileInfo binary(path);
    return binary.absoluteFilePath().toUtf8() + '\0' + QByteArray::number(binary.lastModified().toMSecsSinceEpoch())
           + '\0' + QByteArray::number(binary.size()) + '\0' + key;
}

// The cached database for `key`; `seed(file)` makes it at `file` when it is
// missing and says whether it did. Empty when there is none (caching off, or
// the seed failed): the caller then seeds as it would have.
inline QString cachedSeed(const QByteArray &key, const std::function<bool(const QString &file)> &seed,
                          int waitMs = 300'000)
{
    if (qEnvironmentVariableIntValue("ORVALA_TEST_FRESH_SEED") == 1)
        return {};
    const QDir dir(QDir::temp().filePath(QStringLiteral("orvala-test-seeds")));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    const QString file = dir.filePath(name + QStringLiteral(".sqlite"));
    QLockFile lock(dir.filePath(name + QStringLiteral(".lock")));
    lock.setStaleLockTime(waitMs);
    if (!lock.tryLock(waitMs))
        return {};
    if (QFile::exists(file))
        return file;
    QTemporaryDir work(dir.filePath(name + QStringLiteral("-XXXXXX")));
    const QString seeding = QDir(work.path()).filePath(QStringLiteral("demo.sqlite"));
    // Only a database closed cleanly, with no journal left beside it, is
    // complete.
    if (!seed(seeding) || QFile::exists(seeding + QStringLiteral("-wal"))
        || QFile::exists(seeding + QStringLiteral("-journal")) || !QFile::rename(seeding, file))
        return {};
    return file;
}

// Puts a copy of the cached database for `key` at `target` (which must not
// exist yet); false when there is none.
inline bool copyCachedSeed(const QByteArray &key, const std::function<bool(const QString &file)> &seed,
                           const QString &target)
{
    const QString cached = cachedSeed(key, seed);
    return !cached.isEmpty() && QFile::copy(cached, target);
}

} // namespace orvala::test
