// estoque.mv*: the stock movements of the session's company, page by page
// and within a date range, and the manual entries and exits: recorded,
// changed and deleted here, while the movements of a sale or of a
// finalised document stay as their origin wrote them.

#include "server/commands/ledger.h"
#include "server/commands/stockrules.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"
#include "server/productaccess.h"

#include <QJsonArray>

#include <limits>

namespace orvala::server {

namespace {

// Upper bound for every key read here (codprd, codlcstq, idtpmv, cod), handed to Params as the
// maximum.
constexpr qint64 kMaxKey = std::numeric_limits<qint64>::max() / 2;
// Quantities above this are refused by quantityOf, along with negative ones.
constexpr double kMaxQuantity = 1e9;

// An optional date bound: absent, null or "" is no bound; anything else
// must be a real yyyy-mm-dd date.
std::optional<QDate> dateBound(const QJsonObject &data, const QString &key, bool &bad)
{
    // Whitespace-only text is trimmed to empty and so counts as no bound, the same as an absent or
    // null key.
    const QJsonValue v = data.value(key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    const QDate date = ledger::realDate(v);
    // `bad` is only ever set here, never cleared, so callers must start it at false.
    if (!date.isValid())
        bad = true;
    // The invalid date is still returned as a value, so callers must test `bad` before they use
    // the result.
    return date;
}

// mvlistar: `pagina` (from 1), `limite` (1–500, 50), `dtainicio` and
// `dtafim` (inclusive), `codprd`; `items` newest first and `total`.
Reply listMovements(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 page = p.integer(QStringLiteral("pagina"), 1, 1, 1'000'000);
    const qint64 limit = p.integer(QStringLiteral("limite"), 50, 1, 500);
    // A `codprd` of 0 is the default and means no product filter.
    const qint64 product = p.integer(QStringLiteral("codprd"), 0, 0, kMaxKey);
    if (!p.ok())
        return Envelope::failure(p.error());
    bool badStart = false;
    bool badEnd = false;
    // Both bounds are parsed before either error is reported, so when both are invalid the start
    // date's message wins.
    const std::optional<QDate> start = dateBound(ctx.data, QStringLiteral("dtainicio"), badStart);
    const std::optional<QDate> end = dateBound(ctx.data, QStringLiteral("dtafim"), badEnd);
    if (badStart)
        return Envelope::failure(QStringLiteral("Data inicial inválida (use aaaa-mm-dd)"));
    if (badEnd)
        return Envelope::failure(QStringLiteral("Data final inválida (use aaaa-mm-dd)"));

    // Each condition appends its placeholder's value in the same order as its text. The COUNT and
    // the page query share both `where` and `values`, so their filters always agree.
    QString where = QStringLiteral("m.empresa_cod = ?");
    QVariantList values{ctx.empresaCod()};
    if (start) {
        where += QStringLiteral(" AND m.data >= ?");
        values.append(start->toString(Qt::ISODate));
    }
    // The inclusive end becomes a strict bound on the next day. A `dtafim` of day D turns into
    // `m.data < D+1`, so stamps on D that carry a time of day still match.
    if (end) {
        where += QStringLiteral(" AND m.data < ?");
        values.append(end->addDays(1).toString(Qt::ISODate));
    }
    if (product > 0) {
        where += QStringLiteral(" AND m.produto_cod = ?");
        values.append(product);
    }
    Database &db = ctx.services.db;
    // `total` counts every matching row, not only the returned page.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento m WHERE ") + where, values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // `m.cod DESC` breaks ties between movements sharing a `data`, which keeps pages stable. The
    // offset is (page-1)*limit, e.g. page 3 with limit 50 skips 100 rows. The inner join on
    // produto drops movements whose product row is missing.
    q = db.cached(QStringLiteral("SELECT m.cod, substr(m.data, 1, 10) AS dtacad, m.produto_cod AS codprd, "
                                 "p.nome AS prodnome, m.codlcstq, COALESCE(l.nome, '') AS locnome, "
                                 "m.codtpmv AS idtpmv, COALESCE(t.nome, '') AS entsdanome, m.qtdent, m.qtdesda, "
                                 "m.histcmp, m.lote, m.codvnd, m.coddoc "
                                 "FROM estoque_movimento m JOIN produto p ON p.cod = m.produto_cod "
                                 "LEFT JOIN local_estoque l ON l.cod = m.codlcstq "
                                 "LEFT JOIN tipo_movimento t ON t.id = m.codtpmv WHERE ")
                      + where + QStringLiteral(" ORDER BY m.data DESC, m.cod DESC LIMIT ? OFFSET ?"),
                  values + QVariantList{limit, (page - 1) * limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("items"), Database::rows(*q)},
                                         {QStringLiteral("total"), total},
                                         {QStringLiteral("pagina"), page},
                                         {QStringLiteral("limite"), limit}});
}

// A movement as a request describes it.
struct MovementInput
{
    qint64 product = 0;
    qint64 location = 0;
    // Because it is optional, "not given" can be told apart from a real type id.
    std::optional<qint64> type; // absent or 0: the ledger's default when new, kept on a change
    // True for an entry (`qtdent`), false for an exit (`qtdesda`). The stored `tipo` is E or S
    // accordingly.
    bool entry = true;
    // Always positive once read; the direction comes from `entry`.
    double quantity = 0;
    QString history;
    QString lot;
};

// Returns the refusal message, or nullopt on success. An absent or null key reads as 0. `out` is
// written only when there is no error.
std::optional<QString> quantityOf(const QJsonObject &data, const QString &key, double &out)
{
    const QJsonValue v = data.value(key);
    if (v.isUndefined() || v.isNull()) {
        out = 0;
        return std::nullopt;
    }
    const std::optional<double> n = readNumber(data, key);
    if (!n || *n < 0 || *n > kMaxQuantity)
        return QStringLiteral("Quantidade inválida em '%1'").arg(key);
    out = *n;
    return std::nullopt;
}

// Fills `in` and returns the reply to send on refusal, or nullopt when the request is acceptable.
// The product is checked first, then the location's ownership, the type, the quantities and the
// text lengths.
std::optional<Envelope> readMovement(CommandContext &ctx, MovementInput &in)
{
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), in.product))
        return refused;
    Params p(ctx.data);
    in.location = p.integer(QStringLiteral("codlcstq"), 1, kMaxKey);
    // The raw value is kept so that an absent or null `idtpmv` can be told apart from an explicit
    // one.
    const QJsonValue type = ctx.data.value(QStringLiteral("idtpmv"));
    const qint64 typeId = p.integer(QStringLiteral("idtpmv"), 0, 0, kMaxKey);
    in.history = p.text(QStringLiteral("histcmp"), QString()).trimmed();
    in.lot = p.text(QStringLiteral("lote"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!ledger::owned(ctx, QStringLiteral("local_estoque"), QStringLiteral("cod"), in.location))
        return Envelope::failure(QStringLiteral("Local de estoque %1 não encontrado").arg(in.location));
    // An explicit 0 leaves `in.type` empty, exactly as absence does. So on a change, 0 cannot
    // clear a stored type.
    if (!type.isUndefined() && !type.isNull()) {
        if (typeId != 0 && !ledger::owned(ctx, QStringLiteral("tipo_movimento"), QStringLiteral("id"), typeId))
            return Envelope::failure(QStringLiteral("Tipo de movimento %1 não encontrado").arg(typeId));
        if (typeId != 0)
            in.type = typeId;
    }
    double in_ = 0;
    double out = 0;
    if (auto bad = quantityOf(ctx.data, QStringLiteral("qtdent"), in_))
        return Envelope::failure(*bad);
    if (auto bad = quantityOf(ctx.data, QStringLiteral("qtdesda"), out))
        return Envelope::failure(*bad);
    // Exactly one quantity must be positive; both zero or both positive is refused. For example,
    // qtdent 5 with qtdesda 0 gives an entry of 5.
    if ((in_ > 0) == (out > 0))
        return Envelope::failure(
            QStringLiteral("Informe a quantidade de entrada ou a de saída (uma delas maior que zero)"));
    in.entry = in_ > 0;
    in.quantity = in.entry ? in_ : out;
    // The limits count QString UTF-16 code units, after trimming.
    if (in.history.size() > 200)
        return Envelope::failure(QStringLiteral("Histórico muito longo (máx. 200 caracteres)"));
    if (in.lot.size() > 40)
        return Envelope::failure(QStringLiteral("Lote muito longo (máx. 40 caracteres)"));
    return std::nullopt;
}

