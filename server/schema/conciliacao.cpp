// Reconciliation with the bank: a posting keeps the bank's id of the
// transaction it was imported from (`fitid`), so that the same line of a later
// statement pairs with it instead of being imported again.
//
// The seed opens one more bank account of company 1 whose postings all fall
// in the month before the database's creation: fifty of them, a few already
// reconciled, so that a statement of that month (see statementfixture.h)
// pairs most lines and leaves a known remainder on each side.

#include "server/schemapart.h"

#include <QSqlQuery>

namespace orvala::server {

namespace {

const char *const kMemos[] = {
    "PIX RECEBIDO CLIENTE",      "TED RECEBIDA", "BOLETO LIQUIDADO",     "PAGTO FORNECEDOR", "TARIFA PACOTE SERVICOS",
    "DEBITO AUTOMATICO ENERGIA", "PIX ENVIADO",  "DEPOSITO EM DINHEIRO", "PAGTO TITULO",     "CARTAO VENDAS CREDITO",
};

bool seed(SeedContext &s)
{
    SeedRandom rng(20261216);
    SeedStatement account(s, QStringLiteral("INSERT INTO cntfin (empresa_cod, nome, tipo, saldo_inicial) VALUES "
                                            "(1, 'Sicoob — C/C 33.210-0', 'B', 0)"));
    if (!account.run({}))
        return false;
    const qint64 idcnt = account.lastId();
    SeedStatement history(s, QStringLiteral("SELECT cod FROM histpad WHERE empresa_cod = 1 AND natureza = ? "
                                            "ORDER BY cod LIMIT 1 OFFSET ?"));
    SeedStatement posting(s, QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, nomefav, idhistp, "
                                            "idcnt, dtalnc, vlr, histcmp, status) VALUES (1, ?, 'C', '', ?, ?, ?, "
                                            "?, ?, ?)"));
    const QDate first = QDate(s.today.year(), s.today.month(), 1).addMonths(-1);
    const int days = first.daysInMonth();
    qint64 balance = 0;
    for (int i = 0; i < 50; ++i) {
        const bool in = rng.between(0, 99) < 45;
        const QString tiplnc = in ? QStringLiteral("C") : QStringLiteral("D");
        if (!history.run({in ? QStringLiteral("R") : QStringLiteral("D"), rng.between(0, in ? 3 : 8)}))
            return false;
        const QDate on = first.addDays(2 + (i * (days - 5)) / 50);
        const qint64 vlr = rng.between(35, 4800) * 100 + rng.between(0, 99);
        balance += in ? vlr : -vlr;
        if (!posting.run({tiplnc, history.firstValue(), idcnt, on.toString(Qt::ISODate), vlr,
                          QString::fromUtf8(kMemos[rng.between(0, 9)]),
                          i % 9 == 4 ? QStringLiteral("F") : QStringLiteral("A")}))
            return false;
    }
    // The account ends the month with a positive balance.
    return s.exec(QStringLiteral("UPDATE cntfin SET saldo_inicial = ? WHERE id = ?"), {1250000 - balance, idcnt});
}

const SchemaPart kPart{
    "conciliacao",
    70,
    {{
        QStringLiteral("ALTER TABLE lancamento ADD COLUMN fitid TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE INDEX lancamento_conta_fitid ON lancamento (idcnt, fitid)"),
        QStringLiteral("CREATE INDEX lancamento_conta_data ON lancamento (idcnt, dtalnc)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
