// Prints what a list screen costs with a 10,000-row unpaged answer: the rows
// handed to the list, then its first paint (columns fitted to their content,
// status pills and row actions drawn by the delegate, no widget per row),
// beside the first paint of a bare table over an empty model in the same run.
//
// Then sorting by a text column ("Nome") at 10,000 and 100,000 rows: from the
// click to the new order painted, and the UI thread's part of it (the call,
// the order applied, the paint; long lists sort on a worker), and a paint of 100,000 rows with a row's
// detail open beside the same paint with none open; and a row found by its
// id (a detail reopened after a reload) beside a scan of the same rows.

#include "core/bridge/commandbridge.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/rowsort.h"

#include <QApplication>
#include <QJsonArray>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvala;
using Clock = std::chrono::steady_clock;

namespace {

class NoBridge final : public CommandBridge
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
    QFuture<void> disconnect_server() override { return readyFuture(); }
    QFuture<void> set_log_path(const QString &) override { return readyFuture(); }
    QFuture<QStringList> get_logs() override { return readyFuture(QStringList()); }
    QFuture<void> clear_logs() override { return readyFuture(); }
};

QJsonArray answerRows(int n)
{
    const char *const statuses[] = {"A", "F", "C", "O"};
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"cod", i + 1},
                                {"nome", QStringLiteral("Cliente número %1 da Silva Comércio Ltda").arg(i)},
                                {"cgc", QStringLiteral("%1").arg(11222333000181LL + i)},
                                {"status", statuses[i % 4]},
                                {"data", "2026-11-03T10:00:00"},
                                {"valor", 1234.56 + i}});
    return rows;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    NoBridge bridge;
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    const QJsonArray rows = answerRows(10000);
    const CodeTable statuses({{QStringLiteral("A"), QStringLiteral("Aberto"), Tone::Info},
                              {QStringLiteral("F"), QStringLiteral("Finalizado"), Tone::Success},
                              {QStringLiteral("C"), QStringLiteral("Cancelado"), Tone::Danger}});

    std::vector<double> listMs, bareMs;
    for (int run = 0; run < 5; ++run) {
        {
            ListSpec spec;
            spec.title = QStringLiteral("Clientes");
            spec.rowsField = QStringLiteral("itens");
            spec.paging = ListSpec::Paging::Unpaged;
            spec.columns = {col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
                            col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                            col::document(QStringLiteral("CNPJ"), QStringLiteral("cgc")),
                            col::status(QStringLiteral("Status"), QStringLiteral("status"), statuses),
                            col::date(QStringLiteral("Data"), QStringLiteral("data")),
                            col::money(QStringLiteral("Valor"), QStringLiteral("valor")),
                            col::actions()};
            spec.rowActions = {{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("Editar")},
                               {QStringLiteral("delete"), QStringLiteral("trash"), QStringLiteral("Excluir")}};
            PagedList list(catalogue, spec);
            list.resize(1280, 800);
            list.show();
            QCoreApplication::processEvents();
            const auto start = Clock::now();
            list.feed(rows);
            list.grab(); // the first paint with the rows
            listMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        {
            QStandardItemModel model(0, 7);
            QTableView table;
            table.setModel(&model);
            table.resize(1280, 800);
            table.show();
            QCoreApplication::processEvents();
            const auto start = Clock::now();
            table.grab();
            bareMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::printf("list of 10,000 rows (unpaged): rows handed over to first paint, median of 5\n");
    std::printf("%-34s %10.2f ms\n", "list screen, 10,000 rows", median(listMs));
    std::printf("%-34s %10.2f ms\n", "bare table, no rows (baseline)", median(bareMs));
    std::printf("%-34s %10.1fx\n", "ratio", median(listMs) / std::max(median(bareMs), 1e-3));

    for (const int n : {10000, 100000}) {
        const QJsonArray many = answerRows(n);
        ListSpec spec;
        spec.title = QStringLiteral("Clientes");
        spec.rowsField = QStringLiteral("itens");
        spec.paging = ListSpec::Paging::Unpaged;
        spec.columns = {col::code(QStringLiteral("Cód."), QStringLiteral("cod")),
                        col::name(QStringLiteral("Nome"), QStringLiteral("nome")),
                        col::money(QStringLiteral("Valor"), QStringLiteral("valor"))};
        PagedList list(catalogue, spec);
        list.resize(1280, 800);
        list.show();
        list.feed(many);
        list.grab();
        std::vector<double> sortMs, uiMs, callMsList, applyMsList, paintMsList, plainPaintMs, detailPaintMs;
        JsonTableModel *model = list.model();
        auto settle = [model] {
            while (model->isSorting())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        };
        // The UI thread's part of a sort: the call, the new order applied (from
        // layoutAboutToBeChanged to sorted(), the view's relayout included)
        // and the paint that follows.
        double applyMs = 0;
        Clock::time_point applyStart;
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, model,
                         [&applyStart] { applyStart = Clock::now(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [&applyMs, &applyStart] {
            applyMs = std::chrono::duration<double, std::milli>(Clock::now() - applyStart).count();
        });
        for (int run = 0; run < 5; ++run) {
            // Sorted by another column first, so that nothing of an earlier
            // sort by "Nome" is left to reuse.
            model->sortBy(0, Qt::AscendingOrder);
            settle();
            list.grab();
            applyMs = 0;
            const auto start = Clock::now();
            model->sortBy(1, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            const double callMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            settle();
            const auto paintStart = Clock::now();
            list.grab();
            const auto end = Clock::now();
            sortMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            const double paintMs = std::chrono::duration<double, std::milli>(end - paintStart).count();
            uiMs.push_back(callMs + applyMs + paintMs);
            callMsList.push_back(callMs);
            applyMsList.push_back(applyMs);
            paintMsList.push_back(paintMs);
        }
        for (int run = 0; run < 5; ++run) {
            list.model()->setExpanded(JsonTableModel::kNoRow);
            list.table()->scrollToBottom();
            auto start = Clock::now();
            list.table()->viewport()->grab();
            plainPaintMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // A row near the end, scrolled to: its detail row is found
            // through the whole order.
            list.model()->setExpanded(list.model()->sourceRow(n - 20));
            list.table()->scrollToBottom();
            start = Clock::now();
            list.table()->viewport()->grab();
            detailPaintMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::printf("%d rows: sort by a text column until painted %8.2f ms, of it on the UI thread %8.2f ms; "
                    "paint with a detail open %8.2f ms, with none %8.2f ms (medians of 5)\n",
                    n, median(sortMs), median(uiMs), median(detailPaintMs), median(plainPaintMs));
        // The worker's part, run here: keys built, then the sort alone.
        std::vector<double> workMs, collatorMs;
        for (int run = 0; run < 5; ++run) {
            rowsort::Job job;
            job.rows = many;
            job.field = QStringLiteral("nome");
            auto start = Clock::now();
            const QCollator collator = rowsort::collator();
            collator.sortKey(QStringLiteral("a"));
            collatorMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            const rowsort::Outcome outcome = rowsort::run(job);
            workMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::printf("    UI thread: the call %.2f ms, the order applied %.2f ms, the paint %.2f ms; "
                    "the worker's sort alone %.2f ms (a collator made %.2f ms)\n",
                    median(callMsList), median(applyMsList), median(paintMsList), median(workMs), median(collatorMs));

        // A detail reopened after new rows: its row found by id. The first
        // look-up after the rows change makes the index; later ones use it.
        // Baseline: a scan of the same rows for the same id, as a search
        // without the index does.
        JsonTableModel ids;
        ids.setIdField(QStringLiteral("cod"));
        std::vector<double> firstUs, nextUs, scanUs;
        const QString last = QString::number(n);
        for (int run = 0; run < 5; ++run) {
            ids.setRows(many);
            auto start = Clock::now();
            const int found = ids.findId(last);
            firstUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            start = Clock::now();
            int again = JsonTableModel::kNoRow;
            for (int i = 0; i < 100; ++i)
                again = ids.findId(QString::number(n - i));
            nextUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 100);
            start = Clock::now();
            int scanned = JsonTableModel::kNoRow;
            for (int i = 0; i < many.size() && scanned == JsonTableModel::kNoRow; ++i) {
                if (json::text(many.at(i).toObject().value(QStringLiteral("cod"))) == last)
                    scanned = i;
            }
            scanUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (found != scanned || again != n - 100)
                std::fprintf(stderr, "findId disagrees with the scan\n");
        }
        std::printf("    a row found by id (the last one): first after new rows %.0f us (index made), then %.2f us; "
                    "a scan of the rows %.0f us (baseline; ratio %.0fx per later look-up)\n",
                    median(firstUs), median(nextUs), median(scanUs), median(scanUs) / std::max(median(nextUs), 1e-3));
    }
    return 0;
}
