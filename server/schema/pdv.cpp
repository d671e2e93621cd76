// Sales orders of the last eighteen months with their items, the sellers,
// the stock exits of the finished sales and their link to the register
// sessions of the days they were made.

#include "server/schemapart.h"

#include <QSqlQuery>
#include <QTime>

#include <cmath>
#include <map>

namespace orvala::server {

namespace {

// Seeds the sellers, the orders with their items and the stock exits of finished sales for
// companies 1 to 3, then sets the counted amount of each closed register session. For each
// company, seed inserts five sellers and loads the active customers, the active products and the
// register sessions keyed by their opening day. It then walks every day from eighteen months back
// to today, drawing how many orders that day gets and, for each order, its status, time, customer,
// seller, payment form and items. The financeiro and inventario seeds read the venda and
// estoque_movimento rows written here. Row empresa - 1 holds that company's sellers.
const char *const kSellers[][5] = {
    {"Roberto Almeida", "Cláudia Fonseca", "Sérgio Barreto", "Priscila Antunes", "Márcia Lemos"},
    {"Eduardo Prado", "Lívia Carvalho", "Anderson Melo", "Bianca Rocha", "Otávio Brandão"},
    {"Rodrigo Schmitt", "Kátia Werner", "Jonas Hoffmann", "Elisa Berger", "Mateus Kraus"},
};

// One note is picked on about one order in ten; the pick uses indexes 0 to 4, which matches the
// five entries.
const char *const kNotes[] = {"Entregar no período da manhã", "Cliente retira no balcão",
                              "Conferir validade dos laticínios", "Pedido feito por telefone",
                              "Nota fiscal com CNPJ da matriz"};

// Each Line points to one of these rows, so the products list must not change while the orders are
// built.
struct ProductRow
{
    qint64 cod;
    double preco;
    double custo;
};

double money(double v)
{
    return std::round(v * 100) / 100;
}

// Hour 9, minute 7 and second 0 give the day's ISO date followed by T09:07:00.
QString stamp(const QDate &day, int hour, int minute, int second)
{
    return QStringLiteral("%1T%2:%3:%4")
        .arg(day.toString(Qt::ISODate))
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(second, 2, 10, QChar(u'0'));
}

// Returns false when an insert fails or when a company lacks customers or has fewer than five
// products.
bool seed(SeedContext &s)
{
    SeedRandom rng(20240901);
    SeedStatement seller(s, QStringLiteral("INSERT INTO vendedor (empresa_cod, nome) VALUES (?, ?)"));
    SeedStatement order(s, QStringLiteral("INSERT INTO venda (empresa_cod, stavnd, data_pedido, cliente_cod, "
                                          "vendedor_cod, qtditns, vlrdsc, vlrtotliq, dtafch, "
                                          "formapgto, codctrlcx, obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement item(s, QStringLiteral("INSERT INTO venda_item (codvnd, seq, produto_cod, qtde, vlrunit, vlrdsc, "
                                         "vlrtot) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement exit(s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                         "custo_unit, origem, origem_cod) "
                                         "VALUES (?, ?, ?, 'S', ?, ?, 'VENDA', ?)"));

    // Base number of orders per day for companies 1, 2 and 3.
    const double perDay[] = {2.6, 1.3, 0.9};
    const int days = static_cast<int>(s.today.addMonths(-18).daysTo(s.today));
    // Used so that today's orders fall within the last six hours up to now.
    const int nowHour = QTime::currentTime().hour();
    static const char *const kForms[] = {"DIN", "PIX", "DEB", "CRD", "BOL"};
    static const int kFormWeights[] = {25, 20, 15, 25, 15};

    for (int empresa = 1; empresa <= 3; ++empresa) {
        QList<qint64> sellers;
        for (const char *nome : kSellers[empresa - 1]) {
            if (!seller.run({empresa, QString::fromUtf8(nome)}))
                return false;
            sellers << seller.lastId();
        }
        QList<qint64> customers;
        QList<ProductRow> products;
        // Keyed by the date part of dtabrt, so an order can be matched to a session opened on the
        // same day.
        std::map<QString, QList<qint64>> sessions; // day → register sessions
        {
            QSqlQuery q(s.db);
            q.prepare(QStringLiteral("SELECT cod FROM cliente WHERE empresa_cod = ? AND ativo = 1 ORDER BY cod"));
            q.addBindValue(empresa);
            q.exec();
            while (q.next())
                customers << q.value(0).toLongLong();
            q.prepare(QStringLiteral(
                "SELECT cod, preco, custo FROM produto WHERE empresa_cod = ? AND ativo = 1 ORDER BY cod"));
            q.addBindValue(empresa);
            q.exec();
            while (q.next())
                products.append({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble()});
            q.prepare(QStringLiteral(
                "SELECT substr(dtabrt, 1, 10), cod FROM caixa_sessao WHERE empresa_cod = ? ORDER BY cod"));
            q.addBindValue(empresa);
            q.exec();
            while (q.next())
                sessions[q.value(0).toString()] << q.value(1).toLongLong();
        }
        // Up to five distinct products are chosen per order, so with fewer than five the selection
        // loop could never finish.
        if (customers.isEmpty() || products.size() < 5) {
            s.error = QStringLiteral("clientes ou produtos ausentes");
            return false;
        }

        for (int back = days; back >= 0; --back) {
            const QDate day = s.today.addDays(-back);
            // Sales grow over the period and slow down on Sundays.
            const double growth = 0.75 + 0.5 * (days - back) / days;
            double expected = perDay[empresa - 1] * growth * (day.dayOfWeek() == Qt::Sunday ? 0.3 : 1.0);
            // For example, company 1 halfway through the period has 2.6 × 1.0 = 2.6, so 2 orders
            // plus a third on about 60% of draws; on a Sunday it has 0.78, so none or one.
            int count =
                static_cast<int>(expected) + (rng.between(0, 999) < (expected - std::floor(expected)) * 1000 ? 1 : 0);
            if (back == 0)
                count = std::max(count, 4); // "Hoje" always has something to show
            for (int n = 0; n < count; ++n) {
                const int roll = rng.between(0, 99);
                QString status;
                // Today has a fixed pattern: order 1 is open, order 3 is a quotation and the rest
                // are finished, so today always has at least two finished sales.
                if (back == 0)
                    status = n == 1 ? QStringLiteral("A") : (n == 3 ? QStringLiteral("O") : QStringLiteral("F"));
                else if (back > 30)
                    status = QLatin1String(roll < 88 ? "F" : roll < 92 ? "C" : roll < 96 ? "O" : roll < 98 ? "L" : "A");
                else
                    status = QLatin1String(roll < 70 ? "F" : roll < 85 ? "A" : roll < 93 ? "O" : roll < 98 ? "C" : "L");

                // Today's orders fall within the last six hours up to the current hour; other days
                // fall between 8 and 19.
                const int hour = back == 0 ? rng.between(std::max(0, nowHour - 6), nowHour) : rng.between(8, 19);
                const int minute = rng.between(0, 59);
                const int second = rng.between(0, 59);
                const QString placed = stamp(day, hour, minute, second);
                // Regular customers buy more often.
                const double r = rng.between(0, 9999) / 10000.0;
                // Squaring r skews toward the lowest codes: r = 0.5 gives the customer a quarter
                // of the way down the list, and r < 1 keeps the index inside the list.
                const qint64 customer = customers[static_cast<qsizetype>(r * r * customers.size())];
                const qint64 vendedor = sellers[rng.between(0, 4)];
                // The weights add up to 100.
                int formIndex = 0;
                // For example, w = 60 loses 25, 20 and 15 on the way down to 0 and stops at index
                // 3, CRD; with weights adding up to 100 and w at most 99, the index stays below 5.
                for (int w = rng.between(0, 99); w >= kFormWeights[formIndex]; ++formIndex)
                    w -= kFormWeights[formIndex];
                const QString form = QString::fromLatin1(kForms[formIndex]);
                QVariant closed;
                if (status == u"F" || status == u"C") {
                    const int later = std::min(hour + rng.between(0, 2), 23);
                    const int closedMinute = rng.between(0, 59);
                    // Today's closing time equals the order time; on other days it comes zero to
                    // two hours later, capped at 23, with seconds set to 0.
                    closed = back == 0 ? placed : stamp(day, later, closedMinute, 0);
                }
                QVariant session;
                const auto daySessions = sessions.find(day.toString(Qt::ISODate));
                // A session is linked only to finished sales that are not paid by slip, on days
                // that have sessions; the others keep codctrlcx NULL.
                if (status == u"F" && form != u"BOL" && daySessions != sessions.end())
                    session = daySessions->second[rng.between(0, static_cast<int>(daySessions->second.size()) - 1)];
                const QString note = rng.between(0, 9) == 0 ? QString::fromUtf8(kNotes[rng.between(0, 4)]) : QString();

                // The items: distinct products.
                const int itemCount = rng.between(1, 5);
                QList<int> chosen;
                // Products are redrawn until enough different indexes have been collected.
                while (chosen.size() < itemCount) {
                    const int p = rng.between(0, static_cast<int>(products.size()) - 1);
                    if (!chosen.contains(p))
                        chosen << p;
                }
                struct Line
                {
                    const ProductRow *p;
                    int qtde;
                    double desconto;
                    double total;
                };
                QList<Line> lines;
                double total = 0;
                double discount = 0;
                for (int p : chosen) {
                    const ProductRow &prod = products[p];
                    const int qtde = rng.between(1, 12);
                    const double gross = money(prod.preco * qtde);
                    // About one line in five gets a 5% discount, rounded to cents.
                    const double desconto = rng.between(0, 4) == 0 ? money(gross * 0.05) : 0.0;
                    lines.append({&prod, qtde, desconto, money(gross - desconto)});
                    // The order totals add up unrounded amounts and are rounded once, when the
                    // order is inserted.
                    total += gross - desconto;
                    discount += desconto;
                }
                if (!order.run({empresa, status, placed, customer, vendedor, static_cast<int>(lines.size()),
                                money(discount), money(total), closed, form, session, note}))
                    return false;
                // The new order code links its items and stock exits to it.
                const qint64 cod = order.lastId();
                int seq = 0;
                for (const Line &l : lines) {
                    if (!item.run({cod, ++seq, l.p->cod, l.qtde, l.p->preco, l.desconto, l.total}))
                        return false;
                    // Only finished sales take stock out; each exit is dated at closing time and
                    // priced at the product's cost.
                    if (status == u"F" && !exit.run({empresa, l.p->cod, closed, l.qtde, l.p->custo, cod}))
                        return false;
                }
            }
        }
    }
    // What each closed session counted: its opening amount and its sales.
    return s.exec(
        QStringLiteral("UPDATE caixa_sessao SET vlrfchm = vlrabrt + COALESCE((SELECT SUM(v.vlrtotliq) FROM venda v "
                       "WHERE v.codctrlcx = caixa_sessao.cod AND v.stavnd = 'F'), 0) WHERE status = 'F'"));
}

// venda references caixa_sessao and cliente, so those tables must already exist when these
// statements run.
const SchemaPart kPart{
    "pdv",
    20,
    {{
        QStringLiteral(
            "CREATE TABLE vendedor (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "nome TEXT NOT NULL)"),
        // stavnd: A open, O quotation, F finished, C cancelled, L bin (and D
        // returned, from the sales analyses part).
        QStringLiteral(
            "CREATE TABLE venda (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES empresa(cod), "
            "stavnd TEXT NOT NULL, data_pedido TEXT NOT NULL, cliente_cod INTEGER REFERENCES cliente(cod), "
            "vendedor_cod INTEGER REFERENCES vendedor(cod), qtditns INTEGER NOT NULL DEFAULT 0, "
            "vlrdsc REAL NOT NULL DEFAULT 0, vlrtotliq REAL NOT NULL DEFAULT 0, dtafch TEXT, "
            "formapgto TEXT NOT NULL DEFAULT 'DIN', codctrlcx INTEGER REFERENCES caixa_sessao(cod), "
            "obs TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX venda_empresa_data ON venda (empresa_cod, data_pedido)"),
        QStringLiteral("CREATE INDEX venda_empresa_status_data ON venda (empresa_cod, stavnd, data_pedido)"),
        QStringLiteral("CREATE INDEX venda_sessao ON venda (codctrlcx)"),
        QStringLiteral(
            "CREATE TABLE venda_item (codvnd INTEGER NOT NULL REFERENCES venda(cod), seq INTEGER NOT NULL, "
            "produto_cod INTEGER NOT NULL REFERENCES produto(cod), qtde REAL NOT NULL, vlrunit REAL NOT NULL, "
            "vlrdsc REAL NOT NULL DEFAULT 0, vlrtot REAL NOT NULL, PRIMARY KEY (codvnd, seq))"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
