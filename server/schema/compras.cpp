// Suppliers and the purchases of the last eighteen months with their items;
// the stock entries of the purchases received.

#include "server/cnpj.h"
#include "server/schemapart.h"

#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// Each company gets all twelve names as its own supplier rows, each with a distinct CNPJ.
const char *const kSuppliers[] = {
    "Atacadista Bom Preço Ltda",
    "Laticínios Vale Verde S.A.",
    "Distribuidora de Bebidas Rio Claro Ltda",
    "Química Limpa Bem Indústria Ltda",
    "Higiene Total Distribuidora Ltda",
    "Panificadora Trigo de Ouro Ltda",
    "Frigorífico Serra Alta S.A.",
    "Embalagens Paraná Ltda",
    "Cerealista Campos Gerais Ltda",
    "Comercial Nordeste Alimentos Ltda",
    "Indústria de Papéis Mantiqueira S.A.",
    "Café Fazenda Boa Vista Ltda",
};

// Active product read back for pricing; Line keeps a pointer into the products list, which is not
// changed after it is filled.
struct ProductRow
{
    qint64 cod;
    double custo;
};

// Rounds to cents, e.g. 3.14159 → 314.159 → 314 → 3.14.
double money(double v)
{
    return std::round(v * 100) / 100;
}

// Per company: suppliers first, then its active products read back, then one purchase on each
// chosen day over the last eighteen months; received purchases also write stock entries.
bool seed(SeedContext &s)
{
    SeedRandom rng(20241001);
    SeedStatement supplier(
        s, QStringLiteral("INSERT INTO fornecedor (empresa_cod, nome, cnpj, prazo_entrega_dias) VALUES (?, ?, ?, ?)"));
    SeedStatement purchase(s, QStringLiteral("INSERT INTO compra (empresa_cod, ndoc, fornecedor_cod, status, "
                                             "dtaemissao, dtaentrada, qtd_itens, totvlrnota) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement item(
        s,
        QStringLiteral(
            "INSERT INTO compra_item (compra_id, seq, produto_cod, qtde, vlrunit, vlrtot) VALUES (?, ?, ?, ?, ?, ?)"));
    SeedStatement entry(s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                          "custo_unit, origem, origem_cod) "
                                          "VALUES (?, ?, ?, 'E', ?, ?, 'COMPRA', ?)"));

    // Days from the same date eighteen months ago to today, about 548.
    const int days = static_cast<int>(s.today.addMonths(-18).daysTo(s.today));
    // Company 1 buys every 2 days, company 2 every 4, company 3 every 5; today (back == 0) always
    // gets a purchase.
    const int everyDays[] = {2, 4, 5};
    int cnpjSerial = 0;
    for (int empresa = 1; empresa <= 3; ++empresa) {
        QList<qint64> suppliers;
        for (const char *nome : kSuppliers) {
            // The serial runs across companies, e.g. the first supplier gets base '45000211' +
            // '0001'.
            const QString doc = cnpj::withCheckDigits(
                QStringLiteral("%1").arg(45000000 + ++cnpjSerial * 211, 8, 10, QChar(u'0')) + QStringLiteral("0001"));
            if (!supplier.run({empresa, QString::fromUtf8(nome), doc, rng.between(2, 20)}))
                return false;
            suppliers << supplier.lastId();
        }
        QList<ProductRow> products;
        {
            QSqlQuery q(s.db);
            q.prepare(
                QStringLiteral("SELECT cod, custo FROM produto WHERE empresa_cod = ? AND ativo = 1 ORDER BY cod"));
            q.addBindValue(empresa);
            q.exec();
            while (q.next())
                products.append({q.value(0).toLongLong(), q.value(1).toDouble()});
        }
        // ndoc continues after 1000 * empresa, so company 2's first purchase is 2001.
        int number = 1000 * empresa;
        for (int back = days; back >= 0; --back) {
            if (back % everyDays[empresa - 1] != 0 && back != 0)
                continue;
            const QDate issued = s.today.addDays(-back);
            const int roll = rng.between(0, 99);
            // Older than 45 days: 93 in 100 'F', the rest 'C'; recent: 45 'F', 50 'A', 5 'C';
            // today's is then forced to 'A'.
            const char *status = back > 45 ? (roll < 93 ? "F" : "C") : (roll < 45 ? "F" : roll < 95 ? "A" : "C");
            if (back == 0)
                status = "A";
            const int lead = rng.between(1, 20);
            const bool received = status[0] == 'F';
            // Capped at today, so a purchase issued recently never arrives in the future.
            const QDate arrived = std::min(issued.addDays(lead), s.today);
            const int itemCount = rng.between(2, 7);
            QList<int> chosen;
            // Draws until itemCount distinct indices are held, so the company needs at least that
            // many active products (up to 7).
            while (chosen.size() < itemCount) {
                const int p = rng.between(0, static_cast<int>(products.size()) - 1);
                if (!chosen.contains(p))
                    chosen << p;
            }
            struct Line
            {
                const ProductRow *p;
                int qtde;
                double unit;
            };
            QList<Line> lines;
            double total = 0;
            for (int p : chosen) {
                const ProductRow &prod = products[p];
                // Multiples of 4 from 8 to 32.
                const int qtde = rng.between(2, 8) * 4;
                // Unit price is cost times 0.96 to 1.04, rounded to cents.
                const double unit = money(prod.custo * (0.96 + rng.between(0, 8) / 100.0));
                lines.append({&prod, qtde, unit});
                // Adds the rounded line totals, so totvlrnota equals the sum of the vlrtot written
                // below.
                total += money(unit * qtde);
            }
            const qint64 fornecedor = suppliers[rng.between(0, static_cast<int>(suppliers.size()) - 1)];
            if (!purchase.run({empresa, QString::number(++number), fornecedor, QString::fromLatin1(status),
                               issued.toString(Qt::ISODate),
                               received ? QVariant(arrived.toString(Qt::ISODate)) : QVariant(),
                               static_cast<int>(lines.size()), money(total)}))
                return false;
            const qint64 id = purchase.lastId();
            int seq = 0;
            for (const Line &l : lines) {
                // seq starts at 1 for each purchase, matching the (compra_id, seq) key.
                if (!item.run({id, ++seq, l.p->cod, l.qtde, l.unit, money(l.unit * l.qtde)}))
                    return false;
                // Only 'F' purchases move stock: an 'E' entry at 10:00 on the arrival date, with
                // origem_cod pointing back to the purchase.
                if (received
                    && !entry.run({empresa, l.p->cod,
                                   QString(arrived.toString(Qt::ISODate) + QStringLiteral("T10:00:00")), l.qtde, l.unit,
                                   id}))
                    return false;
            }
        }
    }
    return true;
}

