// estoque.doc*: entry and exit documents. A document groups the products
// that enter or leave one location; while open (A) its items may change,
// finalising (F) posts one movement per item in one transaction, and
// undoing removes those movements and reopens it.

#include "server/commands/ledger.h"
#include "server/commands/stockrules.h"
#include "server/database.h"
#include "server/params.h"
#include "server/productaccess.h"

#include <QJsonArray>

#include <limits>

namespace orvala::server {

namespace {

// The upper bound for every key read from the request, which is half the qint64 range.
constexpr qint64 kMaxKey = std::numeric_limits<qint64>::max() / 2;

// The refusal text shared by every command that needs the document to be open.
QString notOpenText()
{
    return QStringLiteral("Documento não está aberto");
}

// The shared column list and FROM clause for both listings. Callers append a clause beginning with
// WHERE, so the trailing space here keeps the two apart. qtditens counts the document's items with
// a correlated subquery, and locnome is empty when the location row is missing.
const QString kDocumentColumns = QStringLiteral(
    "d.cod, d.dtacad, d.staentsda, d.codlcstq, COALESCE(l.nome, '') AS locnome, d.cmphist, d.nomehistp, d.numdoc, "
    "d.staabrfch, (SELECT COUNT(*) FROM estoque_documento_item i WHERE i.codentsdaprd = d.cod) AS qtditens "
    "FROM estoque_documento d LEFT JOIN local_estoque l ON l.cod = d.codlcstq ");

// An optional one-letter filter among `allowed`; "" or absent is none.
std::optional<QString> letterFilter(Params &p, const QString &key, const QString &allowed, bool &bad)
{
    const QString v = p.text(key, QString()).trimmed();
    if (v.isEmpty())
        return std::nullopt;
    // A value longer than one character, or outside `allowed`, sets `bad` but is still returned,
    // so the caller checks every parameter before refusing. With allowed "ES", "S" passes, while
    // "X" and "ES" are both bad.
    if (v.size() != 1 || !allowed.contains(v))
        bad = true;
    return v;
}

// doclistar: `staentsda`, `staabrfch`, `dtaini`, `dtafim` (inclusive),
// `limite` (1–500, 50), `offset`; `items` newest first and `total`.
Reply listDocuments(CommandContext &ctx)
{
    Params p(ctx.data);
    bool badType = false;
    bool badStatus = false;
    const auto type = letterFilter(p, QStringLiteral("staentsda"), QStringLiteral("ES"), badType);
    const auto status = letterFilter(p, QStringLiteral("staabrfch"), QStringLiteral("AFCL"), badStatus);
    const QString from = p.text(QStringLiteral("dtaini"), QString()).trimmed();
    const QString until = p.text(QStringLiteral("dtafim"), QString()).trimmed();
    // The page size defaults to 50 and is bounded to 1 through 500. The offset is bounded to 0
    // through 100,000,000.
    const qint64 limit = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, 100'000'000);
    // Parameter errors are reported before the filter errors below.
    if (!p.ok())
        return Envelope::failure(p.error());
    if (badType)
        return Envelope::failure(QStringLiteral("Tipo de documento inválido (use E ou S)"));
    if (badStatus)
        return Envelope::failure(QStringLiteral("Status de documento inválido"));
    // Each condition added below appends its value to `values` in the same order as its
    // placeholder.
    QString where = QStringLiteral("WHERE d.empresa_cod = ?");
    QVariantList values{ctx.empresaCod()};
    if (type) {
        where += QStringLiteral(" AND d.staentsda = ?");
        values.append(*type);
    }
    if (status) {
        where += QStringLiteral(" AND d.staabrfch = ?");
        values.append(*status);
    }
    if (!from.isEmpty()) {
        // ledger::realDate returns an invalid QDate for text it cannot read as a date, and that
        // date is refused.
        const QDate d = ledger::realDate(from);
        if (!d.isValid())
            return Envelope::failure(QStringLiteral("Data inicial inválida (use aaaa-mm-dd)"));
        where += QStringLiteral(" AND d.dtacad >= ?");
        values.append(d.toString(Qt::ISODate));
    }
    if (!until.isEmpty()) {
        const QDate d = ledger::realDate(until);
        if (!d.isValid())
            return Envelope::failure(QStringLiteral("Data final inválida (use aaaa-mm-dd)"));
        where += QStringLiteral(" AND d.dtacad < ?");
        // The final date is made inclusive by comparing against the day after it with `<`, so
        // every dtacad on that day still matches.
        values.append(d.addDays(1).toString(Qt::ISODate));
    }
    Database &db = ctx.services.db;
    // total counts every match, ignoring limite and offset, so the client can page through the
    // results.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) FROM estoque_documento d ") + where, values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // Documents on the same date are ordered by cod descending, which gives them a fixed order
    // across pages.
    q = db.cached(QStringLiteral("SELECT ") + kDocumentColumns + where
                      + QStringLiteral(" ORDER BY d.dtacad DESC, d.cod DESC LIMIT ? OFFSET ?"),
                  values + QVariantList{limit, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("items"), Database::rows(*q)}, {QStringLiteral("total"), total}});
}

