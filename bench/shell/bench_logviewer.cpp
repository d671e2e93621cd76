// Prints what it costs the log viewer to take one poll of a full native log
// (2000 lines, 10 of them new, the 10 oldest gone), against rebuilding the
// whole list from the same lines, measured in the same run. Both include the
// event-loop pass that lays out and paints the visible rows.
//
// Then the viewer opened on a full log of long answers: 2000 lines of 64 KiB
// (the most of one text the native log keeps), the UI thread's longest stall
// until the rows are shown, beside the same lines of 200 bytes.

#include "bench/shell/stallmeter.h"
#include "core/bridge/commandbridge.h"
#include "core/log/logstate.h"
#include "ui/services/clientlog.h"
#include "ui/services/whenready.h"
#include "ui/shell/logviewer/loglinemodel.h"
#include "ui/shell/logviewer/logsync.h"
#include "ui/shell/logviewer/logtext.h"
#include "ui/shell/logviewer/logviewer.h"

#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvala;
using Clock = std::chrono::steady_clock;

namespace {

class LogBridge final : public CommandBridge
{
public:
    QFuture<Result<QString>> connect_orvala(const ConnectArgs &) override
    {
        return readyFuture(Result<QString>::failure(QStringLiteral("sem servidor")));
    }
    QFuture<Result<QJsonValue>> send_command(const QString &, const QString &, const QString &) override
    {
        return readyFuture(Result<QJsonValue>::failure(QStringLiteral("sem servidor")));
    }
    QFuture<void> disconnect_server() override { return done(); }
    QFuture<void> set_log_path(const QString &) override { return done(); }
    QFuture<QStringList> get_logs() override { return readyFuture(lines); }
    QFuture<void> clear_logs() override { return done(); }

    QStringList lines;

private:
    static QFuture<void> done() { return readyFuture(); }
};

QString line(int n)
{
    return QStringLiteral(
               "[2024-05-02 10:%1:%2.%3] [%4] {\"command\":\"produto.listar\",\"data\":{\"busca\":\"item %5\","
               "\"limite\":50,\"offset\":0},\"request_id\":\"b1c2d3e4-%5\",\"token\":\"********\"}")
        .arg(n / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(n / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 1000, 3, 10, QLatin1Char('0'))
        .arg(n % 2 ? QStringLiteral("RECV") : QStringLiteral("SEND"))
        .arg(n);
}

QStringList window(int first)
{
    QStringList out;
    out.reserve(2000);
    for (int n = first; n < first + 2000; ++n)
        out << line(n);
    return out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRounds = 60;

    LogBridge bridge;
    ClientLog log;
    LogViewer viewer(bridge, log);
    viewer.resize(1100, 700);
    viewer.setPollInterval(3'600'000); // polls only when this program asks
    bridge.lines = window(0);
    viewer.show();
    QCoreApplication::processEvents();

    // Incremental: every poll sees 10 new lines and 10 fewer old ones.
    std::vector<double> incremental;
    int first = 0;
    for (int i = 0; i < kRounds; ++i) {
        first += 10;
        bridge.lines = window(first);
        const auto start = Clock::now();
        viewer.refresh();
        while (viewer.nativeModel()->data(viewer.nativeModel()->index(0)).toString()
               != logview::displayText(logview::nativeRow(bridge.lines.first())))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        incremental.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    // Baseline: the same lines turned into rows and the list replaced whole.
    std::vector<double> rebuild;
    LogLineModel *model = viewer.nativeModel();
    QListView *list = viewer.listOf(LogViewer::Tab::Native);
    for (int i = 0; i < kRounds; ++i) {
        first += 10;
        const QStringList lines = window(first);
        const auto start = Clock::now();
        QList<logview::LogRow> rows;
        rows.reserve(lines.size());
        for (const QString &l : lines)
            rows.append(logview::nativeRow(l));
        model->replace(rows);
        list->scrollToBottom();
        QCoreApplication::processEvents();
        rebuild.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    // What one event-loop pass that repaints the visible rows costs by itself.
    std::vector<double> repaint;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        list->viewport()->update();
        QCoreApplication::processEvents();
        repaint.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    // The update alone, without the event loop: finding the new lines and
    // changing the model, against making every row again.
    std::vector<double> updateOnly;
    std::vector<double> rebuildOnly;
    LogLineModel alone;
    QStringList kept = window(first);
    {
        QList<logview::LogRow> rows;
        for (const QString &l : kept)
            rows.append(logview::nativeRow(l));
        alone.replace(rows);
    }
    for (int i = 0; i < kRounds; ++i) {
        first += 10;
        const QStringList now = window(first);
        auto start = Clock::now();
        const logview::SyncPlan plan = logview::planSync(kept, now);
        QList<logview::LogRow> fresh;
        for (qsizetype k = plan.appendFrom; k < now.size(); ++k)
            fresh.append(logview::nativeRow(now.at(k)));
        alone.dropFront(plan.dropFront);
        alone.append(fresh);
        kept = now;
        updateOnly.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        start = Clock::now();
        QList<logview::LogRow> all;
        all.reserve(now.size());
        for (const QString &l : now)
            all.append(logview::nativeRow(l));
        LogLineModel other;
        other.replace(all);
        rebuildOnly.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    const double inc = median(incremental);
    const double full = median(rebuild);
    std::printf("log viewer, 2000-line native poll with 10 new lines (median of %d):\n", kRounds);
    std::printf("  incremental update : %8.3f ms\n", inc);
    std::printf("  whole-list rebuild : %8.3f ms\n", full);
    std::printf("  repaint alone      : %8.3f ms\n", median(repaint));
    std::printf("  without the event loop: incremental %.3f ms, rebuild %.3f ms, ratio %.3f\n", median(updateOnly),
                median(rebuildOnly), median(updateOnly) / median(rebuildOnly));
    std::printf("  ratio incremental / rebuild: %.2f\n", inc / full);

    // Opening on 2000 long lines against 2000 short ones.
    const QString longAnswer =
        QStringLiteral("{\"data\":{\"itens\":[") + QString(LogState::kMaxTextBytes, u'x') + QStringLiteral("]}}");
    auto openOn = [](const QStringList &lines) {
        LogBridge longBridge;
        longBridge.lines = lines;
        ClientLog clientLog;
        std::vector<double> stalls, totals;
        for (int round = 0; round < 5; ++round) {
            LogViewer opened(longBridge, clientLog);
            opened.resize(1100, 700);
            opened.setPollInterval(3'600'000);
            QElapsedTimer span;
            span.start();
            bool shown = false;
            const bench::Gap gap = bench::longestGap(
                [&] {
                    if (!shown) {
                        opened.show();
                        shown = true;
                    }
                    return opened.nativeModel()->rowCount() == lines.size();
                },
                30);
            stalls.push_back(gap.wallMs);
            totals.push_back(double(span.elapsed()));
        }
        return std::pair(bench::median(stalls), bench::median(totals));
    };
    QStringList longLines, shortLines;
    for (int n = 0; n < 2000; ++n) {
        longLines << line(n).section(u']', 0, 1) + u"] " + longAnswer;
        shortLines << line(n);
    }
    const auto [longStall, longTotal] = openOn(longLines);
    const auto [shortStall, shortTotal] = openOn(shortLines);
    std::printf("log viewer opened on 2000 lines (median of 5): longest UI stall, time to rows shown\n");
    std::printf("  lines of 64 KiB : stall %8.2f ms, shown after %8.1f ms\n", longStall, longTotal);
    std::printf("  lines of ~200 B : stall %8.2f ms, shown after %8.1f ms\n", shortStall, shortTotal);
    return 0;
}
