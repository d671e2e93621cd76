// cliente: the company's customers, page by page, and the credit limits,
// credit entries, extra addresses and contacts of one.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>

namespace orvala::server {

namespace {

// listar: `limite` (1–500, 50), `offset`, `ativo` ("S", "N", or "" for
// all), `tipo` ("F", "J", or "" for both), `busca` on name, CPF/CNPJ (also
// typed with punctuation), phones, e-mail and city. By name.
Reply listar(CommandContext &ctx)
{
    // Every parameter is read before the single p.ok() check below, which returns the error Params
    // recorded, so a bad value is refused before any query runs.
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // ativo and tipo are trimmed and upper-cased, so " s " is taken as "S"; any other letter is
    // refused just below.
    const QString ativo = p.text(QStringLiteral("ativo"), QString()).trimmed().toUpper();
    const QString tipo = p.text(QStringLiteral("tipo"), QString()).trimmed().toUpper();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!ativo.isEmpty() && ativo != u"S" && ativo != u"N")
        return Envelope::failure(QStringLiteral("Parâmetro 'ativo' deve ser S, N ou vazio"));
    if (!tipo.isEmpty() && tipo != u"F" && tipo != u"J")
        return Envelope::failure(QStringLiteral("Parâmetro 'tipo' deve ser F, J ou vazio"));

    // The conditions of the filters given, from fixed fragments; every value
    // is bound.
    QString where = QStringLiteral("FROM cliente c WHERE c.empresa_cod = ?");
    // filter holds the bound values in the same order as the ? marks in where; each branch below
    // adds its fragment and its value together, so the two stay aligned.
    QVariantList filter{ctx.empresaCod()};
    if (!ativo.isEmpty()) {
        where += QStringLiteral(" AND c.ativo = ?");
        // The column is compared with a number: "S" binds 1 and "N" binds 0.
        filter << (ativo == u"S" ? 1 : 0);
    }
    if (!tipo.isEmpty()) {
        where += QStringLiteral(" AND c.stafisjrd = ?");
        filter << tipo;
    }
    if (!busca.isEmpty()) {
        // One pattern serves the five text columns, so it is bound five times, once for each ? in
        // the fragment.
        const QString pattern = containsPattern(busca);
        where +=
            QStringLiteral(" AND (c.nome LIKE ? ESCAPE '\\' OR c.fone LIKE ? ESCAPE '\\' OR c.fone2 LIKE ? ESCAPE '\\' "
                           "OR c.email LIKE ? ESCAPE '\\' OR c.nomemun LIKE ? ESCAPE '\\'");
        filter << pattern << pattern << pattern << pattern << pattern;
        // A CPF or CNPJ may be typed with its punctuation.
        QString digits;
        // Only the digits are kept, so "12.345-6" searches the document columns as "123456".
        for (const QChar c : busca) {
            if (c.isDigit())
                digits.append(c);
        }
        // A search without any digit, such as a plain name, adds no cgc or cpf clause. The closing
        // parenthesis comes after this block, so these clauses stay inside the same OR group and
        // the company and other filters still apply to them.
        if (!digits.isEmpty()) {
            where += QStringLiteral(" OR c.cgc LIKE ? OR c.cpf LIKE ?");
            filter << containsPattern(digits) << containsPattern(digits);
        }
        where += u')';
    }

