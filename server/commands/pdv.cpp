// pdv: the company's sales orders, page by page, and the items of one.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

namespace orvala::server {

namespace {

// An optional yyyy-mm-dd date; `fallback` when absent or empty; nullopt
// (and `error`) when it is not a date.
std::optional<QString> dateParam(const QJsonObject &data, const QString &key, const QString &label,
                                 const QString &fallback, QString &error)
{
    // A missing value, null, or a string that is blank after trimming takes the fallback.
    const QJsonValue v = data.value(key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return fallback;
    const QDate d = isoDate(v.toString());
    // A non-string value gives an empty string to isoDate. Both checks lead to the same refusal.
    if (!v.isString() || !d.isValid()) {
        // Both calls write into the same error string. If both dates are invalid, the message
        // names the final date, because it is checked last.
        error = QStringLiteral("%1 inválida: use o formato aaaa-mm-dd").arg(label);
        return std::nullopt;
    }
    // Returned in ISO form so that it compares as text against data_pedido.
    return d.toString(Qt::ISODate);
}

// listarVendas: `limite` (1–500, 50), `offset`, optional `status` (A, O, F,
// C, L or D), `busca` (customer name, order number or note), `dtainicio` and
// `dtafim` (order date, both ends included). Newest first.
Reply listarVendas(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    const QString status = p.text(QStringLiteral("status"), QString()).trimmed().toUpper();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    // After uppercasing, the status must be exactly one of the six letters. For example, "o"
    // becomes "O" and is accepted, while "AO" or "X" are refused.
    if (!status.isEmpty() && (status.size() != 1 || !QStringLiteral("AOFCLD").contains(status)))
        return Envelope::failure(QStringLiteral("Status de pedido inválido: %1").arg(status));
    QString error;
    const std::optional<QString> from = dateParam(ctx.data, QStringLiteral("dtainicio"), QStringLiteral("Data inicial"),
                                                  QStringLiteral("0000-01-01"), error);
    const std::optional<QString> to = dateParam(ctx.data, QStringLiteral("dtafim"), QStringLiteral("Data final"),
                                                QStringLiteral("9999-12-30"), error);
    if (!from || !to)
        return Envelope::failure(error);
    // The upper bound is exclusive, on the day after dtafim. For example, dtafim 2024-03-10 gives
    // "< 2024-03-11", which still includes a value on the 10th that carries a time part. The
    // fallback 9999-12-30 becomes 9999-12-31.
    const QString until = QDate::fromString(*to, Qt::ISODate).addDays(1).toString(Qt::ISODate);

    // The conditions of the filters given, from fixed fragments; every value
    // is bound.
    QString conditions = QStringLiteral("v.empresa_cod = ? AND v.data_pedido >= ? AND v.data_pedido < ?");
    // Values are kept in the same order as the ? marks in conditions. Each filter below appends
    // its SQL and its values together.
    QVariantList values{ctx.empresaCod(), *from, until};
    if (!status.isEmpty()) {
        conditions += QStringLiteral(" AND v.stavnd = ?");
        values << status;
    }
    if (!busca.isEmpty()) {
        bool numeric = false;
        // A numeric search also matches the order code. For non-numeric text, -1 is bound, so that
        // branch matches no order with a non-negative code.
        const qint64 number = busca.toLongLong(&numeric);
        const QString pattern = containsPattern(busca);
        // The same pattern is bound twice, once for the customer name and once for the note.
        conditions += QStringLiteral(" AND (c.nome LIKE ? ESCAPE '\\' OR v.obs LIKE ? ESCAPE '\\' OR v.cod = ?)");
        values << pattern << pattern << (numeric ? number : qint64(-1));
    }
    const QString join = QStringLiteral("FROM venda v LEFT JOIN cliente c ON c.cod = v.cliente_cod WHERE ");

    Database &db = ctx.services.db;
    // Without a search the count needs no customer.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ")
                                 + (busca.isEmpty() ? QStringLiteral("FROM venda v WHERE ") : join) + conditions,
                             values);
    // COUNT(*) always returns one row, so a missing row is treated as a database error.
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();

    q = db.cached(
        QStringLiteral("SELECT v.cod, v.stavnd, v.data_pedido, COALESCE(c.nome, '') AS nomecli, "
                       "COALESCE((SELECT vd.nome FROM vendedor vd WHERE vd.cod = v.vendedor_cod), '') AS nomevend, "
                       "v.qtditns, v.vlrtotliq, v.dtafch ")
            + join + conditions + QStringLiteral(" ORDER BY v.data_pedido DESC, v.cod DESC LIMIT ? OFFSET ?"),
        values + QVariantList{limite, offset});
    // LIMIT and OFFSET are appended after the filter values, matching their place at the end of
    // the SQL.
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("vendas"),
                             Database::rowsJson(*q));
}

// listarItens: the items of order `codvnd` of the company, in order.
Reply listarItens(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 codvnd = p.integer(QStringLiteral("codvnd"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // The order's company is checked here because the items query below filters by codvnd alone.
    // An order of another company is reported as not found.
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT 1 FROM venda WHERE cod = ? AND empresa_cod = ?"), {codvnd, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Pedido %1 não encontrado").arg(codvnd));
    q = db.cached(
        QStringLiteral("SELECT i.seq, p.nome, p.codbrras, p.codprod, i.qtde, p.unidade, i.vlrunit, i.vlrdsc, i.vlrtot "
                       "FROM venda_item i JOIN produto p ON p.cod = i.produto_cod WHERE i.codvnd = ? ORDER BY i.seq"),
        {codvnd});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("codvnd"), codvnd}, {QStringLiteral("itens"), Database::rows(*q)}});
}

const CommandTable kTable{
    {"pdv.listarVendas", Access::Company, &listarVendas, "comercial.pedidos"},
    {"pdv.listarItens", Access::Company, &listarItens, "comercial.pedidos"},
};

} // namespace

} // namespace orvala::server