// The stored movement `cod` of the company, refused when a sale or a
// document owns it.
struct StoredMovement
{
    qint64 product = 0;
    qint64 location = 0;
    // The stored `qtdent - qtdesda`, so an exit of 3 reads as -3.
    double signedQuantity = 0;
    // Kept as a raw QVariant so that a NULL `codtpmv` is written back unchanged when the request
    // gives no type.
    QVariant type;
};

// `verb` is placed into the refusal messages. The lookup is scoped to the session's company, so
// another company's `cod` reads as not found. A sale's ownership is checked before a document's.
std::optional<Envelope> readOwnMovement(CommandContext &ctx, const char *verb, qint64 &cod, StoredMovement &stored)
{
    Params p(ctx.data);
    cod = p.integer(QStringLiteral("cod"), 1, kMaxKey);
    if (!p.ok())
        return Envelope::failure(p.error());
    QSqlQuery *q =
        ctx.services.db.cached(QStringLiteral("SELECT produto_cod, codlcstq, qtdent - qtdesda, codtpmv, codvnd, coddoc "
                                              "FROM estoque_movimento WHERE cod = ? AND empresa_cod = ?"),
                               {cod, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Movimento %1 não encontrado").arg(cod));
    if (!q->value(4).isNull())
        return Envelope::failure(QStringLiteral("O movimento %1 pertence à venda #%2 e não pode ser %3 aqui")
                                     .arg(cod)
                                     .arg(q->value(4).toLongLong())
                                     .arg(QLatin1String(verb)));
    if (!q->value(5).isNull())
        return Envelope::failure(
            QStringLiteral("O movimento %1 pertence ao documento #%2 e não pode ser %3 aqui; desfaça o documento")
                .arg(cod)
                .arg(q->value(5).toLongLong())
                .arg(QLatin1String(verb)));
    stored.product = q->value(0).toLongLong();
    stored.location = q->value(1).toLongLong();
    stored.signedQuantity = q->value(2).toDouble();
    stored.type = q->value(3);
    return std::nullopt;
}

// Yields 0 when the query fails or the product has no row.
double productCost(CommandContext &ctx, qint64 product)
{
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT custo FROM produto WHERE cod = ?"), {product});
    return q && q->next() ? q->value(0).toDouble() : 0;
}

QVariant typeValue(qint64 type)
{
    // A non-positive id becomes a null qint64 variant, so the column is stored as NULL.
    return type > 0 ? QVariant(type) : QVariant(QMetaType::fromType<qint64>());
}

// mvnovo: `codprd`, `codlcstq`, `idtpmv` (optional), `qtdent` or `qtdesda`,
// `histcmp`, `lote`; answers `cod`.
Reply newMovement(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    MovementInput in;
    if (auto refused = readMovement(ctx, in))
        return *refused;
    // Signed change to the balance: positive for an entry, negative for an exit.
    const double delta = in.entry ? in.quantity : -in.quantity;
    ledger::Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // The stock check runs inside the open transaction and before the insert. Any message it
    // returns refuses the movement.
    if (auto missing = stock::shortage(ctx, {{in.product, in.location, delta}}))
        return Envelope::failure(*missing);
    Database &db = ctx.services.db;
    QSqlQuery insert(db.handle());
    // `custo_unit` takes the product's current cost at insertion.
    if (!db.run(
            insert,
            QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, custo_unit, "
                           "origem, codlcstq, codtpmv, histcmp, lote) VALUES (?, ?, ?, ?, ?, ?, 'MANUAL', ?, ?, ?, ?)"),
            {ctx.empresaCod(), in.product, stock::movementStamp(ctx),
             in.entry ? QStringLiteral("E") : QStringLiteral("S"), in.quantity, productCost(ctx, in.product),
             in.location, typeValue(in.type.value_or(0)), in.history, in.lot}))
        return Envelope::failure(Database::internalError());
    // Without a type the ledger names the adjustment type, as for every
    // movement without one.
    const qint64 cod = insert.lastInsertId().toLongLong();
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}},
                             QStringLiteral("Movimento registrado com sucesso!"));
}

