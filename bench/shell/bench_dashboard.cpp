// Prints the longest stall of the UI thread while a dashboard loads: eleven
// commands in flight at once (the Sales dashboard's), answered by a scripted
// bridge from worker threads after 5 to 80 ms each, every answer filling its
// panel (cards, line and bar charts, ranked lists, donuts, an alert list and
// two tables) as it arrives. The stall is the longest gap between two ticks
// of a 1 ms timer on the UI thread; the same timer beside a bare window of
// the same size, measured in the same run, is the baseline. On a machine
// busy with other work the wall-clock gaps include time the UI thread was
// not scheduled at all, so the UI thread's own CPU time between two ticks is
// printed too (Linux): that is the work the dashboard itself did in one go.

#include "bench/benchbridge.h"
#include "bench/shell/salesdashboard.h"
#include "bench/shell/stallmeter.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/charts/chartpoint.h"
#include "ui/shell/charts/donutchart.h"
#include "ui/shell/charts/monthlinechart.h"
#include "ui/shell/charts/rankedbarlist.h"
#include "ui/shell/charts/verticalbarchart.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/alertlist.h"
#include "ui/shell/widgets/dashboardframe.h"
#include "ui/shell/widgets/dashboardpanel.h"
#include "ui/shell/widgets/formatters.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/statcard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __linux__
#include <time.h>
#endif

using namespace orvala;
using bench::Gap;
using bench::longestGap;
using bench::median;

namespace {

// Builds a JSON array by calling row once for each index from 0 to n - 1, in order, so a row maker
// can number its fields by position; n of zero gives an empty array.
QJsonArray list(int n, const std::function<QJsonObject(int)> &row)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(row(i));
    return out;
}

// Scripted reply for the bridge. It keeps everything after the first dot of the command, so
// "grp.kpis" is matched as "kpis". The product, seller, client, performance and order lists get
// rows entries; the other lists have fixed lengths. Any name not matched below falls through to
// the order table at the end.
QJsonObject answer(const QString &command, int rows)
{
    const QString name = command.section(u'.', 1);
    // Row maker for the simple ranked lists: the named field holds "<value> <i>", with totals
    // growing with the index. For example, i = 2 with "Produto" gives "Produto 2", total 3000 and
    // total_vendido 2700.
    auto named = [](const char *field, const char *value) {
        return [field, value](int i) {
            return QJsonObject{{QLatin1StringView(field), QStringLiteral("%1 %2").arg(QLatin1StringView(value)).arg(i)},
                               {QStringLiteral("total"), 1000.0 * (i + 1)},
                               {QStringLiteral("total_vendido"), 900.0 * (i + 1)}};
        };
    };
    if (name == u"kpis")
        return {{QStringLiteral("kpis"),
                 QJsonObject{{"total_vendas", 123456.78}, {"total_pedidos", 321}, {"ticket_medio", 384.6}}}};
    if (name == u"vendas_mensais")
        return {{QStringLiteral("dados"), list(12, [](int i) {
                     return QJsonObject{{"mes", i + 1}, {"total", 10000.0 + i * 731}};
                 })}};
    if (name == u"vendas_produto")
        return {{QStringLiteral("produtos"), list(rows, named("produto", "Produto"))}};
    if (name == u"metas_vendedores")
        return {{QStringLiteral("vendedores"), list(rows, named("vendedor", "Vendedor"))}};
    if (name == u"top_clientes")
        return {{QStringLiteral("clientes"), list(rows, named("cliente", "Cliente"))}};
    if (name == u"status")
        return {{QStringLiteral("status"), list(4, [](int i) {
                     // The list has exactly four rows, so i stays within the four letters of the
                     // literal and each row gets one letter in turn.
                     return QJsonObject{
                         {"stavnd", QString(QLatin1Char("VODC"[i]))}, {"qtd", 10 * (i + 1)}, {"total", 100.0 * i}};
                 })}};
    if (name == u"vendas_canal")
        return {{QStringLiteral("canais"), list(6, named("canal", "Canal"))}};
    if (name == u"vendas_hora_dia")
        return {{QStringLiteral("horas"), list(14, [](int i) {
                     return QJsonObject{{"hora", 8 + i}, {"quantidade", 3 * i + 1}};
                 })}};
    if (name == u"vendas_forma_pagamento")
        return {{QStringLiteral("formas_pagamento"), list(8, named("forma_pagamento", "Forma"))}};
    if (name == u"performance_vendedores")
        return {{QStringLiteral("vendedores"), list(rows, [](int i) {
                     return QJsonObject{{"vendedor", QStringLiteral("Vendedor %1").arg(i)},
                                        {"total_pedidos", i + 3},
                                        {"valor_total", 5000.0 * i},
                                        {"ticket_medio", 250.0}};
                 })}};
    // Default answer, the order table: each row has its own number from 1000 upwards, a value
    // growing with the index, and dias_aberto cycling through 0 to 39.
    return {
        {QStringLiteral("pedidos"), list(rows, [](int i) {
             return QJsonObject{
                 {"numero_pedido", 1000 + i}, {"data", "2025-03-10"}, {"cliente", QStringLiteral("Cliente %1").arg(i)},
                 {"vendedor", "Ana"},         {"itens", 3},           {"valor", 199.9 * i},
                 {"dias_aberto", i % 40}};
         })}};
}

