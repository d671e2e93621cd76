// Prints the longest stall of the UI thread while the product editor
// prepares a 12-megapixel photo (read, orientation, scaling to 400 px on
// white, JPEG encoding). The stall is the longest gap between two ticks of a
// 1 ms timer on the UI thread; the same timer beside the same editor left
// idle for as long, measured in the same run, is the baseline. For scale,
// the time the same preparation takes when run on the UI thread itself is
// printed too: the freeze the editor would have without its worker.

#include "bench/benchbridge.h"
#include "ui/inventory/producteditor.h"
#include "ui/inventory/productphoto.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvala;

namespace {

// The longest gap, in ms, between ticks of a 1 ms timer while `running()`
// holds (after `start()`), or for `forMs` when no condition is given.
double longestGap(const std::function<void()> &start, const std::function<bool()> &running, qint64 *tookMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(1);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    start();
    while (running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    if (tookMs)
        *tookMs = clock.elapsed();
    return worst / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 3) % 256, ((x ^ y) * 13) % 256);
    }
    const QString path = dir.filePath(QStringLiteral("foto-12mp.jpg"));
    if (!image.save(path, "JPEG", 90)) {
        std::fprintf(stderr, "could not write the photo\n");
        return 1;
    }

    bench::BenchBridge bridge;
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    inventory::ProductEditor editor(catalogue, 0);
    editor.show();
    QCoreApplication::processEvents();

    constexpr int kRounds = 5;
    double worstPreparing = 0;
    double worstIdle = 0;
    qint64 totalMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        qint64 took = 0;
        worstPreparing = std::max(worstPreparing, longestGap([&] { editor.choosePhotoFile(path); },
                                                             [&] { return editor.isPreparingPhoto(); }, &took));
        totalMs += took;
        QElapsedTimer idle;
        worstIdle =
            std::max(worstIdle, longestGap([&] { idle.start(); }, [&] { return idle.elapsed() < took; }, nullptr));
    }
    QElapsedTimer direct;
    direct.start();
    const inventory::PreparedPhoto photo = inventory::preparePhoto(path);
    const qint64 onUiThread = direct.elapsed();

    std::printf("12-megapixel photo (4000x3000 JPEG) prepared %d times, %.0f ms each on average\n", kRounds,
                double(totalMs) / kRounds);
    std::printf("result: %dx%d JPEG data URL of %lld characters\n", photo.width, photo.height,
                static_cast<long long>(photo.dataUrl.size()));
    std::printf("longest UI stall while preparing:   %6.1f ms\n", worstPreparing);
    std::printf("longest UI stall, idle editor:      %6.1f ms (baseline)\n", worstIdle);
    std::printf("ratio preparing / idle:             %6.2f\n", worstIdle > 0 ? worstPreparing / worstIdle : 0.0);
    std::printf("same preparation on the UI thread:  %6lld ms (the freeze without the worker)\n",
                static_cast<long long>(onUiThread));
    return 0;
}
