// The invoice side of every purchase: series, NF-e access key, freight,
// discounts, IPI and ICMS by item, notes; decimal quantities of goods sold
// by weight. The first company's purchases are spread over forty suppliers
// and it gets more open purchases, some old and some still without an
// invoice number.

#include "server/nfekey.h"
#include "server/schemapart.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// Completes the invoice side of purchases. seed reads legal-entity suppliers, at most forty per
// company, and active products. It moves each of company 1's purchases to one of those suppliers
// and adds open purchases until 38 are open. Every purchase then goes through fillPurchase, which
// recomputes items and totals, and gets its series, NF-e key and note. Weighed items get
// three-decimal quantities, and their stock movements are changed to match. money rounds each
// amount to cents, e.g. 10.456 gives 1045.6, which rounds to 1046, which gives 10.46.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// Five notes; seed picks one with a fixed 0-4 draw that matches this count.
const char *const kNotes[] = {
    "Entrega no depósito 2, das 8h às 16h.",
    "Conferir lote e validade no recebimento.",
    "Pedido negociado pelo comprador; frete por conta do fornecedor.",
    "Mercadoria paletizada.",
    "Substitui o pedido cancelado na semana anterior.",
};

// uf chooses the state in the NF-e key; a uf that nfekey::stateCode does not accept falls back to
// SP.
struct Supplier
{
    qint64 cod;
    QString cnpj;
    QString uf;
};

// weighed is true when the product's unidade is KG in any letter case.
struct Product
{
    qint64 cod;
    double custo;
    bool weighed;
};

// Rewrites the items and totals of purchase `id`; a purchase without items
// gets some of `products`.
bool fillPurchase(SeedContext &s, SeedRandom &rng, qint64 id, const QList<Product> &products)
{
    // Working copy of one item; qtde is replaced for weighed goods before the totals are built.
    struct Item
    {
        int seq;
        qint64 produto;
        double qtde, vlrunit;
        bool weighed;
    };
    QList<Item> items;
    {
        QSqlQuery q(s.db);
        // Joined with produto only to learn the unit; an item whose product row is missing is left
        // out of items.
        q.prepare(QStringLiteral("SELECT i.seq, i.produto_cod, i.qtde, i.vlrunit, p.unidade FROM compra_item i "
                                 "JOIN produto p ON p.cod = i.produto_cod WHERE i.compra_id = ? ORDER BY i.seq"));
        q.addBindValue(id);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            items.append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble(),
                          q.value(4).toString().toUpper() == u"KG"});
    }
    // A purchase with no items, such as the open ones added by seed, gets 2 to 6 random products.
    // Quantities are multiples of 4 from 8 to 40, and unit prices are 95-104 % of cost. A product
    // may be drawn twice under different seq values. With no products, nothing is added and the
    // totals become zero.
    if (items.isEmpty()) {
        const int count = rng.between(2, 6);
        for (int i = 0; i < count && !products.isEmpty(); ++i) {
            const Product &p = products[rng.between(0, static_cast<int>(products.size()) - 1)];
            items.append({i + 1, p.cod, double(rng.between(2, 10) * 4),
                          money(p.custo * (0.95 + rng.between(0, 9) / 100.0)), p.weighed});
        }
        for (const Item &it : items) {
            // vlrtot starts at 0 and is set by the per-item UPDATE below.
            if (!s.exec(QStringLiteral("INSERT INTO compra_item (compra_id, seq, produto_cod, qtde, vlrunit, vlrtot) "
                                       "VALUES (?, ?, ?, ?, ?, 0)"),
                        {id, it.seq, it.produto, it.qtde, it.vlrunit}))
                return false;
        }
    }
    // Six entries, so 12 and 18 each come up twice as often as 0 or 7; the one rate applies to
    // every item of the purchase.
    const int icmsRates[] = {0, 7, 12, 18, 18, 12};
    const int icms = icmsRates[rng.between(0, 5)];
    // One purchase in four carries IPI; each of its items then gets 5 or 10 %.
    const bool withIpi = rng.between(0, 3) == 0;
    double prod = 0, dsc = 0, ipi = 0, icmsValue = 0;
    for (Item &it : items) {
        if (it.weighed) { // goods by weight: the scale's grams
            // Adds 1 to 999 thousandths to the whole quantity and rounds to three decimals, e.g.
            // 24 + 0.137 = 24.137. The same value is written to this purchase's stock movement for
            // the product, so the stock matches the item.
            const double qtde = std::round((it.qtde + rng.between(1, 999) / 1000.0) * 1000) / 1000;
            if (!s.exec(
                    QStringLiteral("UPDATE estoque_movimento SET qtde = ? WHERE origem = 'COMPRA' AND origem_cod = ? "
                                   "AND produto_cod = ?"),
                    {qtde, id, it.produto}))
                return false;
            it.qtde = qtde;
        }
        const double gross = money(it.qtde * it.vlrunit);
        // One item in five gets a 1-8 % discount on its rounded gross.
        const double discount = rng.between(0, 4) == 0 ? money(gross * rng.between(1, 8) / 100.0) : 0.0;
        const double total = money(gross - discount);
        const int ipiperc = withIpi ? (rng.between(0, 1) ? 5 : 10) : 0;
        prod += gross;
        dsc += discount;
        // IPI and ICMS are taken on the discounted total and rounded per item before they are
        // summed.
        ipi += money(total * ipiperc / 100.0);
        icmsValue += money(total * icms / 100.0);
        if (!s.exec(QStringLiteral("UPDATE compra_item SET qtde = ?, vlrdsc = ?, vlrtot = ?, ipiperc = ?, icmsperc = ? "
                                   "WHERE compra_id = ? AND seq = ?"),
                    {it.qtde, discount, total, ipiperc, icms, id, it.seq}))
            return false;
    }
    // No freight on one purchase in three; otherwise 40.00 to 650.99.
    const double frete = rng.between(0, 2) == 0 ? 0.0 : money(rng.between(40, 650) + rng.between(0, 99) / 100.0);
    prod = money(prod);
    dsc = money(dsc);
    ipi = money(ipi);
    // totvlrnota = products - discounts + freight + IPI, with ICMS stored but not added. Example:
    // prod 1000, dsc 20, frete 100.50, ipi 49 gives 1129.50.
    return s.exec(
        QStringLiteral("UPDATE compra SET qtd_itens = ?, totvlrprod = ?, totvlrdsc = ?, totvlrfrete = ?, "
                       "totvlripi = ?, totvlricms = ?, totvlrnota = ? WHERE id = ?"),
        {static_cast<int>(items.size()), prod, dsc, frete, ipi, money(icmsValue), money(prod - dsc + frete + ipi), id});
}