// entsdalistar: every document of the company, newest first.
Reply listAllDocuments(CommandContext &ctx)
{
    // There is no paging here, so total is simply the number of rows returned.
    QSqlQuery *q =
        ctx.services.db.cached(QStringLiteral("SELECT ") + kDocumentColumns
                                   + QStringLiteral("WHERE d.empresa_cod = ? ORDER BY d.dtacad DESC, d.cod DESC"),
                               {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    const QJsonArray rows = Database::rows(*q);
    return Envelope::success(QJsonObject{{QStringLiteral("items"), rows}, {QStringLiteral("total"), rows.size()}});
}

// The company's document named by `key`, with its status.
struct Document
{
    qint64 cod = 0;
    QString status;
    QString type;
    qint64 location = 0;
    QString number;
};

// Loads the caller's company's document named by `key`, which must lie between 1 and kMaxKey, into
// doc. It returns nullopt on success and an envelope on refusal. A document of another company
// reads as not found.
std::optional<Envelope> readDocument(CommandContext &ctx, const QString &key, Document &doc)
{
    Params p(ctx.data);
    doc.cod = p.integer(key, 1, kMaxKey);
    if (!p.ok())
        return Envelope::failure(p.error());
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT staabrfch, staentsda, codlcstq, numdoc FROM "
                                                         "estoque_documento WHERE cod = ? AND empresa_cod = ?"),
                                          {doc.cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Documento %1 não encontrado").arg(doc.cod));
    doc.status = q->value(0).toString();
    doc.type = q->value(1).toString();
    doc.location = q->value(2).toLongLong();
    doc.number = q->value(3).toString();
    return std::nullopt;
}

// Moves the document from status `from` to `to` inside the caller's
// transaction. The condition is in the update itself, so of two
// workstations only one moves it; the other gets `refusal`.
std::optional<Envelope> switchStatus(Database &db, qint64 cod, const QString &from, const QString &to,
                                     const QString &refusal)
{
    // The query runs on the shared handle, so it belongs to the transaction the caller has already
    // opened.
    QSqlQuery q(db.handle());
    if (!db.run(q, QStringLiteral("UPDATE estoque_documento SET staabrfch = ? WHERE cod = ? AND staabrfch = ?"),
                {to, cod, from}))
        return Envelope::failure(Database::internalError());
    // No affected row means the document is no longer in `from`, for example because another
    // workstation switched it first.
    if (q.numRowsAffected() != 1)
        return Envelope::failure(refusal);
    return std::nullopt;
}

// doccriar: `staentsda` (E/S), `codlcstq`, `cmphist`, `numdoc`; open and
// dated today; answers `cod`.
Reply createDocument(CommandContext &ctx)
{
    // Every writing command in this file calls this first, before reading anything.
    ctx.services.db.releaseReads();
    Params p(ctx.data);
    // The document type defaults to E when it is absent.
    const QString type = p.text(QStringLiteral("staentsda"), QStringLiteral("E")).trimmed();
    const qint64 location = p.integer(QStringLiteral("codlcstq"), 0, 0, kMaxKey);
    const QString history = p.text(QStringLiteral("cmphist"), QString()).trimmed();
    const QString number = p.text(QStringLiteral("numdoc"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (type != u"E" && type != u"S")
        return Envelope::failure(QStringLiteral("Tipo de documento inválido (use E ou S)"));
    // Location 0, the default, means none was chosen.
    if (location == 0)
        return Envelope::failure(QStringLiteral("Selecione o local de estoque"));
    if (!ledger::owned(ctx, QStringLiteral("local_estoque"), QStringLiteral("cod"), location))
        return Envelope::failure(QStringLiteral("Local de estoque %1 não encontrado").arg(location));
    if (history.size() > 200)
        return Envelope::failure(QStringLiteral("Histórico muito longo (máx. 200 caracteres)"));
    if (number.size() > 30)
        return Envelope::failure(QStringLiteral("Número do documento muito longo (máx. 30 caracteres)"));
    Database &db = ctx.services.db;
    QSqlQuery insert(db.handle());
    // New documents start open (A) and are dated with ledger::today. A single row is written, so
    // no transaction is opened.
    if (!db.run(insert,
                QStringLiteral("INSERT INTO estoque_documento (empresa_cod, dtacad, staentsda, codlcstq, cmphist, "
                               "numdoc, staabrfch) VALUES (?, ?, ?, ?, ?, ?, 'A')"),
                {ctx.empresaCod(), ledger::today(ctx).toString(Qt::ISODate), type, location, history, number}))
        return Envelope::failure(Database::internalError());
    // The new document's key, taken from the insert.
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), insert.lastInsertId().toLongLong()}},
                             QStringLiteral("Documento criado com sucesso!"));
}

