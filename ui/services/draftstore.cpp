/*
 * Implements the per-form draft files. Each file holds a format version, the draft's key, a UTC
 * save time and the form's values, under a name hashed from the key. Every disk job runs on the
 * one-thread pool; callbacks given to whenReady then log and emit signals on the store. The store
 * keeps the session scope that keyFor stamps on keys, and a set of failing file names so that a
 * run of failed writes is logged once.
 */
#include "ui/services/draftstore.h"

#include "core/files/privatefile.h"
#include "ui/services/clientlog.h"
#include "ui/services/whenready.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace orvala {

namespace {

// A file with any other version is rejected by parse and then removed as damaged.
constexpr int kFileVersion = 1;
// A temporary file of an atomic write older than this was left by a process
// that ended during the write.
constexpr int kStaleTemporarySecs = 60;

const QString kJsonSuffix = QStringLiteral(".json");

// Both fields empty means there was no file; a damage text means the file could not be opened or
// was invalid.
struct ReadOutcome
{
    std::optional<Draft> draft{};
    QString damage{}; // why the file was dropped; empty when it was fine or absent
};

// The draft in `bytes`, or why it cannot be one. `key` (when given) must be
// the one the file names.
std::optional<Draft> parse(const QByteArray &bytes, const DraftKey *key, QString *why)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *why = QStringLiteral("JSON inválido");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    const QDateTime savedAt = QDateTime::fromString(root.value(u"savedAt").toString(), Qt::ISODateWithMs);
    // savedAt must parse in the ISO form with milliseconds that write produces; a missing values
    // or key object also rejects the file.
    if (root.value(u"version").toInt() != kFileVersion || !savedAt.isValid() || !root.value(u"values").isObject()
        || !root.value(u"key").isObject()) {
        *why = QStringLiteral("formato desconhecido");
        return std::nullopt;
    }
    // The stored key must equal the asked one field by field, so a file reached through another
    // key with the same truncated digest is not offered.
    if (key && root.value(u"key").toObject() != key->toJson()) {
        *why = QStringLiteral("chave diferente");
        return std::nullopt;
    }
    return Draft{savedAt, root.value(u"values").toObject()};
}

ReadOutcome readFile(const QString &path, const DraftKey &key)
{
    QFile file(path);
    // No file is not damage: both fields stay empty and nothing is logged.
    if (!file.exists())
        return {};
    // An open failure is reported as damage but the file is left in place.
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QString why;
    std::optional<Draft> draft = parse(file.readAll(), &key, &why);
    file.close();
    if (!draft) {
        // An invalid draft is deleted, so the next read finds no file instead of the same damage.
        QFile::remove(path);
        return {std::nullopt, why};
    }
    return {std::move(draft), {}};
}

QString writeFile(const QString &folder, const QString &path, const QByteArray &bytes)
{
    // The folder is made on each write, so writing works even if it was removed meanwhile; an
    // empty return means success.
    if (!privatefile::makeFolder(folder))
        return QStringLiteral("não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    if (!privatefile::open(file, QIODevice::WriteOnly))
        return file.errorString();
    // A short write skips commit; an uncommitted QSaveFile discards its temporary file, so the
    // previous draft stays intact.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

struct PruneOutcome
{
    int removed = 0;
    QStringList damaged{};
};

PruneOutcome pruneFolder(const QString &folder, const QDateTime &oldest, const QDateTime &now)
{
    PruneOutcome outcome;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString path = info.absoluteFilePath();
        // Anything not ending in .json is treated as a leftover temporary file and removed only
        // when last modified more than kStaleTemporarySecs before `now`, so one written moments
        // ago survives.
        if (!info.fileName().endsWith(kJsonSuffix)) {
            // QSaveFile's temporary files ("<name>.json.XXXXXX").
            if (info.lastModified().secsTo(now) > kStaleTemporarySecs && QFile::remove(path))
                ++outcome.removed;
            continue;
        }
        QFile file(path);
        QString why;
        std::optional<Draft> draft;
        if (file.open(QIODevice::ReadOnly))
            draft = parse(file.readAll(), nullptr, &why);
        else
            why = file.errorString();
        file.close();
        if (!draft)
            outcome.damaged.append(info.fileName() + QStringLiteral(": ") + why);
        // A damaged file goes whatever its age, a valid one only when saved before `oldest`;
        // removed counts only files actually deleted.
        if ((!draft || draft->savedAt < oldest) && QFile::remove(path))
            ++outcome.removed;
    }
    return outcome;
}

} // namespace

QJsonObject DraftKey::toJson() const
{
    return {{QStringLiteral("profile"), profile},
            {QStringLiteral("company"), company},
            {QStringLiteral("user"), user},
            {QStringLiteral("form"), form},
            {QStringLiteral("record"), record}};
}

