// cotacao: the company's quotations page by page, and one with its items
// and the offers received for each.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>

namespace orvala::server {

namespace {

// listar: `limite` (1–500, 20), `offset`, `status` (A, F or C), `busca` on
// the protocol, the observation and the person in charge. Newest first.
Reply listar(CommandContext &ctx)
{
    // Every parameter is read before the single p.ok() check, which returns the error Params
    // recorded.
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 20, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // status is trimmed and upper-cased, so "f" is accepted as "F".
    const QString status = p.text(QStringLiteral("status"), QString()).trimmed().toUpper();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!status.isEmpty() && status != u"A" && status != u"F" && status != u"C")
        return Envelope::failure(QStringLiteral("Parâmetro 'status' deve ser A, F ou C"));
    // where and filter grow together, one fragment and its values at a time, so the ? marks and
    // the bound values stay in the same order.
    QString where = QStringLiteral("FROM cotacao c WHERE c.empresa_cod = ?");
    QVariantList filter{ctx.empresaCod()};
    if (!status.isEmpty()) {
        where += QStringLiteral(" AND c.status = ?");
        filter << status;
    }
    if (!busca.isEmpty()) {
        // One pattern is bound three times. Quotations have no digits-only pass, so punctuation in
        // busca must match the stored text.
        const QString pattern = containsPattern(busca);
        where += QStringLiteral(" AND (c.protocolo LIKE ? ESCAPE '\\' OR c.obs LIKE ? ESCAPE '\\' "
                                "OR c.responsavel LIKE ? ESCAPE '\\')");
        filter << pattern << pattern << pattern;
    }
    Database &db = ctx.services.db;
    // The count shares where and filter with the page, so total covers every page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // Two correlated subqueries run for each row: the number of items, and the distinct suppliers
    // that made an offer on any item. A quotation without offers shows 0. c.id DESC breaks ties in
    // dtacd so pages stay stable.
    q = db.cached(QStringLiteral("SELECT c.id, c.status, c.protocolo, c.obs, c.responsavel, c.dtacd, c.dtabx, "
                                 "(SELECT COUNT(*) FROM cotacao_item i WHERE i.cotacao_id = c.id) AS qtd_itens, "
                                 "(SELECT COUNT(DISTINCT o.fornecedor_cod) FROM cotacao_item i JOIN cotacao_oferta o "
                                 " ON o.item_id = i.id WHERE i.cotacao_id = c.id) AS qtd_fornecedores ")
                      + where + QStringLiteral(" ORDER BY c.dtacd DESC, c.id DESC LIMIT ? OFFSET ?"),
                  filter + QVariantList{limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("cotacoes"),
                             Database::rowsJson(*q));
}

// buscar: the quotation `id` of the company with its items, each with its
// offers in the order they were recorded.
Reply buscar(CommandContext &ctx)
{
    Params p(ctx.data);
    // A bad or missing id is refused with the Params error before any query.
    const qint64 id = p.integer(QStringLiteral("id"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // The header repeats the subqueries of listar, so it reports the same counts; the empresa_cod
    // match refuses another company's quotation as not found.
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT c.id, c.status, c.protocolo, c.obs, c.responsavel, c.dtacd, c.dtabx, "
                                 "(SELECT COUNT(*) FROM cotacao_item i WHERE i.cotacao_id = c.id) AS qtd_itens, "
                                 "(SELECT COUNT(DISTINCT o.fornecedor_cod) FROM cotacao_item i JOIN cotacao_oferta o "
                                 " ON o.item_id = i.id WHERE i.cotacao_id = c.id) AS qtd_fornecedores "
                                 "FROM cotacao c WHERE c.id = ? AND c.empresa_cod = ?"),
                  {id, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Cotação não encontrada"));
    QJsonObject cotacao = Database::row(*q);
    // Items are bound by quotation id alone, because the header query has already shown that the
    // quotation belongs to the company.
    q = db.cached(QStringLiteral("SELECT i.id, p.nome AS nomeprod, i.qtde, p.unidade AS und FROM cotacao_item i "
                                 "JOIN produto p ON p.cod = i.produto_cod WHERE i.cotacao_id = ? ORDER BY i.id"),
                  {id});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The items are read into an array first, so q can be reused for each item's offers without
    // disturbing them.
    QJsonArray itens = Database::rows(*q);
    // One offers query runs per item; an item with no offers gets an empty ofertas array.
    for (qsizetype i = 0; i < itens.size(); ++i) {
        // QJsonArray holds values, so each item is copied out, extended, and written back to its
        // slot.
        QJsonObject item = itens[i].toObject();
        q = db.cached(
            QStringLiteral("SELECT o.id, f.nome AS nomefrn, o.contatofrn, o.fonefrn, o.codicaopgto, o.dtaent, "
                           "o.vlrunit FROM cotacao_oferta o JOIN fornecedor f ON f.cod = o.fornecedor_cod "
                           "WHERE o.item_id = ? ORDER BY o.id"),
            {item.value(QStringLiteral("id")).toInteger()});
        if (!q)
            return Envelope::failure(Database::internalError());
        item.insert(QStringLiteral("ofertas"), Database::rows(*q));
        itens[i] = item;
    }
    cotacao.insert(QStringLiteral("itens"), itens);
    return Envelope::success(QJsonObject{{QStringLiteral("cotacao"), cotacao}});
}

const CommandTable kTable{
    {"cotacao.listar", Access::Company, &listar, "compras.cotacoes"},
    {"cotacao.buscar", Access::Company, &buscar, "compras.cotacoes"},
};

} // namespace

} // namespace orvala::server
