// Entry and exit documents of stock and the manual movements: the tables
// of the documents and their items, the movement's lot and document, and a
// demo history for company 1: documents in every status (the finalised ones
// with their posted movements) and manual entries and exits with types and
// lots.

#include "server/schemapart.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

// A product as the seed needs it: cost is produto.custo and becomes each movement's custo_unit,
// and mayGoNegative is true when stqngtv is 'S', which lets exits ignore the balance.
struct SeedProduct
{
    qint64 cod;
    double cost;
    bool mayGoNegative;
};

// Read once by loadState and then shared by both seeding passes, which update balances as they
// post.
struct SeedState
{
    // Active, stock-controlled products of company 1, ordered by cod, so products.first() is the
    // lowest cod.
    QList<SeedProduct> products;
    QList<qint64> locations;
    // Movement type id by nome; a duplicated nome keeps the last row read.
    QHash<QString, qint64> types;
    // Balance per product and location, kept as the seed posts.
    QHash<QPair<qint64, qint64>, double> balances;
};

// Fills st from company 1's data; only a failure of the product query sets s.error, and seed()
// treats a false return with s.error still empty as nothing to seed, which includes having no
// products or no locations.
bool loadState(SeedContext &s, SeedState &st)
{
    QSqlQuery q(s.db);
    if (!q.exec(QStringLiteral("SELECT cod, custo, stqngtv FROM produto WHERE empresa_cod = 1 AND ativo = 1 "
                               "AND ctrlstq = 1 ORDER BY cod"))) {
        s.error = QStringLiteral("produtos do estoque");
        return false;
    }
    while (q.next())
        st.products.append({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toString() == u"S"});
    if (!q.exec(QStringLiteral("SELECT cod FROM local_estoque WHERE empresa_cod = 1 ORDER BY cod")))
        return false;
    while (q.next())
        st.locations.append(q.value(0).toLongLong());
    if (!q.exec(QStringLiteral("SELECT id, nome FROM tipo_movimento WHERE empresa_cod = 1")))
        return false;
    while (q.next())
        st.types.insert(q.value(1).toString(), q.value(0).toLongLong());
    // Opening balances from movements already written, as entries minus exits per product and
    // location; a null codlcstq reads back as location 0.
    if (!q.exec(QStringLiteral("SELECT produto_cod, codlcstq, SUM(qtdent - qtdesda) FROM estoque_movimento "
                               "WHERE empresa_cod = 1 GROUP BY 1, 2")))
        return false;
    while (q.next())
        st.balances.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toDouble());
    return !st.products.isEmpty() && !st.locations.isEmpty();
}

// An exit quantity the location can give without going below zero.
double exitQuantity(SeedState &st, const SeedProduct &p, qint64 location, double wanted)
{
    // A product allowed to go negative gets the wanted quantity unchanged.
    if (p.mayGoNegative)
        return wanted;
    // Otherwise the exit is capped at the whole units on hand, and a negative balance counts as
    // zero; e.g. wanted 12 with balance 7.6 gives 7, and a balance of -2 gives 0, which the
    // callers then skip.
    return std::min(wanted, std::floor(std::max(0.0, st.balances.value({p.cod, location}))));
}

