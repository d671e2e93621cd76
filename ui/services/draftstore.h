#pragma once

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace orvala {

class ClientLog;

// Whose draft it is and of what: the connection profile, the company and the
// operator of the session, the form and its record ("novo" for a new one).
struct DraftKey
{
    QString profile{};
    QString company{};
    QString user{};
    QString form{};
    QString record{};

    QJsonObject toJson() const;
    bool operator==(const DraftKey &other) const = default;
    // The file's name: a digest of the parts, so that no record id or name
    // typed by anyone ever becomes part of a path.
    QString fileName() const;
};

// A draft as saved: when, and the form's values.
struct Draft
{
    QDateTime savedAt{};
    QJsonObject values{};
};

// Drafts of forms being typed, one small private file each in a folder of the
// data directory: a keystroke rewrites only the draft of that form (a few
// kilobytes), never the drafts of other forms, and a damaged file costs only
// its own draft. Files are written atomically (QSaveFile), readable and
// writable by their owner only, on one background thread in the order asked
// (a removal never overtakes the write before it), so the UI thread never
// waits for the disk.
class DraftStore : public QObject
{
    Q_OBJECT
public:
    // Drafts not written for this long are dropped at start.
    static constexpr int kMaxAgeDays = 30;

    DraftStore(QString folder, ClientLog &log, QObject *parent = nullptr);
    ~DraftStore() override;

    // "drafts" inside the data folder.
    static QString folderIn(const QString &dataDir);
    QString folder() const { return m_folder; }
    QString filePath(const DraftKey &key) const;

    // The session the drafts belong to (profile, company, operator); forms
    // name themselves and their record.
    void setScope(const QString &profile, const QString &company, const QString &user);
    DraftKey keyFor(const QString &form, const QString &record) const;

    // Saves `values` as the draft of `key`; a failure is logged (once until
    // a write succeeds again) and reported by writeFailed.
    void write(const DraftKey &key, const QJsonObject &values);
    void remove(const DraftKey &key);
    // The draft of `key`, delivered to `receiver` while it lives (nothing for
    // none). A damaged file is removed with one line in the log and reads as
    // none.
    void read(const DraftKey &key, QObject *receiver, std::function<void(const std::optional<Draft> &)> done);
    // Removes drafts written before `now` minus kMaxAgeDays, damaged ones and
    // temporary files left by a write that never finished; how many files went.
    QFuture<int> prune(const QDateTime &now);

    // Waits until everything asked so far is on disk (tests, shutdown).
    void waitForWrites();

Q_SIGNALS:
    void written(const QString &fileName);
    void writeFailed(const QString &fileName, const QString &message);

private:
    QString m_folder;
    ClientLog &m_log;
    QString m_profile;
    QString m_company;
    QString m_user;
    QSet<QString> m_failing;
    QThreadPool m_pool;
};

} // namespace orvala
