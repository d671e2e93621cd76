// The product catalogue's commands on the demo server, in-process: commands
// per second for produto.listar (a 25-row page, without and with a search
// that ignores accents and case) and estoque.saldo (a product's balance by
// location), each set against auth.ping through the same dispatcher in the
// same run (the cost of dispatch, session check and encoding alone).

#include "bench/inprocessserver.h"

#include <QCoreApplication>

#include <cstdio>

using namespace orvala;

namespace {

constexpr double kSeconds = 1.5;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::InProcessServer server;
    if (!server.open() || !server.login())
        return 1;
    const auto call = [&server](const QByteArray &line) { return server.call(line); };
    const auto line = [&server](const char *command, const char *data) { return server.line(command, data); };
    const auto perSecond = [&server](const QByteArray &line) {
        return bench::perSecond([&] { server.call(line); }, kSeconds, 20);
    };
    const QByteArray sample = call(line("produto.listar", R"({"limite":25,"pagina":1,"somente_ativos":true})"));
    if (!sample.contains("\"status\":\"ok\"")) {
        std::fprintf(stderr, "produto.listar: %s\n", sample.left(200).constData());
        return 1;
    }

    const double ping = perSecond(line("auth.ping", "{}"));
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
        const double rate = perSecond(c.line);
        std::printf("%-60s %8.0f commands/s  (%.4f of auth.ping)\n", c.what, rate, rate / ping);
    }
    return 0;
}
