// The books' analyses on the demo server, in-process: conciliacao.comparar
// of a 5,000-line statement against an account with 20,000 postings, and a
// year of dre.listar and fluxocaixa.listar, each set against auth.ping
// through the same dispatcher in the same run (dispatch, session check and
// encoding alone).

#include "bench/inprocessserver.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QSqlQuery>

#include <cstdio>

using namespace orvala;

namespace {

constexpr double kSeconds = 2.0;
constexpr int kPostings = 20000;
constexpr int kLines = 5000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::InProcessServer server;
    // The dre.listar and fluxocaixa.listar ranges below, 2025-03-15 to 2026-03-14, end the day
    // before this date.
    server.settings().fixedToday = QDate(2026, 3, 15);
    if (!server.open())
        return 1;
    // One account with 20,000 postings over the last year; the statement
    // repeats every fourth of the last 20,000 days' worth, a day off now and
    // then, and adds lines the books lack.
    QSqlDatabase handle = server.database().handle();
    // The account, the 20,000 postings and the building of the statement all fall inside one
    // transaction, committed once at the end.
    handle.transaction();
    QSqlQuery q(handle);
    q.exec(QStringLiteral("INSERT INTO cntfin (empresa_cod, nome, tipo) VALUES (1, 'Banco de carga', 'B')"));
    // The new account's id is bound to every posting and sent as idcnt to the comparison and to
    // the one-account cash-flow case.
    const qint64 account = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, idcnt, dtalnc, vlr, histcmp, status) "
                             "VALUES (1, ?, ?, ?, ?, 'carga', 'A')"));
    QJsonArray statement;
    const QDate first(2025, 3, 1);
    for (int i = 0; i < kPostings; ++i) {
        // Dates cycle through 365 days from 2025-03-01, and one posting in three is a credit (C).
        // For i = 5 the amount is 1000 + 39595 = 40595 cents, a debit.
        const QDate on = first.addDays(i % 365);
        const qint64 cents = 1000 + (i * 7919) % 500000;
        const bool in = i % 3 == 0;
        q.addBindValue(in ? QStringLiteral("C") : QStringLiteral("D"));
        q.addBindValue(account);
        q.addBindValue(on.toString(Qt::ISODate));
        q.addBindValue(cents);
        q.exec();
        // Every fifth posting becomes a statement line, 4,000 in all, under the 4,500 cap. An odd
        // i such as 5 is dated a day later, and i = 5 gives trnamt -405.95, the debit as a
        // negative amount in reais.
        if (i % 5 == 0 && statement.size() < kLines - 500)
            statement.append(QJsonObject{{"fitid", QStringLiteral("L%1").arg(i)},
                                         {"dtposted", on.addDays(i % 2).toString(Qt::ISODate)},
                                         {"trnamt", (in ? cents : -cents) / 100.0},
                                         {"memo", "carga"}});
    }
    // Tops the statement up to 5,000 lines with 1,000 fees of -0.01 to -0.07. Every posting is at
    // least 1000 cents, so none of these amounts matches a posting.
    while (statement.size() < kLines)
        statement.append(QJsonObject{{"fitid", QStringLiteral("X%1").arg(statement.size())},
                                     {"dtposted", first.addDays(statement.size() % 365).toString(Qt::ISODate)},
                                     {"trnamt", -0.01 * (statement.size() % 7 + 1)},
                                     {"memo", "tarifa"}});
    handle.commit();

    if (!server.login())
        return 1;
    const auto call = [&server](const QByteArray &line) { return server.call(line); };
    const auto line = [&server](const char *command, const QJsonObject &data) { return server.line(command, data); };
    const auto msPerCall = [&server](const QByteArray &line) {
        return bench::millisecondsPer([&] { server.call(line); }, kSeconds, 3);
    };
    struct Case
    {
        const char *what;
        QByteArray line;
    };
    // Each command line is encoded once here and reused for both the check and the timing.
    const Case cases[] = {
        {"conciliacao.comparar, 5,000 lines against 20,000 postings",
         line("conciliacao.comparar", {{"idcnt", account}, {"transacoes", statement}})},
        {"dre.listar, a year", line("dre.listar", {{"dtaini", "2025-03-15"}, {"dtafim", "2026-03-14"}})},
        {"fluxocaixa.listar, a year, all accounts",
         line("fluxocaixa.listar", {{"dtaini", "2025-03-15"}, {"dtafim", "2026-03-14"}})},
        {"fluxocaixa.listar, a year, one account",
         line("fluxocaixa.listar", {{"dtaini", "2025-03-15"}, {"dtafim", "2026-03-14"}, {"idcnt", account}})},
    };
    // Each case runs once before any timing. An answer whose status is not ok prints its message
    // and ends the run with exit status 1, so no time is reported for a failing command.
    for (const Case &c : cases) {
        const QJsonObject answer = QJsonDocument::fromJson(call(c.line)).object();
        if (answer.value("status").toString() != u"ok") {
            std::fprintf(stderr, "%s: %s\n", c.what, qPrintable(answer.value("message").toString()));
            return 1;
        }
        // Looks for the command name inside the encoded line; only the comparison prints its
        // summary counts.
        if (c.line.contains("conciliacao.comparar")) {
            const QJsonObject resumo = answer.value("data").toObject().value("resumo").toObject();
            std::printf("comparison: %d pairs, %d bank only, %d books only\n", resumo.value("tot_matches").toInt(),
                        resumo.value("tot_somente_banco").toInt(), resumo.value("tot_somente_sistema").toInt());
        }
    }
    // This ping time divides every case's time, so a case printing 50× takes as long per call as
    // fifty pings.
    const double ping = msPerCall(line("auth.ping", {}));
    std::printf("baseline auth.ping in-process: %.4f ms per command\n", ping);
    for (const Case &c : cases) {
        const double ms = msPerCall(c.line);
        std::printf("%-60s %9.2f ms  (%.0f× auth.ping)\n", c.what, ms, ms / ping);
    }
    return 0;
}
