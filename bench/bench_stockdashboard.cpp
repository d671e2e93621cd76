// The Inventory dashboard's ten commands on the demo server, in-process:
// the time of each against a 50-row page of produto.listar measured through
// the same dispatcher in the same run.

#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

using namespace orvala;

namespace {

constexpr double kSeconds = 1.0;

// Milliseconds per command of `line` through `call`, over about kSeconds.
template <typename Call>
double millisecondsPer(Call &call, const QByteArray &line)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < kSeconds * 1000) {
        call(line);
        ++n;
    }
    return double(t.nsecsElapsed()) / 1e6 / n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    server::ServerSettings settings;
    settings.dataFile = dir.filePath(QStringLiteral("demo.sqlite"));
    server::Database db;
    QElapsedTimer seeding;
    seeding.start();
    if (auto error = db.open(settings.dataFile, settings)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(*error));
        return 1;
    }
    std::printf("demo database created and seeded in %.1f s\n", seeding.elapsed() / 1000.0);
    server::CommandDispatcher dispatcher(settings, db);
    const auto call = [&dispatcher](const QByteArray &line) {
        server::Dispatch d = dispatcher.handleLine(line);
        return server::CommandDispatcher::encode(d.reply.resolve(), d.requestId);
    };
    const auto tokenOf = [](const QByteArray &answer) -> QByteArray {
        return QJsonDocument::fromJson(answer)
            .object()
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("token"))
            .toString()
            .toUtf8();
    };
    const QByteArray dbToken = tokenOf(
        call(R"({"command":"auth","data":{"database":"orvala_demo","password":"orvala","username":"orvala"}})"));
    const QByteArray token =
        tokenOf(call(R"({"command":"auth.login","data":{"empresa_cod":1,"login":"admin","senha":"admin"},"token":")"
                     + dbToken + "\"}"));
    const auto line = [&token](const char *command, const char *data) -> QByteArray {
        return QByteArray(R"({"command":")") + command + R"(","data":)" + data + R"(,"token":")" + token + "\"}";
    };

    const QByteArray listing = line("produto.listar", R"({"limite":50,"pagina":1,"somente_ativos":true})");
    if (!call(listing).contains("\"status\":\"ok\"")) {
        std::fprintf(stderr, "produto.listar failed\n");
        return 1;
    }
    const double baseline = millisecondsPer(call, listing);
    std::printf("baseline produto.listar, 50 rows: %.3f ms\n", baseline);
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
        const QByteArray name = QByteArray(command).split(' ').first();
        const QByteArray l = line(name.constData(), data);
        if (!call(l).contains("\"status\":\"ok\"")) {
            std::fprintf(stderr, "%s failed\n", command);
            return 1;
        }
        const double ms = millisecondsPer(call, l);
        if (!QByteArray(command).contains(' '))
            total += ms;
        std::printf("%-58s %8.3f ms  (%.2f x the listing)\n", command, ms, ms / baseline);
    }
    std::printf("%-58s %8.3f ms  (%.2f x the listing)\n", "the dashboard's ten, one after another", total,
                total / baseline);
    return 0;
}
