// Receivables and payables. Receivables come from the finished sales paid by
// card (one title, 30 days) or bank slip (one to three monthly instalments);
// payables from the received purchases (one to three instalments) and the
// monthly expenses of each company. Titles due before today are mostly
// settled; the rest are open, some overdue.

#include "server/schemapart.h"

#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// Seeds the titulo table with payables and receivables built from rows already in venda and
// compra, plus a fixed list of monthly expenses for companies 1 to 3. seed makes three passes in a
// fixed order: card and slip sales, then finished purchases, then twenty months of expenses. Each
// pass splits an amount into instalments and sends each one through the add lambda, which alone
// decides whether the title is settled. One generator with a fixed seed feeds every pass, so the
// rows produced depend on the order of the passes and on the rows each query returns.
struct ExpenseSeed
{
    // Text that goes before the " - MM/yyyy" suffix in each expense title's history.
    const char *historico;
    double valor; // company 1; the others pay less
    // Day of the month the expense falls due; every entry uses 20 or less, so the date is valid in
    // every month.
    int dia;
};

// Each entry becomes one payable per company per month in the expense loop.
const ExpenseSeed kExpenses[] = {
    {"Aluguel do galpão", 8500.00, 5},    {"Energia elétrica", 2300.00, 12},   {"Água e esgoto", 480.00, 15},
    {"Internet e telefonia", 390.00, 20}, {"Folha de pagamento", 24000.00, 5}, {"Contabilidade", 1200.00, 10},
};

