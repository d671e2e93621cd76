// Prints the UI thread's longest stall while the label screen previews 100
// labels (ten products, ten copies each: the list, the layout and the first
// paint of the preview) and while it writes a 1000-label PDF (ten products,
// a hundred copies each, on its worker). The stall is the longest gap
// between two ticks of a 1 ms timer on the UI thread; the same timer beside
// the same screen left idle, measured in the same run, is the baseline. For
// scale, the time the same PDF takes when written on the UI thread itself is
// printed too: the freeze the screen would have without its worker.

#include "bench/benchbridge.h"
#include "bench/shell/stallmeter.h"
#include "ui/inventory/labellinesmodel.h"
#include "ui/inventory/labelpreview.h"
#include "ui/inventory/labelsview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace orvala;

namespace {

QJsonObject product(int i)
{
    return QJsonObject{{QStringLiteral("cod"), 1000 + i},
                       {QStringLiteral("nome"), QStringLiteral("Produto de demonstração número %1").arg(i)},
                       {QStringLiteral("codbrras"), QStringLiteral("78912345%1").arg(10000 + i)},
                       {QStringLiteral("vlrvnd"), 10.5 + i}};
}

// Fills the screen with ten products of `copies` copies each.
void fill(inventory::LabelsView &view, int copies)
{
    while (view.lines()->rowCount() > 0)
        view.lines()->removeAt(0);
    for (int i = 0; i < 10; ++i) {
        view.lines()->add(product(i));
        view.lines()->setCopies(i, QString::number(copies));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::BenchBridge bridge;
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    inventory::LabelsView view(catalogue, nullptr);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();

    constexpr int kRounds = 5;
    std::vector<double> previewGaps, previewCpu, pdfGaps, pdfCpu, idleGaps, idleCpu;
    qint64 pdfMs = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etiquetas.pdf"));
    for (int round = 0; round < kRounds; ++round) {
        // 100 labels previewed: the lines, the layout, the paint.
        bool previewed = false;
        QTimer::singleShot(0, &view, [&] {
            fill(view, 10);
            view.preview()->repaint();
            previewed = true;
        });
        const bench::Gap preview = bench::longestGap([&] { return previewed; }, 20);
        previewGaps.push_back(preview.wallMs);
        previewCpu.push_back(preview.cpuMs);

        // 1000 labels to a PDF on the worker.
        fill(view, 100);
        bool written = false;
        int pages = 0;
        QObject::connect(
            &view, &inventory::LabelsView::pdfWritten, &view,
            [&](const QString &, int n) {
                pages = n;
                written = true;
            },
            Qt::SingleShotConnection);
        QElapsedTimer took;
        took.start();
        QTimer::singleShot(0, &view, [&] { view.savePdf(path); });
        const bench::Gap pdf = bench::longestGap([&] { return written; }, 20);
        pdfMs += took.elapsed();
        pdfGaps.push_back(pdf.wallMs);
        pdfCpu.push_back(pdf.cpuMs);
        if (round == 0)
            std::printf("1000-label PDF: %d pages\n", pages);

        // The same screen idle for as long.
        QElapsedTimer idle;
        idle.start();
        const qint64 span = took.elapsed();
        const bench::Gap quiet = bench::longestGap([&] { return idle.elapsed() >= span; }, 20);
        idleGaps.push_back(quiet.wallMs);
        idleCpu.push_back(quiet.cpuMs);
    }
    QElapsedTimer direct;
    direct.start();
    view.sheet().writePdf(path);
    const qint64 onUiThread = direct.elapsed();

    const double idle = bench::median(idleGaps);
    std::printf("medians of %d rounds, longest gap of a 1 ms timer on the UI thread (wall / thread CPU):\n", kRounds);
    std::printf("idle screen (baseline):          %7.1f ms / %6.1f ms\n", idle, bench::median(idleCpu));
    std::printf("100 labels previewed:            %7.1f ms / %6.1f ms   ratio %.2f\n", bench::median(previewGaps),
                bench::median(previewCpu), idle > 0 ? bench::median(previewGaps) / idle : 0.0);
    std::printf("1000-label PDF on the worker:    %7.1f ms / %6.1f ms   ratio %.2f\n", bench::median(pdfGaps),
                bench::median(pdfCpu), idle > 0 ? bench::median(pdfGaps) / idle : 0.0);
    std::printf("PDF written in %.0f ms on average; the same PDF on the UI thread: %lld ms (the freeze without the "
                "worker)\n",
                double(pdfMs) / kRounds, static_cast<long long>(onUiThread));
    return 0;
}
