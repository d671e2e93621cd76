/*
 * Tests the log viewer at three levels: the text helpers that turn native lines and client entries
 * into rows, the sync planner that compares two snapshots of the native log, and the LogViewer
 * widget fed by a FakeBridge and a ClientLog. The widget tests build the viewer through the
 * fixture, which sets a 20 ms poll, and wait with spinUntil for polls to land before checking
 * models, tab titles and labels. Signal spies on the models check that a poll becomes row inserts
 * and removes rather than a reset. Deferred bridge reads let a test decide when an answer arrives
 * relative to a clear or a failed read.
 */
#include "tests/services/fakebridge.h"
#include "ui/services/clientlog.h"
#include "ui/shell/logviewer/loglinemodel.h"
#include "ui/shell/logviewer/logsync.h"
#include "ui/shell/logviewer/logtext.h"
#include "ui/shell/logviewer/logviewer.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using logview::LogRow;

namespace {

// Builds a native line with a bracketed time stamp, a bracketed level and the text "linha n". The
// seconds field is n / 1000 % 60 and the milliseconds n % 1000, both zero-padded. So n = 7 gives
// 00.007 and n = 2010 gives 02.010. Lines therefore stay distinct for n below 60000, which
// planSync needs to tell the snapshots apart.
QString nativeLine(int n, const char *level = "SEND")
{
    return QStringLiteral("[2024-05-02 10:00:%1.%2] [%3] linha %4")
        .arg(n / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 1000, 3, 10, QLatin1Char('0'))
        .arg(QLatin1StringView(level))
        .arg(n);
}

QStringList nativeLines(int from, int to)
{
    QStringList lines;
    for (int n = from; n < to; ++n)
        lines << nativeLine(n);
    return lines;
}

class LogViewerTest : public ::testing::Test
{
protected:
    // Builds a new viewer over the fixture's bridge and log, so tests fill bridge.nativeLog and
    // log first for the first read to see them. The short poll keeps spinUntil waits brief. show()
    // matters because a hidden viewer stops polling.
    LogViewer &open()
    {
        viewer = std::make_unique<LogViewer>(bridge, log);
        viewer->setPollInterval(20);
        viewer->resize(900, 400);
        viewer->show();
        return *viewer;
    }