// Rounds to cents, for example 33.3333 becomes 33.33; std::round sends half-cent values away from
// zero.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// Returns false with s.error naming the step when a query fails, or false straight away when an
// insert through title.run fails.
bool seed(SeedContext &s)
{
    // A fixed seed makes the generated titles the same on every run over the same data.
    SeedRandom rng(20241101);
    SeedStatement title(s, QStringLiteral("INSERT INTO titulo (empresa_cod, tipo, origem, origem_cod, cliente_cod, "
                                          "fornecedor_cod, historico, numdoc, parcela, "
                                          "dtaemissao, dtavnc, valor, valor_pago, dtapgto, status) VALUES (?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    // Settles a title due before today most of the time.
    auto add = [&](int empresa, const char *tipo, const char *origem, const QVariant &origemCod,
                   const QVariant &cliente, const QVariant &fornecedor, const QString &historico, const QString &numdoc,
                   int parcela, const QDate &issued, const QDate &due, double valor) {
        // A title due today is not past, so it always stays open.
        const bool past = due < s.today;
        // The draw happens only for past titles, because of the short-circuit; receivables settle
        // when it is below 88 and payables when it is below 95.
        const bool paid = past && rng.between(0, 99) < (tipo[0] == 'R' ? 88 : 95);
        // This draw is made on every call, paid or not, so the random sequence moves the same way;
        // the date runs from 3 days before the due date to 4 days after it, but never later than
        // today.
        const QDate paidOn = std::min(due.addDays(rng.between(-3, 4)), s.today);
        return title.run({empresa, QString::fromLatin1(tipo), QString::fromLatin1(origem), origemCod, cliente,
                          fornecedor, historico, numdoc, parcela, issued.toString(Qt::ISODate),
                          due.toString(Qt::ISODate), valor, paid ? valor : 0.0,
                          paid ? QVariant(paidOn.toString(Qt::ISODate)) : QVariant(),
                          paid ? QStringLiteral("B") : QStringLiteral("A")});
    };

    // One query object serves the sales pass and then the purchase pass; each exec replaces the
    // previous result.
    QSqlQuery q(s.db);
    // substr keeps the date part of the closing timestamp so that QDate::fromString can parse it
    // with Qt::ISODate.
    if (!q.exec(QStringLiteral(
            "SELECT empresa_cod, cod, cliente_cod, formapgto, substr(dtafch, 1, 10), vlrtotliq FROM venda "
            "WHERE stavnd = 'F' AND formapgto IN ('CRD', 'BOL') ORDER BY cod"))) {
        // The error holds the name of the step, not the SQL message.
        s.error = QStringLiteral("vendas");
        return false;
    }
    while (q.next()) {
        const int empresa = q.value(0).toInt();
        const qint64 cod = q.value(1).toLongLong();
        const QDate closed = QDate::fromString(q.value(4).toString(), Qt::ISODate);
        const double total = q.value(5).toDouble();
        const bool card = q.value(3).toString() == u"CRD";
        // A card sale always gives one title; a slip sale gives one to three.
        const int parts = card ? 1 : rng.between(1, 3);
        double left = total;
        for (int p = 1; p <= parts; ++p) {
            // With a total of 100.00 in 3 parts, the first two are 33.33 each and the last is
            // money(100 - 66.66) = 33.34, so the instalments always add up to the total.
            const double valor = p == parts ? money(left) : money(total / parts);
            left -= valor;
            // numdoc is "<sale>-<instalment>", and instalment p falls due 30·p days after the
            // closing day.
            if (!add(empresa, "R", "VENDA", cod, q.value(2), QVariant(),
                     card ? QStringLiteral("Venda %1 - cartão de crédito").arg(cod)
                          : QStringLiteral("Venda %1 - boleto %2/%3").arg(cod).arg(p).arg(parts),
                     QStringLiteral("%1-%2").arg(cod).arg(p), p, closed, closed.addDays(30 * p), valor))
                return false;
        }
    }
    if (!q.exec(QStringLiteral("SELECT empresa_cod, id, fornecedor_cod, dtaemissao, totvlrnota, ndoc FROM compra "
                               "WHERE status = 'F' ORDER BY id"))) {
        s.error = QStringLiteral("compras");
        return false;
    }
    while (q.next()) {
        const int empresa = q.value(0).toInt();
        const QDate issued = QDate::fromString(q.value(3).toString(), Qt::ISODate);
        const double total = q.value(4).toDouble();
        // Purchases also split into one to three instalments, due every 28 days from the issue
        // date, using the same remainder rule as the sales.
        const int parts = rng.between(1, 3);
        double left = total;
        for (int p = 1; p <= parts; ++p) {
            const double valor = p == parts ? money(left) : money(total / parts);
            left -= valor;
            if (!add(empresa, "P", "COMPRA", q.value(1), QVariant(), q.value(2),
                     QStringLiteral("NF %1 - parcela %2/%3").arg(q.value(5).toString()).arg(p).arg(parts),
                     QStringLiteral("%1-%2").arg(q.value(5).toString()).arg(p), p, issued, issued.addDays(28 * p),
                     valor))
                return false;
        }
    }
    // Monthly expenses, from eighteen months back to the next month.
    const double scale[] = {1.0, 0.55, 0.4};
    // The companies are fixed at 1 to 3, and scale is indexed by empresa - 1, so this bound must
    // match the three entries.
    for (int empresa = 1; empresa <= 3; ++empresa) {
        for (int m = -18; m <= 1; ++m) {
            // The first day of the current month is shifted by m; m runs from -18 to 1, which
            // gives twenty months.
            const QDate month = QDate(s.today.year(), s.today.month(), 1).addMonths(m);
            for (const ExpenseSeed &e : kExpenses) {
                const QDate due(month.year(), month.month(), e.dia);
                // For example, rent for company 2 is 8500 × 0.55 = 4675, times a factor from 0.92
                // up to 0.92 + 0.16, so between 4301.00 and 5049.00.
                const double valor = money(e.valor * scale[empresa - 1] * (0.92 + rng.between(0, 16) / 100.0));
                // Expenses are issued ten days before they fall due, have no origin code or
                // document number, and go through the same settle rule as the other titles.
                if (!add(empresa, "P", "DESPESA", QVariant(), QVariant(), QVariant(),
                         QString::fromUtf8(e.historico)
                             + QStringLiteral(" - %1").arg(month.toString(QStringLiteral("MM/yyyy"))),
                         QString(), 1, due.addDays(-10), due, valor))
                    return false;
            }
        }
    }
    return true;
}

// The composite index begins with company, type and status and ends with the due date, matching
// the columns filled here.
const SchemaPart kPart{
    "financeiro",
    35,
    {{
        // tipo: R receivable, P payable. status: A open, B settled.
        QStringLiteral(
            "CREATE TABLE titulo (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "tipo TEXT NOT NULL CHECK (tipo IN ('R', 'P')), origem TEXT NOT NULL, origem_cod INTEGER, "
            "cliente_cod INTEGER REFERENCES cliente(cod), fornecedor_cod INTEGER REFERENCES fornecedor(cod), "
            "historico TEXT NOT NULL DEFAULT '', numdoc TEXT NOT NULL DEFAULT '', parcela INTEGER NOT NULL DEFAULT 1, "
            "dtaemissao TEXT NOT NULL, dtavnc TEXT NOT NULL, valor REAL NOT NULL, valor_pago REAL NOT NULL DEFAULT 0, "
            "dtapgto TEXT, status TEXT NOT NULL CHECK (status IN ('A', 'B')))"),
        QStringLiteral("CREATE INDEX titulo_empresa_tipo_status ON titulo (empresa_cod, tipo, status, dtavnc)"),
        QStringLiteral("CREATE INDEX titulo_cliente ON titulo (cliente_cod, status)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
