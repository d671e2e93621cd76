// Stock movements and documents on the demo server, in-process: pages of 50
// movements (estoque.mvlistar) without dates and within a 90-day range, and
// entry documents of 8 items finalised (estoque.docfinalizar) and undone
// (estoque.docdesfin) per second, each set against auth.ping through the same
// dispatcher in the same run.

#include "bench/inprocessserver.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlQuery>

#include <cstdio>

using namespace orvala;

namespace {

// Each paged-read rate is measured over about 1.5 s, in batches of ten calls.
constexpr double kSeconds = 1.5;
// Documents are created up front, then finalised and undone in a single timed pass each.
constexpr int kDocuments = 300;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::InProcessServer server;
    if (!server.open() || !server.login())
        return 1;
    const auto call = [&server](const QByteArray &line) { return server.call(line); };
    const auto line = [&server](const char *command, const QByteArray &data) { return server.line(command, data); };
    const auto answerOf = [](const QByteArray &answer) { return bench::InProcessServer::answerOf(answer); };
    const auto perSecond = [&server](const QByteArray &line) {
        return bench::perSecond([&] { server.call(line); }, kSeconds, 10);
    };
    const auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };

    const QJsonObject sample = answerOf(call(line("estoque.mvlistar", R"({"limite":50,"pagina":1})")));
    // The total is read before the status check, but a refused reply exits right after, so a
    // missing total is never printed.
    const int total = sample.value(QStringLiteral("data")).toObject().value(QStringLiteral("total")).toInt();
    if (sample.value(QStringLiteral("status")).toString() != u"ok") {
        std::fprintf(stderr, "estoque.mvlistar refused\n");
        return 1;
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString from = QDate::currentDate().addDays(-90).toString(Qt::ISODate);
    // A JSON fragment without braces, spliced into the request bodies below. The range runs from
    // 90 days before today to today.
    const QByteArray dates = QStringLiteral(R"("dtainicio":"%1","dtafim":"%2")").arg(from, today).toUtf8();

    // The auth.ping rate is the unit every later rate is divided by.
    const double ping = perSecond(line("auth.ping", "{}"));
    std::printf("company 1 holds %d movements\n", total);
    std::printf("baseline auth.ping in-process: %.0f commands/s\n", ping);
    struct Case
    {
        const char *what;
        QByteArray line;
    };
    // Page 20 measures a deeper offset than page 1, and the dated cases add the 90-day filter.
    const Case cases[] = {
        {"mvlistar, page 1 of 50, no dates", line("estoque.mvlistar", R"({"limite":50,"pagina":1})")},
        {"mvlistar, page 20 of 50, no dates", line("estoque.mvlistar", R"({"limite":50,"pagina":20})")},
        {"mvlistar, page 1 of 50, last 90 days", line("estoque.mvlistar", "{" + dates + R"(,"limite":50,"pagina":1})")},
        {"mvlistar, page 5 of 50, last 90 days", line("estoque.mvlistar", "{" + dates + R"(,"limite":50,"pagina":5})")},
    };
    for (const Case &c : cases) {
        const double rate = perSecond(c.line);
        std::printf("%-45s %8.0f pages/s  (%.4f of auth.ping)\n", c.what, rate, rate / ping);
    }

    // Entry documents of 8 items each, made beforehand; then finalised and
    // undone one after the other.
    QSqlQuery q(server.database().handle());
    // The lowest location code of company 1 receives every document.
    q.exec(QStringLiteral("SELECT MIN(cod) FROM local_estoque WHERE empresa_cod = 1"));
    q.next();
    const int location = q.value(0).toInt();
    // Up to 40 active products in code order, which the item loop draws from.
    q.exec(QStringLiteral("SELECT cod FROM produto WHERE empresa_cod = 1 AND ativo = 1 ORDER BY cod LIMIT 40"));
    QList<int> products;
    while (q.next())
        products.append(q.value(0).toInt());
    QList<QByteArray> finalise;
    QList<QByteArray> undo;
    // All requests are built here, so the timed loops below only dispatch them.
    for (int d = 0; d < kDocuments; ++d) {
        const QJsonObject made =
            answerOf(call(line("estoque.doccriar", json({{QStringLiteral("staentsda"), QStringLiteral("E")},
                                                         {QStringLiteral("codlcstq"), location}}))));
        // The new document's code comes from the reply's data.cod. The item, finalise and undo
        // requests all refer to it.
        const int cod = made.value(QStringLiteral("data")).toObject().value(QStringLiteral("cod")).toInt();
        // With 40 products, the indices d, d+5, …, d+35 modulo 40 are eight different products;
        // for example, document 3, item 2 takes index 13. Quantities run from 1 to 8 and lots from
        // B0 to B7.
        for (int i = 0; i < 8; ++i)
            call(
                line("estoque.docitemadd", json({{QStringLiteral("codentsdaprd"), cod},
                                                 {QStringLiteral("codprd"), products.at((d + i * 5) % products.size())},
                                                 {QStringLiteral("qtde"), 1 + i},
                                                 {QStringLiteral("lote"), QStringLiteral("B%1").arg(i)}})));
        finalise.append(line("estoque.docfinalizar", json({{QStringLiteral("cod"), cod}})));
        undo.append(line("estoque.docdesfin", json({{QStringLiteral("cod"), cod}})));
    }
    const auto timed = [&call](const QList<QByteArray> &lines, const char *what, double baseline) {
        QElapsedTimer t;
        t.start();
        int ok = 0;
        for (const QByteArray &l : lines)
            ok += call(l).contains("\"status\":\"ok\"") ? 1 : 0;
        // The divisor is at least 1 ms, so a pass shorter than a millisecond still gives a finite
        // rate. For example, 300 documents in 600 ms gives 500 documents/s.
        const double rate = lines.size() * 1000.0 / std::max<qint64>(1, t.elapsed());
        std::printf("%-45s %8.0f documents/s  (%.4f of auth.ping; %d of %d posted)\n", what, rate, rate / baseline, ok,
                    int(lines.size()));
    };
    timed(finalise, "docfinalizar, 8 items", ping);
    // Runs after finalising, on the same documents in the same order.
    timed(undo, "docdesfin, 8 items", ping);
    return 0;
}
