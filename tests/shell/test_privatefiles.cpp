/*
 * Checks, on Unix only, that the files holding server data end with owner-only permissions, and
 * that the data folder does too. Each writer (AppStore, LogState and LogViewer's download) runs
 * twice: once on a new path and once on a file that writeOpenToAll first makes mode 0644. This
 * covers both creating and tightening. The folder test runs privatefile::makeFolder on a nested
 * new path, on an existing 0755 folder and on a regular file standing where the folder should be.
 * On Windows both tests are skipped.
 */
#include "core/files/privatefile.h"
#include "core/log/logstate.h"
#include "tests/services/fakebridge.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/memorysecretstore.h"
#include "ui/shell/logviewer/logviewer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvala;
using namespace orvala::test;

namespace {

using Perm = QFileDevice::Permission;
// Only the nine rwx bits for owner, group and other are compared. QFile::permissions also reports
// the User flags for the current user, which would make equality depend on who runs the tests.
constexpr QFileDevice::Permissions kModeBits = Perm::ReadOwner | Perm::WriteOwner | Perm::ExeOwner | Perm::ReadGroup
                                               | Perm::WriteGroup | Perm::ExeGroup | Perm::ReadOther | Perm::WriteOther
                                               | Perm::ExeOther;

QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & kModeBits;
}

// Leaves a file at 0644, readable by group and others, so each writer must lower the mode of an
// existing file and not only set it at creation.
void writeOpenToAll(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("antigo\n");
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, Perm::ReadOwner | Perm::WriteOwner | Perm::ReadGroup | Perm::ReadOther));
}

} // namespace

// The store, the native log and a saved copy of the log hold server answers
// with customers' data: only their owner may read them, whether the file is
// new or was left readable by an older version.
TEST(PrivateFiles, TheClientsFilesAreReadableByTheirOwnerOnly)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the per-user profile folder restricts the files on Windows";
#else
    struct Case
    {
        const char *what;
        std::function<void(const QString &path)> write;
    };
    // Declared outside the cases so it outlives each AppStore built inside the store lambda, which
    // captures it by reference.
    MemorySecretStore secrets;
    const Case cases[] = {
        {"store",
         [&](const QString &path) {
             // The store goes out of scope when the lambda returns, before the file's mode is
             // read. An empty saveError means the save itself succeeded.
             AppStore store(secrets, path);
             store.setTheme(QStringLiteral("light"));
             ASSERT_TRUE(store.saveError().isEmpty());
         }},
        {"native log",
         [](const QString &path) {
             LogState log;
             log.set_log_path(path);
             log.append(QStringLiteral("RECV"), QStringLiteral("{\"cpf\":\"123.456.789-09\"}"));
         }},
        {"saved copy of the log",
         [](const QString &path) {
             FakeBridge bridge;
             bridge.nativeLog = {QStringLiteral("[t] [RECV] {\"fone\":\"11 99999-0000\"}")};
             ClientLog log;
             LogViewer viewer(bridge, log);
             // Swapping in a chooser that returns the test path lets download() write there
             // without any dialog. The path is captured by value.
             viewer.setSaveFileChooser([path](const QString &) { return path; });
             QSignalSpy finished(&viewer, &LogViewer::downloadFinished);
             viewer.download();
             // download finishes asynchronously. The test waits for one downloadFinished signal
             // and requires its first argument, the success flag, to be true.
             ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
             ASSERT_TRUE(finished.first().at(0).toBool());
         }},
    };
    for (const Case &c : cases) {
        // existed false exercises creation and true exercises an older, wider file. Each pair runs
        // in a fresh temporary folder, so the two never share a file.
        for (const bool existed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (existed ? ", existing file" : ", new file"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("arquivo"));
            if (existed)
                writeOpenToAll(path);
            c.write(path);
            ASSERT_TRUE(QFile::exists(path));
            // The expected result is 0600: no execute bit and no group or other bits, even where
            // the file started at 0644.
            EXPECT_EQ(modeOf(path), Perm::ReadOwner | Perm::WriteOwner);
        }
    }
#endif
}

TEST(PrivateFiles, TheDataFolderIsTheOwnersOnly)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the per-user profile folder restricts the folder on Windows";
#else
    // 0700: the owner needs execute on a folder to enter it, and nobody else gets any access.
    constexpr QFileDevice::Permissions kOwnerOnly = Perm::ReadOwner | Perm::WriteOwner | Perm::ExeOwner;
    QTemporaryDir dir;
    // Both a and b are missing, so makeFolder must create the whole chain. Only the final folder's
    // mode is checked.
    const QString made = dir.filePath(QStringLiteral("a/b/dados"));
    ASSERT_TRUE(privatefile::makeFolder(made));
    EXPECT_EQ(modeOf(made), kOwnerOnly);

    const QString existing = dir.filePath(QStringLiteral("existente"));
    ASSERT_TRUE(QDir().mkdir(existing));
    // Makes the existing folder 0755 so makeFolder has to narrow an already present folder, not
    // just create one.
    ASSERT_TRUE(QFile::setPermissions(existing, kOwnerOnly | Perm::ReadGroup | Perm::ExeGroup | Perm::ReadOther
                                                    | Perm::ExeOther));
    ASSERT_TRUE(privatefile::makeFolder(existing));
    EXPECT_EQ(modeOf(existing), kOwnerOnly);

    // A plain file where the folder should be is reported.
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file at the path makes makeFolder return false instead of counting the path as
    // done.
    EXPECT_FALSE(privatefile::makeFolder(blocker.fileName()));
#endif
}