    // A missing label yields a marker text instead of a null dereference, so the EXPECT reports a
    // mismatch rather than crashing.
    QString labelText(const char *name) const
    {
        auto *label = viewer->findChild<QLabel *>(QLatin1StringView(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }

    // The maximum > 0 check keeps a list that cannot scroll, where value and maximum are both 0,
    // from counting as settled at the end.
    bool settledAtEnd(QListView *list) const
    {
        return spinUntil([list] {
            const QScrollBar *bar = list->verticalScrollBar();
            return bar->maximum() > 0 && bar->value() == bar->maximum();
        });
    }

    // Declared before viewer, so the viewer is destroyed first, while the bridge and log it was
    // built over still exist.
    FakeBridge bridge;
    ClientLog log;
    std::unique_ptr<LogViewer> viewer;
};

} // namespace

// In the table, a space-separated time stamp and level are stripped even when the message itself
// holds brackets, and a level with no message gives empty text. A line lacking either bracketed
// part, or lacking the space between them, falls back to INFO and keeps the whole line as text.
// Native rows never carry a time.
TEST(LogText, NativeLinesShowTheirLevelAndLoseTheTimestamp)
{
    struct Case
    {
        QString line, level, text;
    };
    const Case cases[] = {
        {QStringLiteral("[2024-05-02 10:00:00.123] [SEND] {\"command\":\"auth.ping\"}"), QStringLiteral("SEND"),
         QStringLiteral("{\"command\":\"auth.ping\"}")},
        {QStringLiteral("[2024-05-02 10:00:00.123] [ERROR] falhou [x]"), QStringLiteral("ERROR"),
         QStringLiteral("falhou [x]")},
        {QStringLiteral("[ts] [RECV]"), QStringLiteral("RECV"), QString()},
        {QStringLiteral("linha sem prefixo"), QStringLiteral("INFO"), QStringLiteral("linha sem prefixo")},
        {QStringLiteral("[ts] sem nível"), QStringLiteral("INFO"), QStringLiteral("[ts] sem nível")},
        {QStringLiteral("[ts][SEND] junto"), QStringLiteral("INFO"), QStringLiteral("[ts][SEND] junto")},
        {QString(), QStringLiteral("INFO"), QString()},
    };
    for (const Case &c : cases) {
        const LogRow row = logview::nativeRow(c.line);
        EXPECT_EQ(row.level, c.level) << c.line.toStdString();
        EXPECT_EQ(row.text, c.text) << c.line.toStdString();
        EXPECT_TRUE(row.time.isEmpty());
    }
    // A row without a time shows only its bracketed level before the text.
    EXPECT_EQ(logview::displayText(logview::nativeRow(QStringLiteral("sem prefixo"))),
              QStringLiteral("[INFO] sem prefixo"));
}

// A client row keeps only the time of day from the entry's stamp. The filter "send" matches the
// SEND level and the word inside "Resend", so matching ignores case and looks at both level and
// message. An empty filter matches everything.
TEST(LogText, ClientEntriesShowTheTimeOfDayAndFilterOnMessageOrLevel)
{
    const LogEntry send{QStringLiteral("2024-05-02 13:14:15.678"), QStringLiteral("SEND"), QStringLiteral("auth.ping")};
    const LogEntry word{QStringLiteral("2024-05-02 13:14:16.000"), QStringLiteral("INFO"),
                        QStringLiteral("Resend feito")};
    const LogEntry other{QStringLiteral("2024-05-02 13:14:17.000"), QStringLiteral("RECV"), QStringLiteral("pong")};
    EXPECT_EQ(logview::clientRow(send).time, QStringLiteral("13:14:15.678"));
    EXPECT_EQ(logview::displayText(logview::clientRow(send)), QStringLiteral("13:14:15.678 [SEND] auth.ping"));
    const QString filter = QStringLiteral("send");
    EXPECT_TRUE(logview::matches(logview::clientRow(send), filter));
    EXPECT_TRUE(logview::matches(logview::clientRow(word), filter));
    EXPECT_FALSE(logview::matches(logview::clientRow(other), filter));
    EXPECT_TRUE(logview::matches(logview::clientRow(other), QString()));
    // A native line is searched whole, time stamp included.
    EXPECT_TRUE(logview::matches(logview::nativeRow(nativeLine(7)), QStringLiteral("10:00:00.007")));
}

// The six named levels plus the unknown TRACE must give seven different colours, and ERROR must
// lean red (red above blue).
TEST(LogText, LevelColoursAreFixedAndDistinct)
{
    const QStringList levels{QStringLiteral("ERROR"), QStringLiteral("WARN"), QStringLiteral("INFO"),
                             QStringLiteral("SEND"),  QStringLiteral("RECV"), QStringLiteral("DEBUG")};
    QSet<QRgb> seen;
    for (const QString &level : levels)
        seen.insert(logview::levelColour(level).rgb());
    seen.insert(logview::levelColour(QStringLiteral("TRACE")).rgb());
    EXPECT_EQ(seen.size(), levels.size() + 1);
    EXPECT_GT(logview::levelColour(QStringLiteral("ERROR")).red(),
              logview::levelColour(QStringLiteral("ERROR")).blue());
}

// The file name takes the UTC time with dashes in place of colons and drops the milliseconds.
// Native text joins the raw lines with newlines and no trailing one. Client text rebuilds each
// entry with its full bracketed stamp.
TEST(LogText, DownloadHoldsEveryEntryUnderATimeStampedName)
{
    EXPECT_EQ(logview::downloadFileName(QDateTime(QDate(2024, 5, 2), QTime(9, 8, 7, 654), Qt::UTC)),
              QStringLiteral("orvala-erp-log-2024-05-02T09-08-07.txt"));
    EXPECT_EQ(logview::nativeDownloadText({QStringLiteral("a"), QStringLiteral("[t] [SEND] b")}),
              QStringLiteral("a\n[t] [SEND] b"));
    EXPECT_EQ(logview::clientDownloadText(
                  {{QStringLiteral("2024-05-02 13:14:15.678"), QStringLiteral("WARN"), QStringLiteral("x")},
                   {QStringLiteral("2024-05-02 13:14:16.000"), QStringLiteral("INFO"), QStringLiteral("y")}}),
              QStringLiteral("[2024-05-02 13:14:15.678] [WARN] x\n[2024-05-02 13:14:16.000] [INFO] y"));
}

TEST(LogSync, FindsWhatWasAddedAndWhatWasTrimmed)
{
    struct Case
    {
        const char *name;
        QStringList before, now;
        bool replace;
        qsizetype drop, appendFrom;
    };
    const QStringList base = nativeLines(0, 6);
    const Case cases[] = {
        {"first read", {}, base, false, 0, 0},
        {"nothing new", base, base, false, 0, 6},
        {"lines added", base, nativeLines(0, 9), false, 0, 6},
        {"front trimmed, lines added", base, nativeLines(4, 12), false, 4, 2},
        {"front trimmed only", base, nativeLines(2, 6), false, 2, 4},
        {"cleared", base, {}, true, 0, 0},
        {"cleared and refilled", base, nativeLines(100, 103), true, 0, 0},
        {"shorter without overlap", base, nativeLines(50, 52), true, 0, 0},
    };
    for (const Case &c : cases) {
        const logview::SyncPlan plan = logview::planSync(c.before, c.now);
        EXPECT_EQ(plan.replace, c.replace) << c.name;
        if (!c.replace) {
            EXPECT_EQ(plan.dropFront, c.drop) << c.name;
            EXPECT_EQ(plan.appendFrom, c.appendFrom) << c.name;
        }
    }
}

TEST_F(LogViewerTest, APollOfAFullLogAppendsOnlyTheNewLines)
{
    bridge.nativeLog = nativeLines(0, 2000);
    open();
    // In Warning mode the tester reports model inconsistencies as warnings instead of aborting.
    // The spies attach after the first load, so they count only later polls.
    QAbstractItemModelTester tester(viewer->nativeModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 2000; }));
    QSignalSpy inserted(viewer->nativeModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(viewer->nativeModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(viewer->nativeModel(), &QAbstractItemModel::modelReset);

    // Unchanged polls change nothing.
    const int polls = bridge.getLogsCalls;
    // Two more calls past the snapshot guarantee at least one whole poll with unchanged data ran.
    ASSERT_TRUE(spinUntil([&] { return bridge.getLogsCalls >= polls + 2; }));
    EXPECT_EQ(inserted.size(), 0);

    // rowsInserted carries parent, first and last, so ten new lines arrive as rows 2000 to 2009.
    bridge.nativeLog += nativeLines(2000, 2010);
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 2010; }));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2000);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2009);

    // The native log drops its oldest lines once it is full.
    bridge.nativeLog = nativeLines(500, 2020);
    // 2020 - 500 leaves 1520 lines. The plan drops rows 0..499 in one removal and appends
    // 2010..2019 in a second insertion, with no reset. The tab title prints the count with a
    // thousands separator.
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->totalCount() == 1520; }));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 499);
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(viewer->nativeModel()->data(viewer->nativeModel()->index(0)).toString(),
              QStringLiteral("[SEND] linha 500"));
    EXPECT_EQ(viewer->findChild<QTabBar *>()->tabText(0), QStringLiteral("Core / TCP (1.520)"));
}