// Writes 60 documents with their items, and only the finalised ones post movements and move the
// balances.
bool seedDocuments(SeedContext &s, SeedRandom &rng, SeedState &st)
{
    SeedStatement document(s, QStringLiteral("INSERT INTO estoque_documento (empresa_cod, dtacad, staentsda, "
                                             "codlcstq, cmphist, nomehistp, numdoc, staabrfch) "
                                             "VALUES (1, ?, ?, ?, ?, ?, ?, ?)"));
    SeedStatement item(s, QStringLiteral("INSERT INTO estoque_documento_item (empresa_cod, codentsdaprd, codprd, "
                                         "qtde, lote) VALUES (1, ?, ?, ?, ?)"));
    SeedStatement movement(
        s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, custo_unit, "
                          "origem, origem_cod, codlcstq, histcmp, lote, coddoc) "
                          "VALUES (1, ?, ?, ?, ?, ?, 'DOCUMENTO', ?, ?, ?, ?, ?)"));
    // The empty last entry lets a document have no history text, and such a document may then get
    // the standard name instead.
    const char *const histories[] = {"Recebimento de mercadoria",
                                     "Reposição da loja",
                                     "Inventário mensal",
                                     "Devolução de cliente",
                                     "Baixa de avarias",
                                     "Remessa para a loja",
                                     ""};
    const int count = 60;
    for (int n = 0; n < count; ++n) {
        // Oldest first, over the last five months; the open ones are recent.
        const int daysBack = (count - n) * 150 / count;
        // Twelve open documents, three cancelled (C) and two with status L; the other 43 are
        // finalised.
        static const QSet<int> open{9, 13, 17, 21, 25, 29, 37, 45, 49, 53, 57, 59};
        QString status = QStringLiteral("F");
        if (open.contains(n))
            status = QStringLiteral("A");
        else if (n == 7 || n == 23 || n == 40)
            status = QStringLiteral("C");
        else if (n == 15 || n == 34)
            status = QStringLiteral("L");
        // Roughly 60% entries, when the draw lands below 60 out of 0 to 99.
        const bool entry = rng.between(0, 99) < 60;
        const qint64 location = st.locations.at(rng.between(0, static_cast<int>(st.locations.size()) - 1));
        const QString date = s.today.addDays(-daysBack).toString(Qt::ISODate);
        const QString history = QString::fromUtf8(histories[rng.between(0, 6)]);
        const QString standard =
            history.isEmpty() && rng.between(0, 1) ? QStringLiteral("Movimentação interna") : QString();
        // About one document in five has no number; otherwise n = 1 gives NF-004017.
        const QString number =
            rng.between(0, 4) == 0 ? QString() : QStringLiteral("NF-%1").arg(4000 + n * 17, 6, 10, QChar(u'0'));
        if (!document.run(
                {date, entry ? QStringLiteral("E") : QStringLiteral("S"), location, history, standard, number, status}))
            return false;
        const qint64 cod = document.lastId();
        // Two open documents are still empty.
        if (n == 13 || n == 49)
            continue;
        const int items = rng.between(1, 8);
        QSet<qint64> used;
        // Up to eight draws, but a product already in the document is skipped, so a document can
        // hold fewer items and never the same product twice.
        for (int i = 0; i < items; ++i) {
            const SeedProduct &p = st.products.at(rng.between(0, static_cast<int>(st.products.size()) - 1));
            if (used.contains(p.cod))
                continue;
            double quantity = rng.between(1, 24);
            // Only finalised exits post movements, so only they are capped by the balance; other
            // statuses keep the raw quantity on the item.
            if (!entry && status == u"F")
                quantity = exitQuantity(st, p, location, quantity);
            // A capped exit of zero is dropped, which also keeps the qtde > 0 check of the item
            // table.
            if (quantity < 1)
                continue;
            used.insert(p.cod);
            // A third of items have no lot; the rest are L, the document date as yyMM, a dash and
            // a two-digit number from 01 to 99.
            const QString lot = rng.between(0, 2) == 0
                                    ? QString()
                                    : QStringLiteral("L%1-%2")
                                          .arg(s.today.addDays(-daysBack).toString(QStringLiteral("yyMM")))
                                          .arg(rng.between(1, 99), 2, 10, QChar(u'0'));
            if (!item.run({cod, p.cod, quantity, lot}))
                return false;
            if (status != u"F")
                continue;
            // Both origem_cod and coddoc hold the document's cod; histcmp is "Doc. " and the
            // number, or "#" and the cod when there is none.
            if (!movement.run(
                    {p.cod, QString(date + QStringLiteral("T16:30:00")),
                     entry ? QStringLiteral("E") : QStringLiteral("S"), quantity, p.cost, cod, location,
                     QStringLiteral("Doc. %1").arg(number.isEmpty() ? QStringLiteral("#%1").arg(cod) : number), lot,
                     cod}))
                return false;
            // Updated right away so later exits, in this document or the next ones, are capped
            // against the new balance.
            st.balances[{p.cod, location}] += entry ? quantity : -quantity;
        }
        // A finalised document always posted something.
        if (status == u"F" && used.isEmpty()) {
            // When every exit of a finalised document was capped to zero, the document becomes an
            // entry of one unit of the lowest-cod product, and staentsda is changed to 'E' so the
            // document's direction matches the movement it posted.
            const SeedProduct &p = st.products.first();
            if (!item.run({cod, p.cod, 1, QString()})
                || !s.exec(QStringLiteral("UPDATE estoque_documento SET staentsda = 'E' WHERE cod = ?"), {cod})
                || !movement.run({p.cod, QString(date + QStringLiteral("T16:30:00")), QStringLiteral("E"), 1, p.cost,
                                  cod, location, QStringLiteral("Doc. #%1").arg(cod), QString(), cod}))
                return false;
            st.balances[{p.cod, location}] += 1;
        }
    }
    // Every document and item was written, or an earlier failure already returned false.
    return true;
}

