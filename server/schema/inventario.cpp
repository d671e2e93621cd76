// Closes the demo books of stock once sales and purchases are in: each
// product gets an opening balance eighteen months back (or, when its
// movements already leave more than it should hold, a recent inventory
// adjustment), so that its current stock, the sum of its movements, lands on
// a chosen level: most above the minimum, some below it, a few at zero and a
// couple negative (only products that allow a negative stock). Services,
// which keep no stock, end at zero.

#include "server/schemapart.h"

#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// Part of the stock of some products went from the main location to the
// stores a few weeks ago: an exit and an entry of type "Transferência".
bool transferToStores(SeedContext &s, SeedRandom &rng)
{
    SeedStatement move(s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                         "custo_unit, origem, codlcstq, codtpmv, histcmp) "
                                         "VALUES (?, ?, ?, ?, ?, ?, 'TRANSFERENCIA', ?, ?, ?)"));
    QSqlQuery q(s.db);
    if (!q.exec(QStringLiteral(
            "SELECT p.cod, p.empresa_cod, p.custo, p.estoque, "
            "(SELECT MIN(l.cod) FROM local_estoque l WHERE l.empresa_cod = p.empresa_cod), "
            "(SELECT l.cod FROM local_estoque l WHERE l.empresa_cod = p.empresa_cod AND l.nome = 'Loja Matriz'), "
            "(SELECT l.cod FROM local_estoque l WHERE l.empresa_cod = p.empresa_cod AND l.nome = 'Loja Centro'), "
            "(SELECT t.id FROM tipo_movimento t WHERE t.empresa_cod = p.empresa_cod AND t.nome = 'Transferência') "
            "FROM produto p WHERE p.estoque >= 4 AND p.ctrlstq = 1 ORDER BY p.cod"))) {
        s.error = QStringLiteral("transferências");
        return false;
    }
    const QString when = s.today.addDays(-20).toString(Qt::ISODate) + QStringLiteral("T10:00:00");
    while (q.next()) {
        if (rng.between(0, 99) >= 45 || q.value(5).isNull() || q.value(6).isNull() || q.value(7).isNull())
            continue;
        const double quantity = std::floor(q.value(3).toDouble() * rng.between(20, 60) / 100.0);
        const QVariant store = rng.between(0, 1) ? q.value(5) : q.value(6);
        const QString history = QStringLiteral("Transferência para a loja");
        if (quantity < 1)
            continue;
        if (!move.run({q.value(1), q.value(0), when, QStringLiteral("S"), quantity, q.value(2), q.value(4), q.value(7),
                       history})
            || !move.run(
                {q.value(1), q.value(0), when, QStringLiteral("E"), quantity, q.value(2), store, q.value(7), history}))
            return false;
    }
    return s.error.isEmpty();
}

bool seed(SeedContext &s)
{
    SeedRandom rng(20241201);
    SeedStatement movement(
        s,
        QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, custo_unit, origem) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QString opening = s.today.addMonths(-18).addDays(-1).toString(Qt::ISODate) + QStringLiteral("T07:00:00");
    const QString adjusted = s.today.addDays(-3).toString(Qt::ISODate) + QStringLiteral("T18:00:00");

    QSqlQuery q(s.db);
    if (!q.exec(QStringLiteral(
            "SELECT p.cod, p.empresa_cod, p.custo, p.estoque_minimo, "
            "COALESCE(SUM(CASE m.tipo WHEN 'E' THEN m.qtde ELSE -m.qtde END), 0), p.ctrlstq, p.stqngtv "
            "FROM produto p LEFT JOIN estoque_movimento m ON m.produto_cod = p.cod GROUP BY p.cod ORDER BY p.cod"))) {
        s.error = QStringLiteral("produtos");
        return false;
    }
    while (q.next()) {
        const double minimo = q.value(3).toDouble();
        const double net = q.value(4).toDouble();
        const int roll = rng.between(0, 99);
        double target;
        if (roll < 75)
            target = minimo + rng.between(1, std::max(1, static_cast<int>(minimo) * 4));
        else if (roll < 88)
            target = rng.between(1, std::max(1, static_cast<int>(minimo) - 1));
        else if (roll < 96)
            target = 0;
        else
            target = -rng.between(1, 5);
        if (q.value(5).toInt() == 0 || (target < 0 && q.value(6).toString() != u"S"))
            target = 0;
        // A negative level comes from sales beyond what was counted; an
        // opening balance never is negative.
        const double needed = target - net;
        if (needed > 0) {
            if (!movement.run({q.value(1), q.value(0), opening, QStringLiteral("E"), needed, q.value(2),
                               QStringLiteral("SALDO")}))
                return false;
        } else if (needed < 0) {
            if (!movement.run({q.value(1), q.value(0), adjusted, QStringLiteral("S"), -needed, q.value(2),
                               QStringLiteral("AJUSTE")}))
                return false;
        }
    }
    if (!s.exec(QStringLiteral(
            "UPDATE produto SET estoque = COALESCE((SELECT SUM(CASE m.tipo WHEN 'E' THEN m.qtde ELSE -m.qtde END) "
            "FROM estoque_movimento m WHERE m.produto_cod = produto.cod), 0)")))
        return false;
    return transferToStores(s, rng);
}

const SchemaPart kPart{
    "inventario",
    90,
    {{
        QStringLiteral("CREATE INDEX estoque_movimento_origem ON estoque_movimento (origem, origem_cod)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