bool seed(SeedContext &s)
{
    SeedRandom rng(20250401);
    // Filled in cod order and capped at 40 per company by the size check below.
    QHash<int, QList<Supplier>> suppliers; // per company, legal entities only
    QHash<int, QList<Product>> products;
    {
        QSqlQuery q(s.db);
        if (!q.exec(QStringLiteral("SELECT empresa_cod, cod, cnpj, uf FROM fornecedor WHERE stafisjrd = 'J' "
                                   "ORDER BY empresa_cod, cod"))) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            // operator[] creates the company's list on its first row.
            QList<Supplier> &list = suppliers[q.value(0).toInt()];
            if (list.size() < 40)
                list.append({q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString()});
        }
        if (!q.exec(
                QStringLiteral("SELECT empresa_cod, cod, custo, unidade FROM produto WHERE ativo = 1 ORDER BY cod"))) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            products[q.value(0).toInt()].append(
                {q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toString().toUpper() == u"KG"});
    }

    // The first company's purchases spread over its forty suppliers, and
    // more open ones (the oldest well over a month, some without number).
    const QList<Supplier> &first = suppliers[1];
    // Without any legal-entity supplier of company 1, the reassignment and the new open purchases
    // are skipped.
    if (!first.isEmpty()) {
        QSqlQuery q(s.db);
        q.exec(QStringLiteral("SELECT id FROM compra WHERE empresa_cod = 1 ORDER BY id"));
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        for (qint64 id : ids) {
            // Each purchase gets a uniformly drawn supplier from the forty, replacing the one it
            // had.
            if (!s.exec(QStringLiteral("UPDATE compra SET fornecedor_cod = ? WHERE id = ?"),
                        {first[rng.between(0, static_cast<int>(first.size()) - 1)].cod, id}))
                return false;
        }
        q.exec(QStringLiteral("SELECT COUNT(*) FROM compra WHERE empresa_cod = 1 AND status = 'A'"));
        q.next();
        // Number of purchases of company 1 with status A before any are added.
        const int open = q.value(0).toInt();
        // COALESCE gives 1000 when company 1 has no purchase at all; new numbers continue upward
        // from the value read.
        q.exec(QStringLiteral("SELECT COALESCE(MAX(CAST(ndoc AS INTEGER)), 1000) FROM compra WHERE empresa_cod = 1"));
        q.next();
        qint64 number = q.value(0).toLongLong();
        // Adds 38 - open purchases, none when 38 or more are open. Each is dated 1 to 75 days
        // before today and numbered on three draws in four; otherwise ndoc is empty.
        for (int i = open; i < 38; ++i) {
            const int back = rng.between(1, 75);
            const bool numbered = rng.between(0, 3) > 0;
            if (!s.exec(QStringLiteral("INSERT INTO compra (empresa_cod, ndoc, fornecedor_cod, status, dtaemissao) "
                                       "VALUES (1, ?, ?, 'A', ?)"),
                        {numbered ? QString::number(++number) : QStringLiteral(""),
                         first[rng.between(0, static_cast<int>(first.size()) - 1)].cod,
                         s.today.addDays(-back).toString(Qt::ISODate)}))
                return false;
        }
    }

    // Invoice details of every purchase.
    QSqlQuery q(s.db);
    // Covers every company; the inner join leaves out purchases whose supplier row is missing.
    if (!q.exec(QStringLiteral("SELECT c.id, c.empresa_cod, c.ndoc, c.dtaemissao, f.cnpj, f.uf FROM compra c "
                               "JOIN fornecedor f ON f.cod = c.fornecedor_cod ORDER BY c.id"))) {
        s.error = q.lastError().text();
        return false;
    }
    struct Row
    {
        qint64 id;
        int empresa;
        QString ndoc, issued, cnpj, uf;
    };
    // All rows are read before fillPurchase runs its own statements, so nothing is written while
    // this result set is being read.
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString()});
    for (const Row &r : rows) {
        if (!fillPurchase(s, rng, r.id, products.value(r.empresa)))
            return false;
        // Series 2 on one purchase in five, otherwise 1.
        const int serie = rng.between(0, 4) == 0 ? 2 : 1;
        QString key = QStringLiteral("");
        // A key is built only when the purchase has both a number and a supplier CNPJ. The last
        // argument is a random eight-digit number.
        if (!r.ndoc.isEmpty() && !r.cnpj.isEmpty())
            key = nfekey::make(nfekey::stateCode(r.uf) ? r.uf : QStringLiteral("SP"),
                               QDate::fromString(r.issued.left(10), Qt::ISODate), r.cnpj, serie, r.ndoc.toLongLong(),
                               rng.between(10000000, 99999999));
        // One purchase in four gets a note.
        const QString obs = rng.between(0, 3) == 0 ? QString::fromUtf8(kNotes[rng.between(0, 4)]) : QStringLiteral("");
        // The series is stored empty for purchases without a number, even though a series was
        // drawn.
        if (!s.exec(QStringLiteral("UPDATE compra SET serie = ?, chnfe = ?, obs = ? WHERE id = ?"),
                    {r.ndoc.isEmpty() ? QStringLiteral("") : QString::number(serie), key, obs, r.id}))
            return false;
    }
    return true;
}

// Adds NOT NULL columns with empty or zero defaults to compra and compra_item, so existing rows
// stay valid before seed fills them, and indexes compra on chnfe.
const SchemaPart kPart{
    "compras_nota",
    32,
    {{
        QStringLiteral("ALTER TABLE compra ADD COLUMN serie TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN chnfe TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN obs TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN totvlrprod REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN totvlrfrete REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN totvlrdsc REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN totvlripi REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra ADD COLUMN totvlricms REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra_item ADD COLUMN vlrdsc REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra_item ADD COLUMN ipiperc REAL NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE compra_item ADD COLUMN icmsperc REAL NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE INDEX compra_chnfe ON compra (chnfe)"),
    }},
    &seed,
};
// Constructed after kPart in this file, so it receives an already initialized part.
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
