// Quotations of the last twelve months: the products asked for and the
// offers each supplier made, with their payment terms and delivery dates.
// Most are finished, some open, a few cancelled; some items got no offer,
// and some offers tie on the lowest price.

#include "server/schemapart.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// Names written into responsavel.
const char *const kPeople[] = {"Marina Couto", "Rafael Bittencourt", "Sônia Prado", "Joel Andrade", "Letícia Furtado"};
const char *const kTerms[] = {"À vista", "28 dias", "30/60 dias", "30/60/90 dias", "Boleto 21 dias", "15 dias"};
const char *const kContacts[] = {"Carlos", "Denise", "Everton", "Gisele", "Hugo", "Ivone", "Jonas", "Karina"};
// The last entry is empty, so about one quotation in six has an empty obs.
const char *const kNotes[] = {"Reposição mensal de mercearia", "Compra de giro para a promoção do mês",
                              "Cotação de embalagens",         "Produtos de limpeza para o depósito",
                              "Itens em falta na loja 2",      ""};

// Rounds to cents, e.g. 3.14159 → 3.14.
double money(double v)
{
    return std::round(v * 100) / 100;
}

template <typename T, std::size_t N>
QString pick(SeedRandom &rng, const T (&list)[N])
{
    return QString::fromUtf8(list[rng.between(0, static_cast<int>(N) - 1)]);
}

// Supplier row read back; its phone is copied into every offer's fonefrn.
struct Supplier
{
    qint64 cod;
    QString fone;
};

