/*
 * Checks LogState, a list of formatted entries held in memory that can also be written to a file.
 * Each test appends entries through append, either with a level and text or with a level, prefix
 * and text. It then reads them back through get_logs() and, via fileLines, from the file on disk.
 * Together the tests pin down the line format and the 2000-entry memory bound. They also cover
 * when the file is opened, closed and rotated, how long texts are cut, and that entries appended
 * from several threads keep their order.
 */
#include "core/log/logstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace orvala;

namespace {

// Reads a whole log file as UTF-8 and splits it on line feeds. A file that cannot be opened gives
// an empty list, so a missing file shows up as a size mismatch in the caller. An empty file splits
// into one empty string, which the check below removes, leaving no lines.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    EXPECT_EQ(lines.takeLast(), QString()); // every line ends with a line feed
    return lines;
}

} // namespace

TEST(LogState, FormatsLocalTimeWithMillisecondsAndLevel)
{
    LogState log;
    log.append(QStringLiteral("SEND"), QStringLiteral("CMD x ← {}"));
    const QStringList lines = log.get_logs();
    ASSERT_EQ(lines.size(), 1);
    // The pattern fixes the time stamp to a date, a time with exactly three millisecond digits,
    // then the level in brackets and the text exactly as given, non-ASCII arrow and braces
    // included.
    static const QRegularExpression form(
        QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[SEND\] CMD x ← \{\}$)"));
    EXPECT_TRUE(form.match(lines.first()).hasMatch()) << lines.first().toStdString();
}

TEST(LogState, TrimsTheOldestFiveHundredWhenPassingTwoThousand)
{
    LogState log;
    // Memory holds up to 2000 entries. The 2001st drops the oldest 500 at once, so 2000 + 1 - 500
    // = 1501 remain and the first one kept is entry 501.
    for (int i = 1; i <= 2000; ++i)
        log.append(QStringLiteral("INFO"), QString::number(i));
    EXPECT_EQ(log.get_logs().size(), 2000);
    log.append(QStringLiteral("INFO"), QStringLiteral("2001"));
    const QStringList lines = log.get_logs();
    ASSERT_EQ(lines.size(), 1501);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] [INFO] 501")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] [INFO] 2001")));
}

TEST(LogState, FileGetsOnlyEntriesAfterThePathIsSetAndSurvivesClear)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.log"));
    const QString second = dir.filePath(QStringLiteral("b.log"));
    LogState log;
    EXPECT_TRUE(log.get_logs().isEmpty());
    // Only entries appended while a path is set reach that file. This entry comes before
    // set_log_path and stays in memory only. clear_logs empties memory but not the file, and
    // switching paths sends later entries to the new file only.
    log.append(QStringLiteral("INFO"), QStringLiteral("antes"));
    log.set_log_path(first);
    log.append(QStringLiteral("INFO"), QStringLiteral("um"));
    log.clear_logs();
    EXPECT_TRUE(log.get_logs().isEmpty());
    log.append(QStringLiteral("ERROR"), QStringLiteral("dois ção"));
    log.set_log_path(second);
    log.append(QStringLiteral("INFO"), QStringLiteral("tres"));

    const QStringList a = fileLines(first);
    ASSERT_EQ(a.size(), 2);
    EXPECT_TRUE(a[0].endsWith(QStringLiteral("[INFO] um")));
    EXPECT_TRUE(a[1].endsWith(QStringLiteral("[ERROR] dois ção")));
    const QStringList b = fileLines(second);
    ASSERT_EQ(b.size(), 1);
    EXPECT_TRUE(b[0].endsWith(QStringLiteral("[INFO] tres")));
    // Memory holds the two entries appended after clear_logs.
    EXPECT_EQ(log.get_logs().size(), 2);
}

TEST(LogState, UnwritablePathsAreIgnoredSilently)
{
    QTemporaryDir dir;
    LogState log;
    // A missing folder, a directory and an empty path each fail to open as a file. append still
    // records each entry in memory and reports nothing.
    for (const QString &path : {dir.filePath(QStringLiteral("nao/existe/x.log")), dir.path(), QString()}) {
        log.set_log_path(path);
        log.append(QStringLiteral("INFO"), path);
    }
    EXPECT_EQ(log.get_logs().size(), 3);
}