// docexcluir: `cod`; only an open document.
Reply deleteDocument(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    Document doc;
    if (auto refused = readDocument(ctx, QStringLiteral("cod"), doc))
        return *refused;
    Database &db = ctx.services.db;
    // The early returns below never reach commit(), so nothing is committed on those paths.
    ledger::Transaction tx(db.handle());
    QSqlQuery q(db.handle());
    // The delete itself requires status A, so a document that is not open, or was finalised in
    // between, is left in place.
    if (!tx.started()
        || !db.run(q, QStringLiteral("DELETE FROM estoque_documento WHERE cod = ? AND staabrfch = 'A'"), {doc.cod}))
        return Envelope::failure(Database::internalError());
    // No affected row means the document was not open when the delete ran.
    if (q.numRowsAffected() != 1)
        return Envelope::failure(notOpenText());
    // The items are deleted after the header, inside the same transaction, so either both are
    // removed or neither is.
    if (!db.run(q, QStringLiteral("DELETE FROM estoque_documento_item WHERE codentsdaprd = ?"), {doc.cod})
        || !tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), doc.cod}},
                             QStringLiteral("Documento excluído com sucesso!"));
}

// docitens: `cod` (the document); `items` with `cod`, `codprd`, `nome`,
// `und`, `qtde`, `lote`.
Reply listItems(CommandContext &ctx)
{
    // Reading the document first limits the listing to the caller's company.
    Document doc;
    if (auto refused = readDocument(ctx, QStringLiteral("cod"), doc))
        return *refused;
    // The unit name falls back from the unit table to the product's own unidade text, then to an
    // empty string. The inner JOIN drops items whose product row is missing.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT i.cod, i.codprd, p.nome, COALESCE(u.nome, p.unidade, '') AS und, i.qtde, i.lote "
                       "FROM estoque_documento_item i JOIN produto p ON p.cod = i.codprd "
                       "LEFT JOIN unidade u ON u.cod = p.codund WHERE i.codentsdaprd = ? ORDER BY i.cod"),
        {doc.cod});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("items"), Database::rows(*q)}});
}