// Three native lines and three client entries. The unprefixed native line becomes row 2 with level
// INFO. Tab titles show totals, while the entry-count label follows the active tab and the filter.
TEST_F(LogViewerTest, FilterCountsAndEmptyStates)
{
    bridge.nativeLog = {nativeLine(1, "SEND"), nativeLine(2, "RECV"), QStringLiteral("sem prefixo")};
    log.send(QStringLiteral("auth.ping"));
    log.info(QStringLiteral("Resend concluído"));
    log.recv(QStringLiteral("pong"));
    open();
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 3; }));
    auto *tabs = viewer->findChild<QTabBar *>();
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Core / TCP (3)"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Frontend (3)"));
    EXPECT_EQ(labelText("logEntryCount"), QStringLiteral("3 entradas"));
    EXPECT_EQ(viewer->nativeModel()->data(viewer->nativeModel()->index(2), LogLineModel::LevelRole).toString(),
              QStringLiteral("INFO"));
    // Equal advances for 'i' and 'M' show the list uses a fixed-pitch font.
    const QFontMetrics mono(viewer->listOf(LogViewer::Tab::Native)->font());
    EXPECT_EQ(mono.horizontalAdvance(u'i'), mono.horizontalAdvance(u'M'));

    // The filter applies at once. "send" keeps the single SEND native line. On the client tab it
    // keeps the send entry and the "Resend" info entry, 2 of 3.
    viewer->setFilter(QStringLiteral("send"));
    EXPECT_EQ(viewer->nativeModel()->rowCount(), 1);
    EXPECT_EQ(labelText("logEntryCount"), QStringLiteral("1 entradas"));
    viewer->setActiveTab(LogViewer::Tab::Client);
    EXPECT_EQ(viewer->clientModel()->rowCount(), 2);
    EXPECT_EQ(labelText("logEntryCount"), QStringLiteral("2 entradas"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Frontend (3)")); // counts stay unfiltered

    // A filter that hides every row shows the empty-state label for the active tab.
    viewer->setFilter(QStringLiteral("nada disso"));
    EXPECT_TRUE(viewer->findChild<QLabel *>(QStringLiteral("clientLogEmpty"))->isVisible());
    EXPECT_EQ(labelText("clientLogEmpty"), QStringLiteral("Nenhum log frontend disponível"));
    // New entries that pass the filter show up under it.
    log.warn(QStringLiteral("nada disso aqui"));
    ASSERT_TRUE(spinUntil([&] { return viewer->clientModel()->rowCount() == 1; }));
    EXPECT_FALSE(viewer->findChild<QLabel *>(QStringLiteral("clientLogEmpty"))->isVisible());
}

TEST_F(LogViewerTest, NewEntriesArriveWithoutARefreshAndStopWhenTheScreenIsLeft)
{
    // Each source gets up to 500 ms to show its first row: the client log through its own
    // notification, the native log through the poll.
    open();
    log.info(QStringLiteral("primeira"));
    ASSERT_TRUE(spinUntil([&] { return viewer->clientModel()->rowCount() == 1; }, 500));
    bridge.nativeLog << nativeLine(1);
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 1; }, 500));

    // While hidden, the viewer makes no further getLogs calls and picks up no client entries over
    // 100 ms, so both sources pause.
    viewer->hide();
    const int polls = bridge.getLogsCalls;
    log.info(QStringLiteral("depois"));
    spinFor(100);
    EXPECT_EQ(bridge.getLogsCalls, polls);
    EXPECT_EQ(viewer->clientModel()->rowCount(), 1);
    viewer->show(); // read again on return
    ASSERT_TRUE(spinUntil([&] { return viewer->clientModel()->rowCount() == 2; }, 500));
}