QString DraftKey::fileName() const
{
    // The separator keeps parts from merging: ("ab","c") and ("a","bc") give different text and so
    // different names.
    const QString joined = QStringList{profile, company, user, form, record}.join(QChar(0x1f));
    // The first 40 hex digits of the SHA-256 (160 bits), plus .json, form the name.
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex().left(40))
           + kJsonSuffix;
}

DraftStore::DraftStore(QString folder, ClientLog &log, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_log(log)
{
    // One thread: jobs run in the order they were asked.
    m_pool.setMaxThreadCount(1);
}

// Blocks until every queued disk job has run, so a pending write still reaches the disk before the
// pool is destroyed.
DraftStore::~DraftStore()
{
    m_pool.waitForDone();
}

QString DraftStore::folderIn(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("drafts"));
}

QString DraftStore::filePath(const DraftKey &key) const
{
    return QDir(m_folder).filePath(key.fileName());
}

// Affects only keys made afterwards by keyFor; keys already made keep the old scope.
void DraftStore::setScope(const QString &profile, const QString &company, const QString &user)
{
    m_profile = profile;
    m_company = company;
    m_user = user;
}

DraftKey DraftStore::keyFor(const QString &form, const QString &record) const
{
    return {m_profile, m_company, m_user, form, record};
}

void DraftStore::write(const DraftKey &key, const QJsonObject &values)
{
    // savedAt is stamped when write is called, in UTC with milliseconds, the form parse expects.
    const QJsonObject root{{QStringLiteral("version"), kFileVersion},
                           {QStringLiteral("key"), key.toJson()},
                           {QStringLiteral("savedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {QStringLiteral("values"), values}};
    const QString name = key.fileName();
    const QString path = filePath(key);
    whenReady(this,
              QtConcurrent::run(&m_pool,
                                [folder = m_folder, path, root] {
                                    return writeFile(folder, path, QJsonDocument(root).toJson(QJsonDocument::Compact));
                                }),
              [this, name](const QString &error) {
                  if (error.isEmpty()) {
                      // A success clears the failure mark, so the next failure of this file is
                      // logged again.
                      m_failing.remove(name);
                      Q_EMIT written(name);
                      return;
                  }
                  // Only the first failure in a row is logged, but writeFailed is emitted for
                  // every one.
                  if (!m_failing.contains(name)) {
                      m_failing.insert(name);
                      m_log.warn(QStringLiteral("Rascunho: não foi possível gravar %1 — %2").arg(name, error));
                  }
                  Q_EMIT writeFailed(name, error);
              });
}

void DraftStore::remove(const DraftKey &key)
{
    // Clearing the mark means a later failing write of this key is logged again.
    m_failing.remove(key.fileName());
    // Nothing waits for the removal: a file that stays is offered again.
    (void)QtConcurrent::run(&m_pool, [path = filePath(key)] { QFile::remove(path); });
}

void DraftStore::read(const DraftKey &key, QObject *receiver, std::function<void(const std::optional<Draft> &)> done)
{
    // The QPointer becomes null if the receiver is destroyed before the read ends; `done` is then
    // skipped, but damage is still logged.
    QPointer<QObject> target(receiver);
    whenReady(this, QtConcurrent::run(&m_pool, [path = filePath(key), key] { return readFile(path, key); }),
              [this, key, target, done = std::move(done)](const ReadOutcome &outcome) {
                  if (!outcome.damage.isEmpty())
                      m_log.warn(QStringLiteral("Rascunho danificado descartado (%1, %2): %3")
                                     .arg(key.form, key.record, outcome.damage));
                  if (target)
                      done(outcome.draft);
              });
}

QFuture<int> DraftStore::prune(const QDateTime &now)
{
    auto promise = startedPromise<int>();
    // With kMaxAgeDays 30, a draft saved 31 days before `now` is removed and one saved 29 days
    // before is kept.
    const QDateTime oldest = now.addDays(-kMaxAgeDays);
    whenReady(this,
              QtConcurrent::run(&m_pool, [folder = m_folder, oldest, now] { return pruneFolder(folder, oldest, now); }),
              [this, promise](const PruneOutcome &outcome) {
                  for (const QString &damaged : outcome.damaged)
                      m_log.warn(QStringLiteral("Rascunho danificado descartado: ") + damaged);
                  // The count includes deleted temporary and damaged files.
                  fulfil(promise, outcome.removed);
              });
    return promise->future();
}

void DraftStore::waitForWrites()
{
    // Waits for reads and prunes queued in the pool as well as writes.
    m_pool.waitForDone();
}

} // namespace orvala