// docitemadd: `codentsdaprd`, `codprd`, `qtde` (above 0), `lote`.
Reply addItem(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    Document doc;
    if (auto refused = readDocument(ctx, QStringLiteral("codentsdaprd"), doc))
        return *refused;
    // This is an early check on the status read above. The insert below checks the status again.
    if (doc.status != u"A")
        return Envelope::failure(notOpenText());
    qint64 product = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), product))
        return *refused;
    const QJsonValue rawQuantity = ctx.data.value(QStringLiteral("qtde"));
    // A value that is present but not a JSON number is refused here, before readNumber is
    // consulted. An absent or null value passes on and is refused by the checks that follow.
    if (!rawQuantity.isDouble() && !rawQuantity.isUndefined() && !rawQuantity.isNull())
        return Envelope::failure(QStringLiteral("Quantidade inválida: informe um número"));
    const std::optional<double> quantity = readNumber(ctx.data, QStringLiteral("qtde"));
    // The quantity must be above 0 and no more than 1e9.
    if (!quantity || *quantity <= 0)
        return Envelope::failure(QStringLiteral("Quantidade deve ser maior que zero"));
    if (*quantity > 1e9)
        return Envelope::failure(QStringLiteral("Quantidade muito grande"));
    Params p(ctx.data);
    const QString lot = p.text(QStringLiteral("lote"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (lot.size() > 40)
        return Envelope::failure(QStringLiteral("Lote muito longo (máx. 40 caracteres)"));
    Database &db = ctx.services.db;
    QSqlQuery insert(db.handle());
    // The status is checked again by the insert itself, so an item never
    // lands on a document another workstation has just finalised.
    if (!db.run(insert,
                QStringLiteral("INSERT INTO estoque_documento_item (empresa_cod, codentsdaprd, codprd, qtde, lote) "
                               "SELECT ?, ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM estoque_documento WHERE cod = ? "
                               "AND staabrfch = 'A')"),
                {ctx.empresaCod(), doc.cod, product, *quantity, lot, doc.cod}))
        return Envelope::failure(Database::internalError());
    // No inserted row means the EXISTS condition failed, because the document was no longer open.
    if (insert.numRowsAffected() != 1)
        return Envelope::failure(notOpenText());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), insert.lastInsertId().toLongLong()}},
                             QStringLiteral("Item adicionado"));
}

// docitemdel: `cod` (the item).
Reply deleteItem(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    Params p(ctx.data);
    // The key of the item, not of the document.
    const qint64 cod = p.integer(QStringLiteral("cod"), 1, kMaxKey);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // Finds the item only when its document belongs to the caller's company, so an item of another
    // company reads as not found.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT d.staabrfch FROM estoque_documento_item i JOIN estoque_documento "
                                            "d ON d.cod = i.codentsdaprd WHERE i.cod = ? AND d.empresa_cod = ?"),
                             {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Item %1 não encontrado").arg(cod));
    QSqlQuery del(db.handle());
    // Inside EXISTS, codentsdaprd refers to the row being deleted, so the item can only be removed
    // while its own document is open.
    if (!db.run(del,
                QStringLiteral("DELETE FROM estoque_documento_item WHERE cod = ? AND EXISTS (SELECT 1 FROM "
                               "estoque_documento d WHERE d.cod = codentsdaprd AND d.staabrfch = 'A')"),
                {cod}))
        return Envelope::failure(Database::internalError());
    // No deleted row means the document stopped being open after the lookup above.
    if (del.numRowsAffected() != 1)
        return Envelope::failure(notOpenText());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}}, QStringLiteral("Item removido"));
}