// Results of one measure() call: first is the gap over the first load with the first show inside
// it, rounds holds one gap per reload, and bare holds one gap per round of the bare window.
struct Figures
{
    Gap first;
    std::vector<Gap> rounds;
    std::vector<Gap> bare;
};

std::vector<double> wall(const std::vector<Gap> &gaps)
{
    std::vector<double> out;
    for (const Gap &g : gaps)
        out.push_back(g.wallMs);
    return out;
}

std::vector<double> cpu(const std::vector<Gap> &gaps)
{
    std::vector<double> out;
    for (const Gap &g : gaps)
        out.push_back(g.cpuMs);
    return out;
}

// Dereferences max_element, so the vector must not be empty; main passes vectors of kRounds
// entries.
double worstOf(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

Figures measure(int rows, int rounds)
{
    quint64 sends = 0;
    // The second callable returns a number from 5 to 80 per command: 5 + (hash + sends * 7919) %
    // 76. Because sends grows with every call, the same command gets a different figure on each
    // reload. For example, a remainder of 0 gives 5 and a remainder of 75 gives 80.
    bench::BenchBridge bridge(
        [rows](const QString &command, const QJsonObject &) { return answer(command, rows); },
        [&sends](const QString &command) { return 5 + int((qHash(command) + quint64(++sends) * 7919) % 76); });
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    theme::ThemeManager themes;
    themes.apply(QStringLiteral("dark"));
    {
        // The event loop spins until the connect future has finished, so no part of the login is
        // left running during the measurements below.
        auto connected = session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                                 QStringLiteral("p"));
        while (!connected.isFinished())
            QCoreApplication::processEvents();
    }

    Figures out;
    {
        // The frame lives in its own scope, so it is destroyed before the bare window's baseline
        // is taken.
        DashboardFrame frame(QStringLiteral("Painel Comercial"), PeriodChoice::dashboard());
        bench::declareSalesDashboard(frame, catalogue, themes);
        frame.resize(1400, 900);
        // The first load starts when the frame is first shown.
        int finished = 0;
        // Counts finished batches; each load, the first one included, raises it by exactly one.
        QObject::connect(frame.batch(), &BatchLoader::finished, [&] { ++finished; });
        out.first = longestGap(
            [&] {
                // The show happens inside the measured callback, on its first call, so the first
                // paint and the start of the first load both fall inside the first gap.
                if (!frame.isVisible())
                    frame.show();
                return finished >= 1;
            },
            30);
        for (int r = 0; r < rounds; ++r) {
            // The target is taken before reload(), so each round waits for its own batch and not
            // for one counted earlier.
            const int target = finished + 1;
            frame.reload();
            out.rounds.push_back(longestGap([&] { return finished >= target; }, 30));
        }
    }
    {
        QWidget bare;
        bare.resize(1400, 900);
        bare.show();
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer span;
            span.start();
            // The span timer restarts each round, so every bare round lasts at least 110 ms of
            // wall time.
            out.bare.push_back(longestGap([&] { return span.elapsed() >= 110; }, 30));
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is created, because the platform plugin is chosen when the
    // application object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRounds = 30;
    std::printf("dashboard of 11 commands in flight, answered after 5-80 ms on worker threads;\n"
                "longest gap between ticks of a 1 ms UI-thread timer (%d refreshes):\n",
                kRounds);
    // Only the row-sized lists change between the two passes; all other panels get the same
    // answers both times.
    for (const int rows : {10, 200}) {
        const Figures f = measure(rows, kRounds);
        const std::vector<double> w = wall(f.rounds), bw = wall(f.bare), c = cpu(f.rounds), bc = cpu(f.bare);
        std::printf("  lists of %3d rows, first load (first paint included): wall %6.2f ms, UI-thread CPU %6.2f ms\n",
                    rows, f.first.wallMs, f.first.cpuMs);
        std::printf(
            "    refresh      wall: median %6.2f ms, worst %6.2f ms | bare window median %6.2f ms, worst %6.2f ms"
            " | worst / bare worst %.2f\n",
            median(w), worstOf(w), median(bw), worstOf(bw), worstOf(w) / worstOf(bw));
        std::printf(
            "    refresh       CPU: median %6.2f ms, worst %6.2f ms | bare window median %6.2f ms, worst %6.2f ms\n",
            median(c), worstOf(c), median(bc), worstOf(bc));
    }
    return 0;
}
