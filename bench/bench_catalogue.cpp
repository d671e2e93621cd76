// The product catalogue's commands on the demo server, in-process: commands
// per second for produto.listar (a 25-row page, without and with a search
// that ignores accents and case) and estoque.saldo (a product's balance by
// location), each set against auth.ping through the same dispatcher in the
// same run (the cost of dispatch, session check and encoding alone).

#include "server/commanddispatcher.h"
#include "server/database.h"
#include "server/serversettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvala;

namespace {

constexpr double kSeconds = 1.5;

// Commands per second of `line` through `call`, over about kSeconds.
template <typename Call>
double perSecond(Call &call, const QByteArray &line)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < kSeconds * 1000) {
        for (int i = 0; i < 20; ++i)
            call(line);
        n += 20;
    }
    return n * 1000.0 / double(t.elapsed());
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
    const QByteArray sample = call(line("produto.listar", R"({"limite":25,"pagina":1,"somente_ativos":true})"));
    if (!sample.contains("\"status\":\"ok\"")) {
        std::fprintf(stderr, "produto.listar: %s\n", sample.left(200).constData());
        return 1;
    }

    const double ping = perSecond(call, line("auth.ping", "{}"));
    struct Case
    {
        const char *what;
        QByteArray line;
    };
    const Case cases[] = {
        {"produto.listar, page 1 of the active products",
         line("produto.listar", R"({"limite":25,"pagina":1,"somente_ativos":true})")},
        {"produto.listar, page 10 of all products",
         line("produto.listar", R"({"limite":25,"pagina":10,"somente_ativos":false})")},
        {"produto.listar, busca \"acucar\" (accents and case ignored)",
         line("produto.listar", R"({"busca":"acucar","limite":25,"pagina":1,"somente_ativos":true})")},
        {"produto.listar, busca by whole barcode",
         line("produto.listar", R"({"busca":"7891100002918","limite":25,"pagina":1,"somente_ativos":false})")},
        {"estoque.saldo, by location", line("estoque.saldo", R"({"codlcstq":0,"codprd":3})")},
        {"estoque.saldo, one location", line("estoque.saldo", R"({"codlcstq":1,"codprd":3})")},
    };
    std::printf("baseline auth.ping in-process: %.0f commands/s\n", ping);
    for (const Case &c : cases) {
        const double rate = perSecond(call, c.line);
        std::printf("%-60s %8.0f commands/s  (%.4f of auth.ping)\n", c.what, rate, rate / ping);
    }
    return 0;
}