TEST_F(LogViewerTest, TheClientLogTrimmingIsFollowedWithoutAReset)
{
    // Fills ClientLog to its cap, so the next entry makes it drop its oldest one.
    for (int i = 0; i < ClientLog::kMaxEntries; ++i)
        log.info(QStringLiteral("entrada %1").arg(i));
    open();
    ASSERT_EQ(viewer->clientModel()->rowCount(), ClientLog::kMaxEntries);
    QSignalSpy reset(viewer->clientModel(), &QAbstractItemModel::modelReset);
    log.info(QStringLiteral("a que passa do limite"));
    // The model must follow the trim with removes and inserts, reaching the log's size with no
    // reset and the newest entry as the last row.
    ASSERT_TRUE(spinUntil([&] { return viewer->clientModel()->totalCount() == log.getEntries().size(); }));
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(viewer->clientModel()->data(viewer->clientModel()->index(viewer->clientModel()->rowCount() - 1),
                                          LogLineModel::TextRole),
              QStringLiteral("a que passa do limite"));
}

TEST_F(LogViewerTest, ScrollingAwayTurnsAutoScrollOffAndBackToTheEndTurnsItOn)
{
    // Three hundred entries make the client list tall enough to scroll.
    for (int i = 0; i < 300; ++i)
        log.info(QStringLiteral("entrada %1").arg(i));
    open();
    viewer->setActiveTab(LogViewer::Tab::Client);
    QListView *list = viewer->listOf(LogViewer::Tab::Client);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_TRUE(settledAtEnd(list));
    ASSERT_TRUE(viewer->autoScroll());

    // setSliderPosition followed by a SliderMove action mimics a drag, which the viewer treats as
    // operator input. Staying 39 units from the end keeps auto-scroll on, and 40 turns it off, so
    // the tolerance lies below 40.
    const auto operatorMovesTo = [bar](int distanceFromEnd) {
        bar->setSliderPosition(bar->maximum() - distanceFromEnd);
        bar->triggerAction(QAbstractSlider::SliderMove);
    };
    operatorMovesTo(39);
    EXPECT_TRUE(viewer->autoScroll());
    operatorMovesTo(40);
    EXPECT_FALSE(viewer->autoScroll());
    auto *button = viewer->findChild<QPushButton *>(QStringLiteral("autoScrollButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Auto-scroll: OFF"));

    // Page-up parks the view away from the end. The 20 new entries must not move the bar while
    // auto-scroll is off.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int parked = bar->value();
    for (int i = 0; i < 20; ++i)
        log.info(QStringLiteral("nova %1").arg(i));
    spinFor(50);
    EXPECT_EQ(viewer->clientModel()->rowCount(), 320);
    EXPECT_EQ(bar->value(), parked); // the view stays where the operator left it

    // Reaching the maximum turns auto-scroll back on and updates the button. A new entry then
    // keeps the list pinned to the end.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(viewer->autoScroll());
    EXPECT_EQ(button->text(), QStringLiteral("Auto-scroll: ON"));
    log.info(QStringLiteral("segue o fim"));
    ASSERT_TRUE(spinUntil([&] { return viewer->clientModel()->rowCount() == 321; }));
    EXPECT_TRUE(settledAtEnd(list));

    // The button also toggles the state directly.
    button->click();
    EXPECT_FALSE(viewer->autoScroll());
}