// docfinalizar: `cod`. One transaction: the status moves from A to F inside
// it (so a second workstation finds it finalised and posts nothing), one
// movement per item at the document's location, or nothing at all.
Reply finalise(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    Document doc;
    if (auto refused = readDocument(ctx, QStringLiteral("cod"), doc))
        return *refused;
    Database &db = ctx.services.db;
    ledger::Transaction tx(db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // On this refusal, and on every later failure, the function returns without committing, so the
    // status change is not kept.
    if (auto refused = switchStatus(db, doc.cod, QStringLiteral("A"), QStringLiteral("F"), notOpenText()))
        return *refused;
    QSqlQuery q(db.handle());
    // The items are read inside the transaction, after the status change, so they are the items
    // being posted.
    if (!db.run(q, QStringLiteral("SELECT codprd, qtde FROM estoque_documento_item WHERE codentsdaprd = ?"), {doc.cod}))
        return Envelope::failure(Database::internalError());
    const bool entry = doc.type == u"E";
    QList<stock::BalanceChange> changes;
    while (q.next())
        changes.append({q.value(0).toLongLong(), doc.location, (entry ? 1 : -1) * q.value(1).toDouble()});
    // A document without items is refused, and because nothing is committed it stays open.
    if (changes.isEmpty())
        return Envelope::failure(QStringLiteral("Documento sem itens"));
    // stock::shortage returns a message when it refuses the set of changes, and that message
    // becomes the reply.
    if (auto missing = stock::shortage(ctx, changes))
        return Envelope::failure(*missing);
    // The history is "Doc. " followed by numdoc, or by #cod when numdoc is empty. For example,
    // document 17 without a number gives "Doc. #17".
    const QString history =
        QStringLiteral("Doc. %1").arg(doc.number.isEmpty() ? QStringLiteral("#%1").arg(doc.cod) : doc.number);
    // One INSERT ... SELECT posts every item. qtde is copied unsigned and tipo carries the
    // direction. Each row takes the product's current custo as unit cost and sets coddoc, which
    // undoFinalise uses later to find the movements.
    if (!db.run(q,
                QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, custo_unit, "
                               "origem, origem_cod, codlcstq, histcmp, lote, coddoc) "
                               "SELECT ?, i.codprd, ?, ?, i.qtde, p.custo, 'DOCUMENTO', ?, ?, ?, i.lote, ? "
                               "FROM estoque_documento_item i JOIN produto p ON p.cod = i.codprd "
                               "WHERE i.codentsdaprd = ? ORDER BY i.cod"),
                {ctx.empresaCod(), stock::movementStamp(ctx), entry ? QStringLiteral("E") : QStringLiteral("S"),
                 doc.cod, doc.location, history, doc.cod, doc.cod}))
        return Envelope::failure(Database::internalError());
    // The number of movements posted, read before commit.
    const int posted = q.numRowsAffected();
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), doc.cod}, {QStringLiteral("movimentos"), posted}},
                             QStringLiteral("Documento finalizado e baixado no estoque"));
}

// docdesfin: `cod`; a finalised document loses its movements and is open
// again, unless that would leave a product below zero where it may not be.
Reply undoFinalise(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    Document doc;
    if (auto refused = readDocument(ctx, QStringLiteral("cod"), doc))
        return *refused;
    Database &db = ctx.services.db;
    ledger::Transaction tx(db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // The reverse switch, F to A. It refuses when the document is not finalised.
    if (auto refused = switchStatus(db, doc.cod, QStringLiteral("F"), QStringLiteral("A"),
                                    QStringLiteral("Documento não está finalizado")))
        return *refused;
    QSqlQuery q(db.handle());
    // These are the movements posted by finalise, matched through coddoc, each with its net
    // effect.
    if (!db.run(q,
                QStringLiteral("SELECT produto_cod, codlcstq, qtdent - qtdesda FROM estoque_movimento "
                               "WHERE coddoc = ? AND empresa_cod = ?"),
                {doc.cod, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    QList<stock::BalanceChange> changes;
    while (q.next())
        changes.append({q.value(0).toLongLong(), q.value(1).toLongLong(), -q.value(2).toDouble()});
    if (auto missing = stock::shortage(ctx, changes))
        return Envelope::failure(*missing);
    // Deletes the very movements read above, inside the same transaction.
    if (!db.run(q, QStringLiteral("DELETE FROM estoque_movimento WHERE coddoc = ? AND empresa_cod = ?"),
                {doc.cod, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    // Reported back as movimentos.
    const int removed = q.numRowsAffected();
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), doc.cod}, {QStringLiteral("movimentos"), removed}},
                             QStringLiteral("Finalização desfeita"));
}

// Each command is bound at company access level. The listing commands carry nullptr in the fourth
// field, and the commands that change documents share estoque.documentos.
const CommandTable kTable{
    {"estoque.doclistar", Access::Company, &listDocuments, nullptr},
    {"estoque.entsdalistar", Access::Company, &listAllDocuments, nullptr},
    {"estoque.doccriar", Access::Company, &createDocument, "estoque.documentos"},
    {"estoque.docexcluir", Access::Company, &deleteDocument, "estoque.documentos"},
    {"estoque.docitens", Access::Company, &listItems, nullptr},
    {"estoque.docitemadd", Access::Company, &addItem, "estoque.documentos"},
    {"estoque.docitemdel", Access::Company, &deleteItem, "estoque.documentos"},
    {"estoque.docfinalizar", Access::Company, &finalise, "estoque.documentos"},
    {"estoque.docdesfin", Access::Company, &undoFinalise, "estoque.documentos"},
};

} // namespace

} // namespace orvala::server