// Makes 80 attempts at a manual movement with a type and an optional lot; an exit that the balance
// caps to zero is skipped, so fewer than 80 rows may be written.
bool seedManualMovements(SeedContext &s, SeedRandom &rng, SeedState &st)
{
    SeedStatement movement(
        s, QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, custo_unit, "
                          "origem, codlcstq, codtpmv, histcmp, lote) VALUES (1, ?, ?, ?, ?, ?, 'MANUAL', ?, ?, ?, ?)"));
    struct Kind
    {
        const char *type;
        bool entry;
        const char *history;
    };
    // Ajuste de Inventário appears twice, so it is drawn two times in five, once with each
    // history.
    const Kind kinds[] = {
        {"Devolução de Cliente", true, "Devolução no balcão"},
        {"Perda / Avaria", false, "Embalagem danificada"},
        {"Devolução a Fornecedor", false, "Produto fora da validade"},
        {"Ajuste de Inventário", true, "Contagem física"},
        {"Ajuste de Inventário", true, "Bonificação do fornecedor"},
    };
    for (int n = 0; n < 80; ++n) {
        const Kind &k = kinds[rng.between(0, 4)];
        const SeedProduct &p = st.products.at(rng.between(0, static_cast<int>(st.products.size()) - 1));
        const qint64 location = st.locations.at(rng.between(0, static_cast<int>(st.locations.size()) - 1));
        double quantity = rng.between(1, 12);
        if (!k.entry)
            quantity = exitQuantity(st, p, location, quantity);
        if (quantity < 1)
            continue;
        // Dates fall from today back to 120 days before it, all at 11:15.
        const QDate day = s.today.addDays(-rng.between(0, 120));
        // A type name missing from the table gives 0 from QHash::value, so codtpmv is then 0 and
        // not null.
        const QVariant type = st.types.value(QString::fromUtf8(k.type));
        const QString lot = rng.between(0, 1) ? QStringLiteral("LT%1").arg(rng.between(1000, 9999)) : QString();
        if (!movement.run({p.cod, QString(day.toString(Qt::ISODate) + QStringLiteral("T11:15:00")),
                           k.entry ? QStringLiteral("E") : QStringLiteral("S"), quantity, p.cost, location, type,
                           QString::fromUtf8(k.history), lot}))
            return false;
        // Kept current so that later exits of the same product and location are capped correctly.
        st.balances[{p.cod, location}] += k.entry ? quantity : -quantity;
    }
    return true;
}

// Documents run before manual movements; both share rng and st, so changing their order changes
// every drawn value and the balances the exits are capped against.
bool seed(SeedContext &s)
{
    SeedRandom rng(20250310);
    SeedState st;
    if (!loadState(s, st)) {
        // A database without stock data has nothing to seed.
        return s.error.isEmpty();
    }
    return seedDocuments(s, rng, st) && seedManualMovements(s, rng, st);
}

// Creates the document and item tables, with status and direction limited by CHECK constraints,
// and adds a lot and the posting document to each movement, with a partial index on coddoc that
// only covers movements that came from a document.
const SchemaPart kPart{
    "estoque_documento",
    50,
    {{
        QStringLiteral("CREATE TABLE estoque_documento (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), dtacad TEXT NOT NULL, "
                       "staentsda TEXT NOT NULL CHECK (staentsda IN ('E', 'S')), "
                       "codlcstq INTEGER NOT NULL REFERENCES local_estoque(cod), cmphist TEXT NOT NULL DEFAULT '', "
                       "nomehistp TEXT NOT NULL DEFAULT '', numdoc TEXT NOT NULL DEFAULT '', "
                       "staabrfch TEXT NOT NULL DEFAULT 'A' CHECK (staabrfch IN ('A', 'F', 'C', 'L')))"),
        QStringLiteral("CREATE INDEX estoque_documento_empresa ON estoque_documento (empresa_cod, dtacad)"),
        QStringLiteral("CREATE TABLE estoque_documento_item (cod INTEGER PRIMARY KEY, empresa_cod INTEGER NOT NULL "
                       "REFERENCES empresa(cod), codentsdaprd INTEGER NOT NULL REFERENCES estoque_documento(cod), "
                       "codprd INTEGER NOT NULL REFERENCES produto(cod), qtde REAL NOT NULL CHECK (qtde > 0), "
                       "lote TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX estoque_documento_item_doc ON estoque_documento_item (codentsdaprd)"),
        // The lot of a movement and the document that posted it.
        QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN lote TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE estoque_movimento ADD COLUMN coddoc INTEGER"),
        QStringLiteral("CREATE INDEX estoque_movimento_documento ON estoque_movimento (coddoc) "
                       "WHERE coddoc IS NOT NULL"),
    }},
    &seed,
};
const SchemaRegistration kRegistration(kPart);

} // namespace

} // namespace orvala::server
