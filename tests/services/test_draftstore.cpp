#include "tests/support/spin.h"
#include "ui/services/clientlog.h"
#include "ui/services/draftstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

struct Store
{
    Store() { store.setScope(QStringLiteral("perfil"), QStringLiteral("1"), QStringLiteral("ana")); }

    std::optional<Draft> read(const DraftKey &key)
    {
        std::optional<Draft> got;
        bool done = false;
        store.read(key, &store, [&](const std::optional<Draft> &draft) {
            got = draft;
            done = true;
        });
        spinUntil([&] { return done; });
        return got;
    }
    int warnings(const QString &part) const
    {
        int n = 0;
        for (const LogEntry &e : log.getEntries())
            n += e.msg.contains(part) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    ClientLog log;
    DraftStore store{DraftStore::folderIn(dir.path()), log};
};

const QJsonObject kValues{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}}}};

} // namespace

// Keys are made of a session's parts and of names and ids the forms give:
// the file's name is a digest, so an id such as "../../x" never leaves the
// folder, and each file is its owner's only.
TEST(DraftStore, WritesPrivateFilesNamedByDigestAndReadsThemBack)
{
    Store s;
    const DraftKey key = s.store.keyFor(QStringLiteral("titleEditor"), QStringLiteral("../../../etc/x"));
    s.store.write(key, kValues);
    s.store.waitForWrites();

    const QString path = s.store.filePath(key);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(s.store.folder()).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.json$")).match(key.fileName()).hasMatch());
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const std::optional<Draft> draft = s.read(key);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->values, kValues);
    EXPECT_LE(qAbs(draft->savedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);

    // Another operator, company or record has no draft here.
    EXPECT_FALSE(s.read(s.store.keyFor(QStringLiteral("titleEditor"), QStringLiteral("7"))).has_value());
    s.store.setScope(QStringLiteral("perfil"), QStringLiteral("1"), QStringLiteral("bruno"));
    EXPECT_FALSE(s.read(s.store.keyFor(QStringLiteral("titleEditor"), QStringLiteral("../../../etc/x"))).has_value());

    s.store.remove(key);
    s.store.waitForWrites();
    EXPECT_FALSE(QFile::exists(path));
}

// At start, drafts older than 30 days go, and so do damaged files (one log
// line each) and temporary files left by a write that never finished.
TEST(DraftStore, PruneDropsOldDamagedAndLeftOverFiles)
{
    Store s;
    const DraftKey key = s.store.keyFor(QStringLiteral("productEditor"), QStringLiteral("novo"));
    s.store.write(key, kValues);
    s.store.waitForWrites();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    struct Case
    {
        int daysLater;
        bool kept;
    };
    for (const Case &c : {Case{0, true}, Case{29, true}, Case{31, false}}) {
        SCOPED_TRACE(c.daysLater);
        await(s.store.prune(now.addDays(c.daysLater)));
        EXPECT_EQ(QFile::exists(s.store.filePath(key)), c.kept);
    }

    const QString damaged = QDir(s.store.folder()).filePath(QStringLiteral("damaged.json"));
    const QString leftOver = QDir(s.store.folder()).filePath(QStringLiteral("x.json.AbC123"));
    for (const QString &path : {damaged, leftOver}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{nao e json");
    }
    EXPECT_EQ(await(s.store.prune(now.addSecs(120))), 2);
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_FALSE(QFile::exists(leftOver));
    EXPECT_EQ(s.warnings(QStringLiteral("Rascunho danificado descartado: damaged.json")), 1);
}