// mvalterar: `cod` and the fields of mvnovo; without `idtpmv` (or with 0)
// the stored type stays.
Reply changeMovement(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    qint64 cod = 0;
    StoredMovement stored;
    // The stored movement is read and its ownership checked before the request body is parsed, so
    // a movement owned by a sale or a document is refused whatever the new fields are.
    if (auto refused = readOwnMovement(ctx, "alterado", cod, stored))
        return *refused;
    MovementInput in;
    if (auto refused = readMovement(ctx, in))
        return *refused;
    ledger::Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // The stock check gets two deltas: undoing the stored movement and applying the new one. For
    // example, changing an exit of 3 into an exit of 5 on the same product and location checks +3
    // and -5, a net -2.
    if (auto missing = stock::shortage(ctx, {{stored.product, stored.location, -stored.signedQuantity},
                                             {in.product, in.location, in.entry ? in.quantity : -in.quantity}}))
        return Envelope::failure(*missing);
    // With no type in the request the stored value, NULL included, is written back.
    const QVariant type = in.type ? typeValue(*in.type) : stored.type;
    Database &db = ctx.services.db;
    QSqlQuery update(db.handle());
    // In an UPDATE, `produto_cod` inside the CASE is the row's old value. So the unit cost stays
    // when the product is unchanged, and is refreshed from the new product's cost when the product
    // changes.
    if (!db.run(update,
                QStringLiteral("UPDATE estoque_movimento SET produto_cod = ?, tipo = ?, qtde = ?, codlcstq = ?, "
                               "codtpmv = ?, histcmp = ?, lote = ?, custo_unit = CASE WHEN produto_cod = ? "
                               "THEN custo_unit ELSE ? END WHERE cod = ? AND empresa_cod = ?"),
                {in.product, in.entry ? QStringLiteral("E") : QStringLiteral("S"), in.quantity, in.location, type,
                 in.history, in.lot, in.product, productCost(ctx, in.product), cod, ctx.empresaCod()})
        || !tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}},
                             QStringLiteral("Movimento alterado com sucesso!"));
}

