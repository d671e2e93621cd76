// Shapes the demo company's stock for the Inventory dashboard once the books
// are closed: about twenty products at zero, eight negative, thirty below
// their minimum and forty without an exit for sixty days or more (some for
// over ninety and over a hundred and eighty). The rest of the zero and
// below-minimum products get an inventory count that restocks them, and the
// rest of the idle ones a recent loss of one unit. Every change is a
// movement, so balances stay the sum of their movements; dates are relative
// to the day the database is created.

#include "server/schemapart.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace orvala::server {

namespace {

constexpr int kNegative = 7; // one product of the closing is negative already
constexpr int kZero = 20;
constexpr int kBelowMinimum = 30;
// Idle products kept, by days without an exit: over 180, over 90, 60 to 90.
constexpr int kIdleKept[3] = {10, 14, 16};

struct Product
{
    qint64 cod = 0;
    double saldo = 0;
    double minimo = 0;
    double custo = 0;
    int idleDays = 0;
};

// A deterministic shuffle.
void shuffle(QList<Product> &list, SeedRandom &rng)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        std::swap(list[i], list[rng.between(0, static_cast<int>(i))]);
}

// The company's active products that keep stock, with the days since their
// last exit (else their first entry).
bool readProducts(SeedContext &s, QList<Product> &out)
{
    QSqlQuery q(s.db);
    q.prepare(QStringLiteral(
        "SELECT p.cod, ROUND(p.estoque, 4), p.estoque_minimo, p.custo, "
        "CAST(julianday(?) - julianday(substr(COALESCE((SELECT MAX(m.data) FROM estoque_movimento m "
        "WHERE m.produto_cod = p.cod AND m.empresa_cod = p.empresa_cod AND m.tipo = 'S' "
        "AND m.origem <> 'TRANSFERENCIA'), (SELECT MIN(m.data) FROM estoque_movimento m WHERE m.produto_cod = p.cod "
        "AND m.empresa_cod = p.empresa_cod AND m.tipo = 'E'), ?), 1, 10)) AS INTEGER) "
        "FROM produto p WHERE p.empresa_cod = 1 AND p.ativo = 1 AND p.ctrlstq = 1 ORDER BY p.cod"));
    const QString today = s.today.toString(Qt::ISODate);
    q.addBindValue(today);
    q.addBindValue(today);
    if (!q.exec()) {
        s.error = QStringLiteral("produtos do painel de estoque");
        return false;
    }
    out.clear();
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                    q.value(4).toInt()});
    return true;
}

qint64 typeNamed(SeedContext &s, const QString &name)
{
    SeedStatement type(s, QStringLiteral("SELECT MIN(id) FROM tipo_movimento WHERE empresa_cod = 1 AND nome = ?"));
    if (!type.run({name}))
        return 0;
    return type.firstValue().toLongLong();
}

QString dayBefore(const SeedContext &s, int days, const char *time)
{
    return s.today.addDays(-days).toString(Qt::ISODate) + u'T' + QLatin1String(time);
}

bool seed(SeedContext &s)
{
    SeedRandom rng(20250610);
    const qint64 adjustment = typeNamed(s, QStringLiteral("Ajuste de Inventário"));
    const qint64 loss = typeNamed(s, QStringLiteral("Perda / Avaria"));
    if (!s.error.isEmpty())
        return false;
    if (adjustment == 0 || loss == 0)
        return true; // a database without the demo company's movement types
    SeedStatement move(s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                         "custo_unit, origem, codtpmv, histcmp) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement allowNegative(s, QStringLiteral("UPDATE produto SET stqngtv = 'S' WHERE cod = ?"));

    QList<Product> products;
    if (!readProducts(s, products))
        return false;
    QList<Product> zero;
    QList<Product> below;
    for (const Product &p : products) {
        if (p.saldo == 0)
            zero.append(p);
        else if (p.saldo > 0 && p.saldo < p.minimo)
            below.append(p);
    }
    shuffle(zero, rng);
    shuffle(below, rng);
    const auto restock = [&](const Product &p) {
        const double quantity = std::ceil(p.minimo - p.saldo) + rng.between(1, std::max(1, int(p.minimo) * 2));
        return move.run({p.cod, dayBefore(s, rng.between(2, 10), "09:00:00"), QStringLiteral("E"), quantity, p.custo,
                         QStringLiteral("AJUSTE"), adjustment, QStringLiteral("Contagem de inventário")});
    };
    for (qsizetype i = 0; i < zero.size(); ++i) {
        const Product &p = zero.at(i);
        if (i < kNegative) {
            if (!allowNegative.run({p.cod})
                || !move.run({p.cod, dayBefore(s, 1, "17:00:00"), QStringLiteral("S"), rng.between(1, 5), p.custo,
                              QStringLiteral("AJUSTE"), adjustment, QStringLiteral("Venda sem saldo registrado")}))
                return false;
        } else if (i >= kNegative + kZero && !restock(p)) {
            return false;
        }
    }
    for (qsizetype i = kBelowMinimum; i < below.size(); ++i) {
        if (!restock(below.at(i)))
            return false;
    }

    // Idle products: the longest idle first; beyond the ones kept in each
    // band, a product that can spare a unit above its minimum loses one.
    if (!readProducts(s, products))
        return false;
    QList<Product> idle;
    for (const Product &p : products) {
        if (p.saldo > 0 && p.idleDays >= 60)
            idle.append(p);
    }
    std::stable_sort(idle.begin(), idle.end(),
                     [](const Product &a, const Product &b) { return a.idleDays > b.idleDays; });
    int kept[3] = {0, 0, 0};
    for (const Product &p : idle) {
        const int band = p.idleDays > 180 ? 0 : p.idleDays > 90 ? 1 : 2;
        if (kept[band] < kIdleKept[band]) {
            ++kept[band];
            continue;
        }
        if (p.saldo - 1 < p.minimo)
            continue;
        if (!move.run({p.cod, dayBefore(s, rng.between(3, 45), "15:30:00"), QStringLiteral("S"), 1, p.custo,
                       QStringLiteral("MANUAL"), loss, QStringLiteral("Avaria na prateleira")}))
            return false;
    }
    return true;
}

const SchemaPart kPart{
    "estoque_painel",
    91,
    {{
        // The exits of a period, for turnover and the ABC curve.
        QStringLiteral("CREATE INDEX estoque_movimento_tipo_data ON estoque_movimento (empresa_cod, tipo, data)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
