// Prints the figures of the Sales analyses, each against a baseline measured
// in the same run over the same scripted bridge (answers from worker threads
// after 2 ms):
// - the dashboard's eleven commands, from "Atualizar" until every panel is
//   filled and the view drawn, against the bare round trips of the same
//   eleven commands sent together, and the UI thread's longest stall while
//   the answers arrive;
// - a year of the order report (3,650 orders, eight pages of 500): from
//   "Gerar Relatório" until the result is shown and its printed pages laid
//   out for the preview, against the bare round trips of the eight pages.

#include "bench/benchbridge.h"
#include "bench/shell/stallmeter.h"
#include "ui/sales/salesdashboardview.h"
#include "ui/sales/salesreportsview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/reportarea.h"
#include "ui/shell/widgets/reportprinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvala;

namespace {

// Shared by the scripted reply and the page loop: in pages of 500, 3650 orders make seven full
// pages and a last one of 150.
constexpr int kYearOrders = 3650;

// Builds an array of n objects, calling row with 0 to n - 1.
QJsonArray rows(int n, const std::function<QJsonObject(int)> &row)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(row(i));
    return out;
}

// Gives the canned reply for a command, choosing by the text after the first dot; any command not
// listed gets an empty object.
QJsonObject answer(const QString &command, const QJsonObject &params)
{
    const QString name = command.section(u'.', 1);
    // Builds n ranked rows whose name and value keys the caller picks: ranked("vendedor", "total",
    // 8) gives rows from "Nome 0" with total 10000 and 40 orders, then "Nome 1" with 9963 and 39,
    // and so on.
    auto ranked = [](const char *label, const char *value, int n) {
        return rows(n, [=](int i) {
            return QJsonObject{{QLatin1StringView(label), QStringLiteral("Nome %1").arg(i)},
                               {QLatin1StringView(value), 10000.0 - i * 37},
                               {"total_pedidos", 40 - i},
                               {"ticket_medio", 120.5}};
        });
    };
    if (name == u"kpis")
        return {{"kpis", QJsonObject{{"total_vendas", 123456.7}, {"total_pedidos", 321}, {"ticket_medio", 384.6}}}};
    if (name == u"vendas_mensais")
        return {{"dados", rows(12, [](int i) { return QJsonObject{{"mes", i + 1}, {"total", 1000.0 * i}}; })}};
    if (name == u"vendas_produto")
        return {{"produtos", ranked("produto", "total_vendido", 10)}};
    if (name == u"metas_vendedores")
        return {{"vendedores", ranked("vendedor", "total", 8)}};
    if (name == u"performance_vendedores")
        return {{"vendedores", ranked("vendedor", "valor_total", 8)}};
    if (name == u"top_clientes")
        return {{"clientes", ranked("cliente", "total", 6)}};
    // Four rows, taking one letter of "VODC" each as the status, with counts 40, 31, 22 and 13.
    if (name == u"status")
        return {{"status", rows(4, [](int i) {
                     return QJsonObject{
                         {"stavnd", QString(QStringLiteral("VODC").at(i))}, {"qtd", 40 - i * 9}, {"total", 900.0 - i}};
                 })}};
    if (name == u"vendas_canal")
        return {{"canais", ranked("canal", "total", 5)}};
    if (name == u"vendas_hora_dia")
        return {{"horas", rows(12, [](int i) { return QJsonObject{{"hora", 8 + i}, {"quantidade", 10 + i % 5}}; })}};
    if (name == u"vendas_forma_pagamento")
        return {{"formas_pagamento", ranked("forma_pagamento", "total", 8)}};
    if (name == u"pedidos_abertos")
        return {{"pedidos", rows(15,
                                 [](int i) {
                                     return QJsonObject{{"numero_pedido", i},   {"data", "2025-01-10"},
                                                        {"cliente", "Cliente"}, {"vendedor", "Vendedor"},
                                                        {"itens", 3},           {"valor", 99.9},
                                                        {"dias_aberto", i * 3}};
                                 })},
                {"totais", QJsonObject{{"total_pedidos", 15}, {"valor_total", 1500}, {"max_dias_aberto", 42}}}};
    // Pages the year by the offset parameter: n = clamp(3650 - offset, 0, 500), so offset 3000
    // gives 500 rows, 3500 gives 150 and anything past 3650 gives none; cod continues across
    // pages, so offset 500 starts at 501.
    if (command == u"pdv.listarVendas") {
        const int offset = params.value(u"offset").toInt();
        const int n = std::clamp(kYearOrders - offset, 0, 500);
        return {{"total", kYearOrders}, {"vendas", rows(n, [offset](int i) {
                                             // Every seventh row (i % 7 == 0) has status "C", the
                                             // rest "F", and customer names cycle through 300.
                                             return QJsonObject{{"cod", offset + i + 1},
                                                                {"data_pedido", "2025-03-10T10:00:00"},
                                                                {"nomecli", QStringLiteral("Cliente %1").arg(i % 300)},
                                                                {"nomevend", "Vendedor"},
                                                                {"stavnd", i % 7 == 0 ? "C" : "F"},
                                                                {"qtditns", 3},
                                                                {"vlrtotliq", 123.45 + i}};
                                         })}};
    }
    // An empty object for every other command.
    return {};
}