TEST_F(LogViewerTest, DownloadSavesTheWholeActiveListEvenWhenFiltered)
{
    // The native list mixes prefixed and unprefixed lines. The fixed clock makes the client
    // entries' stamps, and so the saved file, predictable.
    bridge.nativeLog = {nativeLine(1, "SEND"), QStringLiteral("sem prefixo"), nativeLine(2, "RECV")};
    log.setClock([] { return QDateTime(QDate(2024, 5, 2), QTime(13, 14, 15, 678), Qt::UTC); });
    log.send(QStringLiteral("auth.ping"));
    log.recv(QStringLiteral("pong"));
    open();
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 3; }));
    // The filter narrows the view, but downloadText still returns every raw native line.
    viewer->setFilter(QStringLiteral("send"));
    EXPECT_EQ(viewer->downloadText(), bridge.nativeLog.join(u'\n'));

    QTemporaryDir dir;
    QString suggested;
    // The chooser receives the suggested file name and returns the path to write. An empty path is
    // never returned here.
    viewer->setSaveFileChooser([&](const QString &name) {
        suggested = name;
        return dir.filePath(QStringLiteral("saida.txt"));
    });
    viewer->setActiveTab(LogViewer::Tab::Client);
    QSignalSpy finished(viewer.get(), &LogViewer::downloadFinished);
    // The result arrives through downloadFinished(bool), so the test waits for the signal before
    // reading the file.
    viewer->download();
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(suggested.startsWith(u"orvala-erp-log-"));
    EXPECT_TRUE(suggested.endsWith(u".txt"));
    QFile file(dir.filePath(QStringLiteral("saida.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[2024-05-02 13:14:15.678] [SEND] auth.ping\n[2024-05-02 13:14:15.678] [RECV] pong"));

    // A file that cannot be written is reported, not lost silently.
    viewer->setSaveFileChooser([&](const QString &) { return dir.filePath(QStringLiteral("nao/existe/saida.txt")); });
    // A path inside folders that do not exist makes the write fail. downloadFinished then carries
    // false, and the status label explains.
    viewer->download();
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 2; }));
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_TRUE(labelText("logStatus").startsWith(u"Não foi possível salvar o log"));
}

TEST_F(LogViewerTest, ClearEmptiesBothLogsAndAReadFromBeforeDoesNotBringThemBack)
{
    bridge.nativeLog = nativeLines(0, 5);
    log.info(QStringLiteral("a"));
    open();
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 5; }));

    // With deferLogs the bridge parks the next read in pendingLogs. The wait ensures a read is in
    // flight when Clear is clicked.
    bridge.deferLogs = true;
    ASSERT_TRUE(spinUntil([&] { return !bridge.pendingLogs.isEmpty(); }));
    // Clear calls the bridge once and empties ClientLog and both models right away, without
    // waiting for a poll.
    viewer->findChild<QPushButton *>(QStringLiteral("clearLogsButton"))->click();
    EXPECT_EQ(bridge.clearLogsCalls, 1);
    EXPECT_TRUE(log.getEntries().isEmpty());
    EXPECT_EQ(viewer->nativeModel()->rowCount(), 0);
    EXPECT_EQ(viewer->clientModel()->rowCount(), 0);
    // Answering the stale read with the old lines must not refill the list, so reads issued before
    // a clear are ignored.
    fulfil(bridge.pendingLogs.takeFirst(), nativeLines(0, 5)); // read before the clear
    spinFor(50);
    EXPECT_EQ(viewer->nativeModel()->rowCount(), 0);
    EXPECT_EQ(viewer->findChild<QTabBar *>()->tabText(0), QStringLiteral("Core / TCP (0)"));
}

