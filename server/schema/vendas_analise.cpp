// What the sales analyses read beyond the orders themselves: the channel of
// each order, two more sellers and some orders without one, the hours of the
// day at which orders are placed (busy late mornings and afternoons), an
// eighth payment form, and the few finished sales that were returned (D).
// The seed reshapes the orders already seeded, deterministically.

#include "server/schemapart.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orvala::server {

namespace {

struct Weighted
{
    const char *name;
    int weight;
};

const Weighted kChannels[] = {
    {"Loja Física", 40}, {"E-commerce", 22}, {"Televendas", 15}, {"WhatsApp", 13}, {"Marketplace", 10},
};

// Orders per hour of the day, 8 h to 19 h.
const int kHourWeights[] = {3, 5, 12, 14, 11, 5, 6, 10, 12, 12, 9, 4};

const char *const kMoreSellers[][2] = {
    {"Fernanda Duarte", "Gustavo Teixeira"},
    {"Renata Siqueira", "Caio Moreira"},
    {"Helena Vogel", "Lucas Brandt"},
};

// The sellers' shares of the orders (the last two are the newer sellers).
const int kSellerWeights[] = {19, 17, 15, 13, 12, 10, 8};

template <typename T, std::size_t N>
int pick(SeedRandom &rng, const T (&weights)[N], int (*weightOf)(const T &))
{
    int total = 0;
    for (const T &w : weights)
        total += weightOf(w);
    int roll = rng.between(0, total - 1);
    for (std::size_t i = 0; i < N; ++i) {
        roll -= weightOf(weights[i]);
        if (roll < 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(N) - 1;
}

QString withHour(const QString &stamp, int hour)
{
    // yyyy-mm-ddTHH:MM:SS
    if (stamp.size() < 13)
        return stamp;
    return stamp.left(11) + QStringLiteral("%1").arg(hour, 2, 10, QChar(u'0')) + stamp.mid(13);
}

bool seed(SeedContext &s)
{
    SeedRandom rng(20250317);
    SeedStatement seller(s, QStringLiteral("INSERT INTO vendedor (empresa_cod, nome) VALUES (?, ?)"));
    SeedStatement form(s, QStringLiteral("INSERT INTO forma_pagamento (empresa_cod, nome, abv) SELECT ?, ?, ? "
                                         "WHERE NOT EXISTS (SELECT 1 FROM forma_pagamento WHERE empresa_cod = ? "
                                         "AND abv = ?)"));
    SeedStatement update(s, QStringLiteral("UPDATE venda SET canal = ?, vendedor_cod = ?, data_pedido = ?, "
                                           "dtafch = ?, formapgto = ?, stavnd = ? WHERE cod = ?"));
    const QString today = s.today.toString(Qt::ISODate);

    for (int empresa = 1; empresa <= 3; ++empresa) {
        for (const char *nome : kMoreSellers[empresa - 1]) {
            if (!seller.run({empresa, QString::fromUtf8(nome)}))
                return false;
        }
        if (!form.run({empresa, QStringLiteral("Vale-refeição"), QStringLiteral("VR"), empresa, QStringLiteral("VR")}))
            return false;
        QList<qint64> sellers;
        QSqlQuery q(s.db);
        q.prepare(QStringLiteral("SELECT cod FROM vendedor WHERE empresa_cod = ? ORDER BY cod LIMIT 7"));
        q.addBindValue(empresa);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            sellers << q.value(0).toLongLong();
        if (sellers.isEmpty()) {
            s.error = QStringLiteral("vendedores ausentes");
            return false;
        }

        struct Order
        {
            qint64 cod;
            QString status;
            QString placed;
            QVariant closed;
            QString form;
        };
        QList<Order> orders;
        q.prepare(QStringLiteral(
            "SELECT cod, stavnd, data_pedido, dtafch, formapgto FROM venda WHERE empresa_cod = ? ORDER BY cod"));
        q.addBindValue(empresa);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            // A closing date that is NULL stays NULL (a null text would be
            // stored as an empty one).
            orders.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).isNull() ? QVariant() : q.value(3), q.value(4).toString()});

        for (Order &o : orders) {
            const QString channel =
                QString::fromUtf8(kChannels[pick(
                                                rng, kChannels, +[](const Weighted &w) { return w.weight; })]
                                      .name);
            QVariant vendedor;
            if (rng.between(0, 99) >= 5)
                vendedor = sellers[std::min<qsizetype>(pick(
                                                           rng, kSellerWeights, +[](const int &w) { return w; }),
                                                       sellers.size() - 1)];
            const bool placedToday = o.placed.startsWith(today);
            if (!placedToday) {
                // Busy late mornings and afternoons; the closing keeps its
                // lag behind the placing.
                const int hour = 8
                                 + pick(
                                     rng, kHourWeights, +[](const int &w) { return w; });
                o.placed = withHour(o.placed, hour);
                if (!o.closed.isNull() && o.closed.toString().left(10) == o.placed.left(10))
                    o.closed = withHour(o.closed.toString(), std::min(hour + rng.between(0, 2), 23));
            }
            // Some cash sales went by cheque, transfer or meal voucher.
            if (o.form == u"DIN" && rng.between(0, 99) < 35) {
                static const char *const kOthers[] = {"CHQ", "TED", "VR", "VR"};
                o.form = QString::fromLatin1(kOthers[rng.between(0, 3)]);
            }
            // About 3 % of the earlier sales came back.
            if (o.status == u"F" && !placedToday && rng.between(0, 999) < 32)
                o.status = QStringLiteral("D");
            if (!update.run({channel, vendedor, o.placed, o.closed, o.form, o.status, o.cod}))
                return false;
        }
    }
    return true;
}

const SchemaPart kPart{
    "vendas_analise",
    60,
    {{
        QStringLiteral("ALTER TABLE venda ADD COLUMN canal TEXT NOT NULL DEFAULT ''"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