// Reads each company's suppliers and active products, which must already exist; a company lacking
// either is skipped, and a failed query stops the seed with its error text.
bool seed(SeedContext &s)
{
    SeedRandom rng(20250501);
    SeedStatement quotation(s, QStringLiteral("INSERT INTO cotacao (empresa_cod, status, protocolo, obs, responsavel, "
                                              "dtacd, dtabx) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement item(s, QStringLiteral("INSERT INTO cotacao_item (cotacao_id, produto_cod, qtde) VALUES (?, ?, ?)"));
    SeedStatement offer(s, QStringLiteral("INSERT INTO cotacao_oferta (item_id, fornecedor_cod, contatofrn, fonefrn, "
                                          "codicaopgto, dtaent, vlrunit) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Quotations per company: 52, 10 and 8.
    const int perCompany[] = {52, 10, 8};
    for (int empresa = 1; empresa <= 3; ++empresa) {
        QList<Supplier> suppliers;
        QList<std::pair<qint64, double>> products;
        QSqlQuery q(s.db);
        q.prepare(QStringLiteral("SELECT cod, fone FROM fornecedor WHERE empresa_cod = ? ORDER BY cod"));
        q.addBindValue(empresa);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            suppliers.append({q.value(0).toLongLong(), q.value(1).toString()});
        q.prepare(QStringLiteral("SELECT cod, custo FROM produto WHERE empresa_cod = ? AND ativo = 1 ORDER BY cod"));
        q.addBindValue(empresa);
        if (!q.exec()) {
            s.error = q.lastError().text();
            return false;
        }
        while (q.next())
            products.append({q.value(0).toLongLong(), q.value(1).toDouble()});
        if (suppliers.isEmpty() || products.isEmpty())
            continue;
        const int count = perCompany[empresa - 1];
        for (int n = 0; n < count; ++n) {
            // Spreads quotations evenly over 360 days, oldest first, minus 0 to 3 days; e.g. count
            // 52, n = 26 gives 360 − 180 = 180, and the last (n = 51) lands 4 to 7 days back.
            // std::max keeps it from going into the future.
            const int back = 360 - n * 360 / count - rng.between(0, 3);
            const QDate opened = s.today.addDays(-std::max(0, back));
            const int roll = rng.between(0, 99);
            // The recent ones are still open.
            const char *status = back < 100 ? (roll < 80   ? "A"
                                               : roll < 90 ? "F"
                                                           : "C")
                                            : (roll < 12   ? "A"
                                               : roll < 82 ? "F"
                                                           : "C");
            const bool closed = status[0] == 'F';
            // Only finished quotations get dtabx, 2 to 12 days after opening and never after
            // today; the rest store '' as the column default does.
            const QString closedOn = closed
                                         ? std::min(opened.addDays(rng.between(2, 12)), s.today).toString(Qt::ISODate)
                                         : QStringLiteral("");
            // One in five protocols is empty; the others look like COT-<year>-0007 for n = 6.
            const QString protocol =
                rng.between(0, 4) == 0 ? QStringLiteral("")
                                       : QStringLiteral("COT-%1-%2").arg(opened.year()).arg(n + 1, 4, 10, QChar(u'0'));
            if (!quotation.run({empresa, QString::fromLatin1(status), protocol, pick(rng, kNotes), pick(rng, kPeople),
                                QString(opened.toString(Qt::ISODate) + QStringLiteral("T09:30:00")), closedOn}))
                return false;
            const qint64 id = quotation.lastId();
            const int items = rng.between(1, 8);
            QList<int> chosen;
            // Capped at the product count, so the loop ends even when fewer products exist than
            // items wanted.
            while (chosen.size() < std::min<int>(items, static_cast<int>(products.size()))) {
                const int p = rng.between(0, static_cast<int>(products.size()) - 1);
                if (!chosen.contains(p))
                    chosen << p;
            }
            for (int i = 0; i < chosen.size(); ++i) {
                const auto &[produto, custo] = products[chosen[i]];
                if (!item.run(
                        {id, produto, rng.between(1, 4) == 1 ? rng.between(5, 80) / 2.0 : rng.between(1, 20) * 6.0}))
                    return false;
                const qint64 itemId = item.lastId();
                // The first item of every seventh quotation gets no offer.
                const int offers = (n % 7 == 3 && i == 0) ? 0 : rng.between(0, 5);
                // Lowest price among this item's offers so far.
                double lowest = 0;
                for (int o = 0; o < offers; ++o) {
                    const Supplier &sup = suppliers[rng.between(0, static_cast<int>(suppliers.size()) - 1)];
                    double price = money(custo * (0.9 + rng.between(0, 25) / 100.0));
                    if (o == 0 || price < lowest)
                        lowest = price;
                    // When n % 5 == 1 and an item has two or more offers, the last one takes the
                    // lowest price seen, its own draw included, so it matches an earlier offer
                    // unless its own draw was the lowest.
                    if (n % 5 == 1 && o == offers - 1 && offers > 1)
                        price = lowest; // a tie for the lowest price
                    // One delivery date in five is empty; the others fall 3 to 20 days after
                    // opening.
                    const QString delivery = rng.between(0, 4) == 0
                                                 ? QStringLiteral("")
                                                 : opened.addDays(rng.between(3, 20)).toString(Qt::ISODate);
                    if (!offer.run(
                            {itemId, sup.cod, pick(rng, kContacts), sup.fone, pick(rng, kTerms), delivery, price}))
                        return false;
                }
            }
        }
    }
    return true;
}

// Offers hang off items by item_id and items off quotations by cotacao_id, each with an index on
// that column.
const SchemaPart kPart{
    "compras_cotacao",
    33,
    {{
        // status: A open, F finished (dtabx set), C cancelled.
        QStringLiteral("CREATE TABLE cotacao (id INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL REFERENCES "
                       "empresa(cod), status TEXT NOT NULL CHECK (status IN ('A', 'F', 'C')), protocolo TEXT NOT NULL "
                       "DEFAULT '', obs TEXT NOT NULL DEFAULT '', responsavel TEXT NOT NULL DEFAULT '', dtacd TEXT NOT "
                       "NULL, dtabx TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX cotacao_empresa_data ON cotacao (empresa_cod, dtacd)"),
        QStringLiteral("CREATE TABLE cotacao_item (id INTEGER PRIMARY KEY, cotacao_id INTEGER NOT NULL REFERENCES "
                       "cotacao(id), produto_cod INTEGER NOT NULL REFERENCES produto(cod), qtde REAL NOT NULL)"),
        QStringLiteral("CREATE INDEX cotacao_item_cotacao ON cotacao_item (cotacao_id)"),
        QStringLiteral("CREATE TABLE cotacao_oferta (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL REFERENCES "
                       "cotacao_item(id), fornecedor_cod INTEGER NOT NULL REFERENCES fornecedor(cod), contatofrn TEXT "
                       "NOT NULL DEFAULT '', fonefrn TEXT NOT NULL DEFAULT '', codicaopgto TEXT NOT NULL DEFAULT '', "
                       "dtaent TEXT NOT NULL DEFAULT '', vlrunit REAL NOT NULL)"),
        QStringLiteral("CREATE INDEX cotacao_oferta_item ON cotacao_oferta (item_id)"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
