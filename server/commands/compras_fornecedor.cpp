// fornecedor: the company's suppliers page by page, and the additional
// addresses and contacts of one.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>

namespace orvala::server {

namespace {

// Keeps only the characters that QChar counts as digits, so "12.345/0001-90" becomes
// "12345000190". Text without any digit gives an empty string, which listar uses to skip the
// CNPJ/CPF clause.
QString onlyDigits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out.append(c);
    }
    return out;
}

// listar: `limite` (1–500, 25), `offset`, `tipo` ("J", "F" or "" for both),
// `busca` on legal and trade name, e-mail and CNPJ/CPF (also typed with its
// punctuation). By the name shown (trade name, else legal name).
Reply listar(CommandContext &ctx)
{
    // Every parameter is read before the single p.ok() check, which returns the error Params
    // recorded.
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 25, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // tipo is trimmed and upper-cased, so "j" is taken as "J"; other letters are refused below.
    const QString tipo = p.text(QStringLiteral("tipo"), QString()).trimmed().toUpper();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!tipo.isEmpty() && tipo != u"F" && tipo != u"J")
        return Envelope::failure(QStringLiteral("Parâmetro 'tipo' deve ser J, F ou vazio"));

    // where and filter grow together, so each ? meets its value in order.
    QString where = QStringLiteral("FROM fornecedor f WHERE f.empresa_cod = ?");
    QVariantList filter{ctx.empresaCod()};
    if (!tipo.isEmpty()) {
        where += QStringLiteral(" AND f.stafisjrd = ?");
        filter << tipo;
    }
    if (!busca.isEmpty()) {
        // One pattern is bound three times, once for each name and e-mail column.
        const QString pattern = containsPattern(busca);
        where += QStringLiteral(" AND (f.nome LIKE ? ESCAPE '\\' OR f.nomefnt LIKE ? ESCAPE '\\' "
                                "OR f.email LIKE ? ESCAPE '\\'");
        filter << pattern << pattern << pattern;
        const QString digits = onlyDigits(busca);
        // The document clauses are added inside the OR group opened above, and the closing
        // parenthesis follows, so the company and tipo filters still apply.
        if (!digits.isEmpty()) {
            where += QStringLiteral(" OR f.cnpj LIKE ? ESCAPE '\\' OR f.cpf LIKE ? ESCAPE '\\'");
            filter << containsPattern(digits) << containsPattern(digits);
        }
        where += u')';
    }
    Database &db = ctx.services.db;
    // The count shares where and filter with the page, so total covers every page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // cnpj is returned under the name cgc. NULLIF turns an empty trade name into NULL, so COALESCE
    // falls back to the legal name for sorting, and f.cod breaks ties between equal names.
    q = db.cached(
        QStringLiteral("SELECT f.cod, f.stafisjrd, f.nome, f.nomefnt, f.cnpj AS cgc, f.cpf, f.fone, "
                       "f.fone2, f.email, f.nomemun, f.uf, f.endrco, f.numend, f.bairro, f.cep ")
            + where
            + QStringLiteral(" ORDER BY COALESCE(NULLIF(f.nomefnt, ''), f.nome) COLLATE ptbr, f.cod LIMIT ? OFFSET ?"),
        filter + QVariantList{limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("items"),
                             Database::rowsJson(*q));
}

// The rows of one of the company's suppliers under `key`; another company's
// supplier is refused like an unknown one.
Reply supplierList(CommandContext &ctx, const char *key, const QString &sql)
{
    Params p(ctx.data);
    // A bad or missing cod is refused with the Params error before any query.
    const qint64 cod = p.integer(QStringLiteral("cod"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // cod and empresa_cod must both match before the detail query runs.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT 1 FROM fornecedor WHERE cod = ? AND empresa_cod = ?"),
                             {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Fornecedor %1 não encontrado").arg(cod));
    // The detail SQL is bound with cod alone, so it must hold exactly one ?.
    q = db.cached(sql, {cod});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}, {QLatin1String(key), Database::rows(*q)}});
}

// Every extra address of the supplier, in id order.
Reply enderecos(CommandContext &ctx)
{
    return supplierList(ctx, "enderecos",
                        QStringLiteral("SELECT id, tpoend, endrco, numend, compend, bairro, cidade, uf, cep "
                                       "FROM fornecedor_endereco WHERE fornecedor_cod = ? ORDER BY id"));
}

// Every contact of the supplier, in id order.
Reply contatos(CommandContext &ctx)
{
    return supplierList(ctx, "contatos",
                        QStringLiteral("SELECT id, tpotel, dddtel, numtel, cnt FROM fornecedor_contato "
                                       "WHERE fornecedor_cod = ? ORDER BY id"));
}

const CommandTable kTable{
    {"fornecedor.listar", Access::Company, &listar, "compras.fornecedores"},
    {"fornecedor.enderecos", Access::Company, &enderecos, "compras.fornecedores"},
    {"fornecedor.contatos", Access::Company, &contatos, "compras.fornecedores"},
};

} // namespace

} // namespace orvala::server
