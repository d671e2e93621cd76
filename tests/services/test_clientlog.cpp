/*
 * Checks that ClientLog stores each message with its level name, its text and a UTC timestamp
 * string, in call order. It also checks that past a size limit the oldest entries are dropped in
 * one block. Listeners registered with onEntry are called on each new entry and can be removed
 * through the function that onEntry returns, even from inside a call. The last test swaps in a Qt
 * message handler to see which Qt channel each level is echoed on.
 */
#include "ui/services/clientlog.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

using orvala::ClientLog;
using orvala::LogEntry;

namespace {

// Filled by captureMessages only while it is installed as the Qt handler. It is global and lives
// across tests, so the echo test clears it before use.
QList<QPair<QtMsgType, QString>> g_messages;

void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    g_messages.append({type, text});
}

} // namespace

TEST(ClientLog, KeepsUtcTimeStampsLevelsAndOrder)
{
    ClientLog log;
    // A fixed clock makes the timestamp exact. The 42 ms come out zero-padded as ".042".
    log.setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(23, 5, 7, 42), Qt::UTC); });
    log.info(QStringLiteral("a"));
    log.warn(QStringLiteral("b"));
    log.error(QStringLiteral("c"));
    log.send(QStringLiteral("d"));
    log.recv(QStringLiteral("e"));
    log.debug(QStringLiteral("f"));

    const QList<LogEntry> entries = log.getEntries();
    ASSERT_EQ(entries.size(), 6);
    QStringList levels;
    for (const LogEntry &e : entries)
        levels << e.level + u'=' + e.msg;
    EXPECT_EQ(levels.join(u' '), QStringLiteral("INFO=a WARN=b ERROR=c SEND=d RECV=e DEBUG=f"));
    EXPECT_EQ(entries.first().ts, QStringLiteral("2024-03-09 23:05:07.042"));

    // A local time is written in UTC.
    EXPECT_EQ(ClientLog::formatTimestamp(QDateTime(QDate(2024, 1, 1), QTime(1, 0), QTimeZone(-3 * 3600))),
              QStringLiteral("2024-01-01 04:00:00.000"));
}

// 2001 entries push the log past its limit once. A single trim then removes the 500 oldest,
// leaving 1501 entries that start at "501".
TEST(ClientLog, The2001stEntryDropsTheOldest500)
{
    ClientLog log;
    for (int i = 1; i <= 2001; ++i)
        log.debug(QString::number(i));
    const QList<LogEntry> entries = log.getEntries();
    ASSERT_EQ(entries.size(), 1501);
    EXPECT_EQ(entries.first().msg, QStringLiteral("501"));
    EXPECT_EQ(entries.last().msg, QStringLiteral("2001"));
}

TEST(ClientLog, ListenerThatUnsubscribesInsideItsCallDoesNotStopTheOthers)
{
    ClientLog log;
    QStringList seen;
    std::function<void()> removeFirst;
    // removeFirst is declared before it is assigned, so the lambda captures the std::function by
    // reference and calls the real remover during dispatch. The second and third listeners must
    // still get "1" even though the list changes mid-call.
    removeFirst = log.onEntry([&](const LogEntry &e) {
        seen << u"first:" + e.msg;
        removeFirst();
    });
    auto removeSecond = log.onEntry([&](const LogEntry &e) { seen << u"second:" + e.msg; });
    log.onEntry([&](const LogEntry &e) { seen << u"third:" + e.msg; });

    log.info(QStringLiteral("1"));
    log.info(QStringLiteral("2"));
    removeSecond();
    removeSecond(); // a second removal does nothing
    log.info(QStringLiteral("3"));
    EXPECT_EQ(seen.join(u' '), QStringLiteral("first:1 second:1 third:1 second:2 third:2 third:3"));
}

TEST(ClientLog, ClearEmptiesWithoutCallingListeners)
{
    ClientLog log;
    int calls = 0;
    log.onEntry([&](const LogEntry &) { ++calls; });
    log.info(QStringLiteral("a"));
    log.clear();
    EXPECT_TRUE(log.getEntries().isEmpty());
    // clear() empties the entries but does not notify. The count stays at 1 until a new entry
    // arrives.
    EXPECT_EQ(calls, 1);
    log.info(QStringLiteral("b"));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(log.getEntries().size(), 1);
    EXPECT_EQ(log.getEntries().first().msg, QStringLiteral("b"));
}

TEST(ClientLog, RemovingAListenerAfterTheLogIsGoneIsHarmless)
{
    std::function<void()> remove;
    {
        ClientLog log;
        remove = log.onEntry([](const LogEntry &) {});
    }
    // The remover outlives the log and must be a no-op once the log is destroyed.
    remove();
}

TEST(ClientLog, EchoesOnTheChannelOfTheLevel)
{
    ClientLog log;
    log.setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(10, 0), Qt::UTC); });
    g_messages.clear();
    // The previous handler is saved and put back before any ASSERT runs. A failing assertion then
    // cannot leave captureMessages installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    log.error(QStringLiteral("e"));
    log.warn(QStringLiteral("w"));
    log.info(QStringLiteral("i"));
    log.send(QStringLiteral("s"));
    qInstallMessageHandler(previous);

    ASSERT_EQ(g_messages.size(), 4);
    EXPECT_EQ(g_messages[0].first, QtCriticalMsg);
    EXPECT_EQ(g_messages[1].first, QtWarningMsg);
    // Both INFO and SEND go to the debug channel. ERROR goes to critical and WARN to warning.
    EXPECT_EQ(g_messages[2].first, QtDebugMsg);
    EXPECT_EQ(g_messages[3].first, QtDebugMsg);
    EXPECT_EQ(g_messages[0].second, QStringLiteral("[2024-03-09 10:00:00.000] [ERROR] e"));
}