// Sorts a copy and takes the element at size / 2, the upper middle for even sizes: 30 rounds give
// index 15; an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the event loop in slices of at most 5 ms until done() holds; a condition already true
// returns at once.
template <typename Done>
void spin(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every command is answered by answer() with its parameters, with 2 returned for each command
    // name.
    bench::BenchBridge bridge(
        answer, [](const QString &) { return 2; }, 11);
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    theme::ThemeManager themes;
    themes.apply(QStringLiteral("dark"));
    {
        // Waits until the connection attempt finishes so every later command goes through a
        // connected session.
        auto connected = session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                                 QStringLiteral("p"));
        spin([&] { return connected.isFinished(); });
    }
    constexpr int kRounds = 30;
    // March 2025, passed to every dashboard command except the monthly one, which takes only the
    // year.
    const QJsonObject period{{"ano", 2025}, {"mes", 3}};

    // The eleven bare round trips, sent together.
    std::vector<double> bare, view;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        QObject receiver;
        const QList<CommandCatalogue::Reply> replies{
            catalogue.dashboardKpis(period),
            catalogue.dashboardVendasMensais(2025),
            catalogue.dashboardVendasProduto(period, 10),
            catalogue.dashboardMetasVendedores(period, 10),
            catalogue.dashboardTopClientes(period, 6),
            catalogue.dashboardStatus(period),
            catalogue.dashboardVendasCanal(period),
            catalogue.dashboardVendasHoraDia(period),
            catalogue.dashboardVendasFormaPagamento(period),
            catalogue.dashboardPerformanceVendedores(period, 10),
            catalogue.dashboardPedidosAbertos(period, 15),
        };
        // Taken from the list itself, so adding or removing a command keeps the countdown right.
        int left = static_cast<int>(replies.size());
        for (const CommandCatalogue::Reply &reply : replies)
            whenReady(&receiver, reply, [&left](const Result<QJsonValue> &) { --left; });
        spin([&] { return left == 0; });
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    // Keeps the largest wall and CPU stall across all rounds, each on its own, so the two figures
    // may come from different rounds.
    bench::Gap worst;
    {
        sales::SalesDashboardView dashboard(catalogue, themes);
        dashboard.resize(1400, 900);
        dashboard.show();
        // Waits for the first load to finish; requiring runs() > 0 keeps the wait from ending
        // before that load has begun.
        spin([&] { return dashboard.frame()->batch()->runs() > 0 && !dashboard.frame()->isLoading(); });
        // One canvas the size of the dashboard, reused by every round.
        QImage canvas(dashboard.size(), QImage::Format_ARGB32);
        for (int r = 0; r < kRounds; ++r) {
            QElapsedTimer t;
            t.start();
            // Goes through the refresh button, as a click of "Atualizar" would.
            dashboard.frame()->refreshButton()->click();
            // Measures the UI thread's longest stall for as long as the dashboard is loading; the
            // answers arrive during this wait.
            const bench::Gap gap = bench::longestGap([&] { return !dashboard.frame()->isLoading(); }, 0);
            // Painting the whole view into the image puts the drawing inside the timed span.
            dashboard.render(&canvas); // drawn
            view.push_back(t.nsecsElapsed() / 1e6);
            worst.wallMs = std::max(worst.wallMs, gap.wallMs);
            worst.cpuMs = std::max(worst.cpuMs, gap.cpuMs);
        }
    }
    std::printf("sales dashboard, 11 commands answered after 2 ms on worker threads (%d rounds):\n", kRounds);
    std::printf("  bare round trips median %7.2f ms | \"Atualizar\" to drawn median %7.2f ms | ratio %.2f\n",
                median(bare), median(view), median(view) / median(bare));
    std::printf("  longest UI-thread stall while loading: %.2f ms wall, %.2f ms CPU\n", worst.wallMs, worst.cpuMs);

    // A year of the order report.
    constexpr int kReportRounds = 5;
    std::vector<double> barePages, report;
    for (int r = 0; r < kReportRounds; ++r) {
        QElapsedTimer t;
        t.start();
        QObject receiver;
        // Requests the eight pages one at a time, each waiting for its reply before the next, at
        // offsets 0, 500, and so on up to 3500.
        for (int offset = 0; offset < kYearOrders; offset += 500) {
            bool done = false;
            whenReady(&receiver,
                      catalogue.pdvListarVendas({{"dtainicio", "2025-01-01"},
                                                 {"dtafim", "2025-12-31"},
                                                 {"status", ""},
                                                 {"limite", 500},
                                                 {"offset", offset}}),
                      [&done](const Result<QJsonValue> &) { done = true; });
            spin([&] { return done; });
        }
        barePages.push_back(t.nsecsElapsed() / 1e6);

        // The view is built, shown and set to the order report before the timer restarts, so only
        // generation and layout are timed.
        sales::SalesReportsView reports(catalogue);
        reports.resize(1280, 900);
        reports.show();
        reports.select(sales::SalesReportsView::Kind::Orders);
        t.restart();
        reports.generate();
        spin([&] { return reports.resultShown(); });
        // The preview's pages: the same layout the preview window paints.
        const print::ReportLayout layout = print::layoutReport(reports.printedReport(), QSizeF(794, 1123));
        QCoreApplication::processEvents();
        report.push_back(t.nsecsElapsed() / 1e6);
        if (r == 0)
            std::printf("a year of the order report: %d orders, %d printed pages\n", kYearOrders, layout.pageCount);
    }
    // (3650 + 499) / 500 rounds up to 8, the number of pages fetched in each round.
    std::printf("  bare round trips of the %d pages median %7.2f ms | generated and laid out median %7.2f ms | "
                "ratio %.2f\n",
                (kYearOrders + 499) / 500, median(barePages), median(report), median(report) / median(barePages));
    return 0;
}