// The file stays open between entries: every entry is in it at once, and an
// entry that could not be written does not stop the later ones.
TEST(LogState, EachEntryIsInTheFileAtOnceAndAFolderThatAppearsLaterIsUsed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    const QString path = folder + QStringLiteral("/orvala-erp.log");
    LogState log;
    log.set_log_path(path);
    // This entry is appended while the folder is missing, so it never reaches the file; the counts
    // below start from the first entry after mkpath.
    log.append(QStringLiteral("INFO"), QStringLiteral("sem pasta"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 1; i <= 3; ++i) {
        log.append(QStringLiteral("INFO"), QStringLiteral("linha %1").arg(i));
        // Reading right after each append shows the entry is already written, not held back until
        // the file is closed.
        const QStringList lines = fileLines(path);
        ASSERT_EQ(lines.size(), i);
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("linha %1").arg(i)));
    }
    // A new path closes the old file; the old one keeps what it got.
    log.set_log_path(dir.filePath(QStringLiteral("outro.log")));
    log.append(QStringLiteral("INFO"), QStringLiteral("depois"));
    EXPECT_EQ(fileLines(path).size(), 3);
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("outro.log"))).size(), 1);
    EXPECT_EQ(log.get_logs().size(), 5);
}

TEST(LogState, KeepsTheFirst64KiBOfALongTextAndItsSize)
{
    LogState log;
    // A multi-byte character across the cut is left out whole.
    const QByteArray text = QByteArray(LogState::kMaxTextBytes - 1, 'a') + "ção" + QByteArray(100000, 'b');
    // kMaxTextBytes - 1 single-byte letters leave one byte of room, but the next character takes
    // two bytes in UTF-8. The cut therefore keeps only the letters, the suffix reports the full
    // size of text, and the prefix argument is kept whole outside the limit.
    log.append(QStringLiteral("RECV"), QByteArray("CMD x ← "), text);
    log.append(QStringLiteral("INFO"), QByteArray(LogState::kMaxTextBytes, 'c'));
    const QStringList lines = log.get_logs();
    ASSERT_EQ(lines.size(), 2);
    const QString first = lines[0].mid(lines[0].indexOf(QStringLiteral("CMD x")));
    EXPECT_EQ(first, QStringLiteral("CMD x ← ") + QString(LogState::kMaxTextBytes - 1, u'a')
                         + QStringLiteral("… (%1 bytes)").arg(text.size()));
    EXPECT_TRUE(lines[1].endsWith(QString(LogState::kMaxTextBytes, u'c'))); // exactly at the bound: whole
}

TEST(LogState, RotatesTheFileAtItsLimitKeepingThePreviousOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvala-erp.log"));
    LogState log;
    log.setFileLimit(200);
    log.set_log_path(path);
    for (int i = 1; i <= 12; ++i)
        log.append(QStringLiteral("INFO"), QStringLiteral("linha %1 ").arg(i, 2, 10, QLatin1Char('0')));
    // Each line is 43 bytes: four fit in 200.
    const QStringList current = fileLines(path);
    const QStringList previous = fileLines(path + QStringLiteral(".1"));
    ASSERT_EQ(current.size(), 4);
    ASSERT_EQ(previous.size(), 4);
    EXPECT_TRUE(previous.first().endsWith(QStringLiteral("linha 05 ")));
    EXPECT_TRUE(current.first().endsWith(QStringLiteral("linha 09 ")));
    EXPECT_TRUE(current.last().endsWith(QStringLiteral("linha 12 ")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".2")));
    EXPECT_LE(QFileInfo(path).size(), 200);
    EXPECT_EQ(log.get_logs().size(), 12); // memory is bounded on its own
}

// Entries appended in a burst from several threads all reach the file, each
// thread's in the order appended and in the order the memory holds them. The
// burst is longer than the memory keeps: the file keeps everything.
TEST(LogState, EveryEntryOfABurstFromSeveralThreadsIsInTheFileInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvala-erp.log"));
    constexpr int kPerThread = 3000;
    QStringList inMemory;
    {
        // The LogState lives only in this block, so it is destroyed before the file is read below.
        LogState log;
        log.set_log_path(path);
        auto burst = [&log](const QString &name) {
            for (int i = 0; i < kPerThread; ++i)
                log.append(QStringLiteral("SEND"), QByteArray("CMD ") + name.toUtf8() + ' ', QByteArray::number(i));
        };
        std::thread a(burst, QStringLiteral("a"));
        std::thread b(burst, QStringLiteral("b"));
        a.join();
        b.join();
        inMemory = log.get_logs();
    }
    const QStringList lines = fileLines(path);
    // Two threads of 3000 give 6000 entries, three times the 2000 kept in memory.
    ASSERT_EQ(lines.size(), 2 * kPerThread);
    int next[2] = {0, 0};
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QStringLiteral("] [SEND] CMD "));
        ASSERT_GE(at, 0) << line.toStdString();
        // 13 is the length of "] [SEND] CMD ", which leaves text such as "a 17": the thread name,
        // then its sequence number.
        const QStringList parts = line.mid(at + 13).split(u' ');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        const int which = parts[0] == u"a" ? 0 : 1;
        EXPECT_EQ(parts[1].toInt(), next[which]++) << line.toStdString();
    }
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
    // The entries still in memory must equal the last lines of the file, in the same order.
    EXPECT_EQ(lines.mid(lines.size() - inMemory.size()), inMemory);
}
