// The Inventory dashboard's ten commands on the demo server, in-process:
// the time of each against a 50-row page of produto.listar measured through
// the same dispatcher in the same run.

#include "bench/inprocessserver.h"

#include <QCoreApplication>

#include <cstdio>
#include <utility>

using namespace orvala;

namespace {

// Each command is repeated for at least this much wall time, and the average per call is reported.
constexpr double kSeconds = 1.0;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::InProcessServer server;
    // Exits with 1 when the database cannot be seeded or the login fails; the server prints why.
    if (!server.open() || !server.login())
        return 1;
    const auto call = [&server](const QByteArray &line) { return server.call(line); };
    const auto line = [&server](const char *command, const char *data) { return server.line(command, data); };
    const auto millisecondsPer = [&server](const QByteArray &line) {
        return bench::millisecondsPer([&] { server.call(line); }, kSeconds);
    };
    const QByteArray listing = line("produto.listar", R"({"limite":50,"pagina":1,"somente_ativos":true})");
    // A substring check on the reply: any status other than ok stops the run before timing begins.
    if (!call(listing).contains("\"status\":\"ok\"")) {
        std::fprintf(stderr, "produto.listar failed\n");
        return 1;
    }
    // The listing's time per call is the unit the other rows are divided by.
    const double baseline = millisecondsPer(listing);
    std::printf("baseline produto.listar, 50 rows: %.3f ms\n", baseline);
    // Eleven entries. The last reuses dashboard_criticos with a larger limit, under a label that
    // contains spaces.
    const std::pair<const char *, const char *> commands[] = {
        {"estoque.dashboard_kpis", "{}"},
        {"estoque.dashboard_curva_abc", R"({"limit":200})"},
        {"estoque.dashboard_criticos", R"({"limit":100,"tipo":"todos"})"},
        {"estoque.dashboard_movimentacao", "{}"},
        {"estoque.dashboard_por_categoria", "{}"},
        {"estoque.dashboard_por_local", "{}"},
        {"estoque.dashboard_sem_movimento", R"({"dias_sem_movimento":60,"limit":100})"},
        {"estoque.dashboard_top_estoque", R"({"limit":20})"},
        {"estoque.dashboard_giro", R"({"limit":100})"},
        {"estoque.dashboard_reposicao", R"({"limit":200})"},
        {"estoque.dashboard_criticos (500, the critical items view)", R"({"limit":500,"tipo":"todos"})"},
    };
    double total = 0;
    for (const auto &[command, data] : commands) {
        // The text before the first space is the command, so the eleventh label sends
        // estoque.dashboard_criticos.
        const QByteArray name = QByteArray(command).split(' ').first();
        const QByteArray l = line(name.constData(), data);
        if (!call(l).contains("\"status\":\"ok\"")) {
            std::fprintf(stderr, "%s failed\n", command);
            return 1;
        }
        const double ms = millisecondsPer(l);
        // Only labels without a space add to the total, so it sums the ten dashboard commands and
        // leaves out the 500-row view.
        if (!QByteArray(command).contains(' '))
            total += ms;
        // For example, 2.5 ms against a 0.5 ms listing prints 5.00.
        std::printf("%-58s %8.3f ms  (%.2f x the listing)\n", command, ms, ms / baseline);
    }
    std::printf("%-58s %8.3f ms  (%.2f x the listing)\n", "the dashboard's ten, one after another", total,
                total / baseline);
    return 0;
}