    Database &db = ctx.services.db;
    // The count shares where and filter with the page query, so total is the number of matching
    // customers over all pages, not the size of this page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    // A failed query and a COUNT that yields no row both give the generic internal error.
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // limite and offset are appended after the filter values because LIMIT ? OFFSET ? are the last
    // marks in the statement. c.cod after the name keeps the order stable when names repeat;
    // limite 50 with offset 100 returns the third page.
    q = db.cached(
        QStringLiteral("SELECT c.cod, c.stafisjrd, c.nome, c.cgc, c.cpf, c.fone, c.fone2, c.email, c.nomemun, c.uf, "
                       "c.codprzpgto, c.ativo ")
            + where + QStringLiteral(" ORDER BY c.nome COLLATE ptbr, c.cod LIMIT ? OFFSET ?"),
        filter + QVariantList{limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q, {QStringLiteral("ativo")}));
}

// The customer `cod` of the request when it is the company's; else the
// answer to give.
std::optional<Envelope> checkCustomer(CommandContext &ctx, qint64 &cod)
{
    Params p(ctx.data);
    cod = p.integer(QStringLiteral("cod"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    // Matching both cod and empresa_cod means another company's customer gets the same "not found"
    // answer as a code that does not exist.
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT 1 FROM cliente WHERE cod = ? AND empresa_cod = ?"),
                                          {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Cliente %1 não encontrado").arg(cod));
    // nullopt lets the caller go on; by then cod has been filled through the reference parameter.
    return std::nullopt;
}

// A list of one customer's rows under `key`.
// The customer's code is bound `codBinds` times, then `extra`.
Reply customerList(CommandContext &ctx, const char *key, const QString &sql, const QVariantList &extra = {},
                   int codBinds = 1)
{
    qint64 cod = 0;
    // checkCustomer both reads the code from the request and hands back a ready failure when it
    // refuses.
    if (auto refused = checkCustomer(ctx, cod))
        return *refused;
    // The customer's code is bound first, codBinds times, so the SQL must place every customer ?
    // before any ? that takes a value from extra.
    QVariantList values;
    for (int i = 0; i < codBinds; ++i)
        values << cod;
    QSqlQuery *q = ctx.services.db.cached(sql, values + extra);
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}, {QLatin1String(key), Database::rows(*q)}});
}

// limite: the customer's credit limits; what is used is the customer's open
// receivables.
Reply limite(CommandContext &ctx)
{
    // The code is bound twice: once in the subquery over open receivables and once for the limit
    // rows. The one-row subquery is cross-joined, so every limit row carries the same used amount.
    // A limit of 1000 with 1200 used gives limite_disponivel MAX(0, -200) = 0; with 300 used it
    // gives 700.
    return customerList(
        ctx, "limites",
        QStringLiteral(
            "SELECT l.id, l.limite_tipo, l.limite_status, l.limite_validade, l.limite_credito, "
            "u.used AS limite_utilizado, ROUND(MAX(0, l.limite_credito - u.used), 2) AS limite_disponivel, "
            "a.nome AS aprovador_nome, l.limite_ultima_analise, l.limite_data_alteracao, l.limite_observacao "
            "FROM (SELECT ROUND(COALESCE(SUM(t.valor - t.valor_pago), 0), 2) AS used FROM titulo t "
            "      WHERE t.cliente_cod = ? AND t.tipo = 'R' AND t.status = 'A') u "
            "CROSS JOIN cliente_limite l LEFT JOIN usuario a ON a.cod = l.aprovador_cod "
            "WHERE l.cliente_cod = ? ORDER BY l.id"),
        {}, 2);
}

// creditos: `limite` (1–500, 100) newest credit and debit entries.
Reply creditos(CommandContext &ctx)
{
    Params p(ctx.data);
    // The request is parsed here for limite and again inside customerList for cod; a bad limite is
    // refused before the customer is looked up.
    const qint64 max = p.integer(QStringLiteral("limite"), 100, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    // extra holds {max}, which is bound after the single code, matching cliente_cod = ? and then
    // LIMIT ?.
    return customerList(
        ctx, "creditos",
        QStringLiteral("SELECT c.id, c.dtacd, c.hist, c.tipcd, c.vlr, COALESCE(u.nome, '') AS usuario_nome "
                       "FROM cliente_credito c LEFT JOIN usuario u ON u.cod = c.usuario_cod "
                       "WHERE c.cliente_cod = ? ORDER BY c.dtacd DESC, c.id DESC LIMIT ?"),
        {max});
}

// Every extra address of the customer, in id order, once customerList has confirmed that the
// customer belongs to the session's company.
Reply enderecos(CommandContext &ctx)
{
    return customerList(ctx, "enderecos",
                        QStringLiteral("SELECT id, tpoend, endrco, numend, compend, bairro, cidade, uf, cep "
                                       "FROM cliente_endereco WHERE cliente_cod = ? ORDER BY id"));
}

// Every contact of the customer, in id order, after the same company check as the addresses.
Reply contatos(CommandContext &ctx)
{
    return customerList(ctx, "contatos",
                        QStringLiteral("SELECT id, tpotel, dddtel, numtel, cnt, email, fnlemail "
                                       "FROM cliente_contato WHERE cliente_cod = ? ORDER BY id"));
}

// All five commands have Company access and share the same final string.
const CommandTable kTable{
    {"cliente.listar", Access::Company, &listar, "comercial.clientes"},
    {"cliente.limite", Access::Company, &limite, "comercial.clientes"},
    {"cliente.creditos", Access::Company, &creditos, "comercial.clientes"},
    {"cliente.enderecos", Access::Company, &enderecos, "comercial.clientes"},
    {"cliente.contatos", Access::Company, &contatos, "comercial.clientes"},
};

} // namespace

} // namespace orvala::server