// mvexcluir: `cod`.
Reply deleteMovement(CommandContext &ctx)
{
    ctx.services.db.releaseReads();
    qint64 cod = 0;
    StoredMovement stored;
    if (auto refused = readOwnMovement(ctx, "excluído", cod, stored))
        return *refused;
    ledger::Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // Deleting reverses the stored movement. Deleting an entry of 10, for instance, checks a -10
    // against the balance.
    if (auto missing = stock::shortage(ctx, {{stored.product, stored.location, -stored.signedQuantity}}))
        return Envelope::failure(*missing);
    Database &db = ctx.services.db;
    QSqlQuery del(db.handle());
    if (!db.run(del, QStringLiteral("DELETE FROM estoque_movimento WHERE cod = ? AND empresa_cod = ?"),
                {cod, ctx.empresaCod()})
        || !tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("cod"), cod}},
                             QStringLiteral("Movimento excluído com sucesso!"));
}

// Only `mvlistar` has nullptr in the last field; the three writing commands all carry
// "estoque.movimentacoes".
const CommandTable kTable{
    {"estoque.mvlistar", Access::Company, &listMovements, nullptr},
    {"estoque.mvnovo", Access::Company, &newMovement, "estoque.movimentacoes"},
    {"estoque.mvalterar", Access::Company, &changeMovement, "estoque.movimentacoes"},
    {"estoque.mvexcluir", Access::Company, &deleteMovement, "estoque.movimentacoes"},
};

} // namespace

} // namespace orvala::server