const SchemaPart kPart{
    "compras",
    30,
    {{
        QStringLiteral(
            "CREATE TABLE fornecedor (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "nome TEXT NOT NULL, cnpj TEXT NOT NULL DEFAULT '', prazo_entrega_dias INTEGER NOT NULL DEFAULT 7, "
            "ativo INTEGER NOT NULL DEFAULT 1)"),
        // status: A open (ordered, not received), F finished (received), C cancelled.
        QStringLiteral(
            "CREATE TABLE compra (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "ndoc TEXT NOT NULL DEFAULT '', fornecedor_cod INTEGER NOT NULL REFERENCES fornecedor(cod), "
            "status TEXT NOT NULL CHECK (status IN ('A', 'F', 'C')), dtaemissao TEXT NOT NULL, dtaentrada TEXT, "
            "qtd_itens INTEGER NOT NULL DEFAULT 0, totvlrnota REAL NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX compra_empresa_emissao ON compra (empresa_cod, dtaemissao)"),
        QStringLiteral(
            "CREATE TABLE compra_item (compra_id INTEGER NOT NULL REFERENCES compra(id), seq INTEGER NOT NULL, "
            "produto_cod INTEGER NOT NULL REFERENCES produto(cod), qtde REAL NOT NULL, vlrunit REAL NOT NULL, "
            "vlrtot REAL NOT NULL, PRIMARY KEY (compra_id, seq))"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