TEST_F(LogViewerTest, AFailedReadKeepsTheList)
{
    bridge.nativeLog = nativeLines(0, 3);
    open();
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 3; }));
    bridge.deferLogs = true;
    ASSERT_TRUE(spinUntil([&] { return !bridge.pendingLogs.isEmpty(); }));
    // Finishing with no lines stands for a failed read. The model keeps its three rows instead of
    // treating the result as an empty log.
    bridge.pendingLogs.takeFirst()->finish(); // no lines: the read failed
    spinFor(50);
    EXPECT_EQ(viewer->nativeModel()->rowCount(), 3);
}

// Long lines show a preview; the whole text stays reachable, from the row
// and on screen, and the filter still searches all of it.
TEST(LogText, ALongLineShowsAPreviewAndKeepsTheWholeLine)
{
    // A message of exactly kPreviewChars stays whole. A longer one is cut to kPreviewChars with a
    // size suffix rounded up to whole thousands, so 100'000 gives 100 KB and 100'001 gives 101 KB.
    struct Case
    {
        qsizetype size;
        bool clipped;
        QString suffix;
    };
    const Case cases[] = {
        {logview::kPreviewChars, false, {}},
        {logview::kPreviewChars + 1, true, QStringLiteral("… (3 KB)")},
        {100'000, true, QStringLiteral("… (100 KB)")},
        {100'001, true, QStringLiteral("… (101 KB)")},
    };
    for (const Case &c : cases) {
        QString message(c.size, u'x');
        // Only the whole text contains the final 'Z'. displayText must not show it, yet matches
        // with "xz" must still find it, which also relies on case-insensitive matching.
        message[c.size - 1] = u'Z'; // only in the whole text
        const QString line = QStringLiteral("[2024-05-02 10:00:00.000] [RECV] ") + message;
        // Native rows and client rows must clip the same way.
        for (const LogRow &row :
             {logview::nativeRow(line),
              logview::clientRow({QStringLiteral("2024-05-02 10:00:00.000"), QStringLiteral("RECV"), message})}) {
            EXPECT_EQ(logview::wholeText(row), message) << c.size;
            EXPECT_TRUE(logview::matches(row, QStringLiteral("xz"))) << c.size;
            if (!c.clipped) {
                EXPECT_EQ(row.text, message);
                continue;
            }
            EXPECT_EQ(row.text, QStringView(message).left(logview::kPreviewChars) + c.suffix) << c.size;
            EXPECT_FALSE(logview::displayText(row).contains(u'Z'));
        }
    }
    // A surrogate pair at the cut stays whole.
    QString emoji(logview::kPreviewChars - 1, u'a');
    // The cut would fall between the two UTF-16 halves of the emoji. The preview stops before the
    // pair, keeping kPreviewChars - 1 letters.
    emoji += QString::fromUtf8("😀") + QString(500, u'b');
    EXPECT_EQ(logview::nativeRow(emoji).text, QString(logview::kPreviewChars - 1, u'a') + QStringLiteral("… (3 KB)"));
}

TEST_F(LogViewerTest, AWholeLongLineOpensFromItsRow)
{
    // A 150'000-character answer. TextRole must return only the short preview, while WholeTextRole
    // returns the full line.
    const QString answer = QStringLiteral("{\"data\":\"") + QString(150'000, u'y') + QStringLiteral("fim\"}");
    bridge.nativeLog = QStringList{nativeLine(1), QStringLiteral("[2024-05-02 10:00:00.002] [RECV] ") + answer};
    open();
    ASSERT_TRUE(spinUntil([&] { return viewer->nativeModel()->rowCount() == 2; }));
    const QModelIndex row = viewer->nativeModel()->index(1);
    EXPECT_LT(row.data(LogLineModel::TextRole).toString().size(), logview::kPreviewChars + 20);
    EXPECT_EQ(row.data(LogLineModel::WholeTextRole).toString(), answer);

    // showWholeLine opens the row's whole text in a read-only plain-text editor named logLineText.
    viewer->showWholeLine(1);
    auto *text = viewer->findChild<QPlainTextEdit *>(QStringLiteral("logLineText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), answer);
    EXPECT_TRUE(text->isReadOnly());
}
