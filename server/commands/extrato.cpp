// extrato: the postings on the company's cash and bank accounts, entered by
// hand or made by a settlement; reconciling them with the bank, undoing that,
// and the trash.

#include "server/commands/ledger.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace orvala::server {

namespace {

using namespace ledger;

// Name of the permission that every handler in this file checks through requireFunction before it
// reads any input.
const QString kFunction = QStringLiteral("financeiro.extrato");

// Columns of one listing row. Amounts are stored in cents and divided by 100.0 here, so 12345 goes
// out as 123.45. vlrc and vlrd split the same value by type, and the other column is 0. baixa is 1
// only when a linked settlement exists and has not been undone. The WHERE clause appended later
// uses the aliases l, h and c, so those joins must stay.
const QString kRowSelect = QStringLiteral(
    "SELECT l.id, l.tiplnc, l.tipfav, COALESCE(l.idfav, 0) AS idfav, l.nomefav, COALESCE(l.idhistp, 0) AS idhistp, "
    "COALESCE(h.nome, '') AS nomehistp, COALESCE(l.idfrmpgto, 0) AS idfrmpgto, COALESCE(f.abv, '') AS abv, l.idcnt, "
    "COALESCE(c.nome, '') AS nomecnt, l.dtalnc, l.vlr / 100.0 AS vlr, "
    "CASE WHEN l.tiplnc = 'C' THEN l.vlr / 100.0 ELSE 0 END AS vlrc, "
    "CASE WHEN l.tiplnc = 'D' THEN l.vlr / 100.0 ELSE 0 END AS vlrd, l.ndoc, l.histcmp, l.obs, l.status, "
    "CASE WHEN b.id IS NOT NULL AND b.desfeita = 0 THEN 1 ELSE 0 END AS baixa "
    "FROM lancamento l LEFT JOIN histpad h ON h.cod = l.idhistp LEFT JOIN forma_pagamento f ON f.id = l.idfrmpgto "
    "LEFT JOIN cntfin c ON c.id = l.idcnt LEFT JOIN baixa b ON b.id = l.baixa_id ");

// Runs a statement prepared once and kept.
bool exec(CommandContext &ctx, const QString &sql, const QVariantList &values)
{
    // cached returns null when preparing or running fails. finish releases the result so the kept
    // statement can be run again by the next call.
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (q)
        q->finish();
    return q != nullptr;
}

// Builds one WHERE clause and one value list, then runs two queries with them. The first gets the
// count and the totals, and the second gets the requested page of rows.
Reply listar(CommandContext &ctx)
{
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    Params p(ctx.data);
    const QString status = p.text(QStringLiteral("status"), QString());
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    const qint64 pagina = p.integer(QStringLiteral("pagina"), 1, 1, 1000000);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 conta = p.integer(QStringLiteral("idcnt"), 0, 0, std::numeric_limits<qint64>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    // An empty status means no status filter. Any other value must be one of the four known codes.
    if (!status.isEmpty() && !QStringList{"A", "F", "C", "L"}.contains(status))
        return Envelope::failure(QStringLiteral("Status de lançamento inválido"));
    // Each placeholder added to where is matched by a value appended at the same point, so both
    // lists stay in step.
    QString where = QStringLiteral("WHERE l.empresa_cod = ?");
    QVariantList values{ctx.empresaCod()};
    if (!status.isEmpty()) {
        where += QStringLiteral(" AND l.status = ?");
        values << status;
    }
    if (conta > 0) {
        where += QStringLiteral(" AND l.idcnt = ?");
        values << conta;
    }
    // dtaini becomes a lower bound and dtafim an upper bound on dtalnc, compared as ISO text. A
    // missing, null or empty value adds no condition.
    for (const auto &[key, op] : {std::pair{"dtaini", ">="}, std::pair{"dtafim", "<="}}) {
        const QJsonValue v = ctx.data.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
            continue;
        const QDate d = realDate(v);
        if (!d.isValid())
            return Envelope::failure(QStringLiteral("Data inválida em %1: use o formato aaaa-mm-dd").arg(key));
        where += QStringLiteral(" AND l.dtalnc %1 ?").arg(QLatin1String(op));
        values << d.toString(Qt::ISODate);
    }
    if (!busca.isEmpty()) {
        where += QStringLiteral(" AND (l.nomefav LIKE ? ESCAPE '\\' OR l.ndoc LIKE ? ESCAPE '\\' OR h.nome LIKE ? "
                                "ESCAPE '\\' OR l.histcmp LIKE ? ESCAPE '\\' OR c.nome LIKE ? ESCAPE '\\')");
        // The one pattern is bound five times, once for each LIKE placeholder above.
        const QString pattern = containsPattern(busca);
        for (int i = 0; i < 5; ++i)
            values << pattern;
    }
    // The totals query joins only histpad and cntfin, because the shared WHERE refers to l, h and
    // c. Only statuses A and F count towards the totals, so cancelled and trashed postings never
    // add to entradas or saidas, while they still count in total.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*), "
                       "COALESCE(SUM(CASE WHEN l.tiplnc = 'C' AND l.status IN ('A', 'F') THEN l.vlr END), 0), "
                       "COALESCE(SUM(CASE WHEN l.tiplnc = 'D' AND l.status IN ('A', 'F') THEN l.vlr END), 0) "
                       "FROM lancamento l LEFT JOIN histpad h ON h.cod = l.idhistp "
                       "LEFT JOIN cntfin c ON c.id = l.idcnt ")
            + where,
        values);
    // An aggregate query without GROUP BY always yields one row, so no row here means the query
    // failed.
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    const qint64 entradas = q->value(1).toLongLong();
    const qint64 saidas = q->value(2).toLongLong();
    // LIMIT and OFFSET come after the filter values because their placeholders are last. For
    // example, pagina 3 with limite 50 gives OFFSET 100.
    q = ctx.services.db.cached(kRowSelect + where + QStringLiteral(" ORDER BY l.dtalnc, l.id LIMIT ? OFFSET ?"),
                               values + QVariantList{limite, (pagina - 1) * limite});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The rows go out in wire form, straight from the query.
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total},
                                         {QStringLiteral("pagina"), pagina},
                                         {QStringLiteral("tot_vlrc"), toMoney(entradas)},
                                         {QStringLiteral("tot_vlrd"), toMoney(saidas)}},
                             QStringLiteral("items"), Database::rowsJson(*q, {QStringLiteral("baixa")}));
}

// Fields of a posting as sent by the client. vlr is in whole cents, as positiveCents returns it.
struct PostingRecord
{
    QString tiplnc, tipfav, nomefav, status, ndoc, histcmp, obs;
    qint64 idfav = 0, idhistp = 0, idfrmpgto = 0, idcnt = 0, vlr = 0;
    QDate dtalnc;
};

// Fills r from the request and returns the first error text found, or nullopt when every check
// passes. Params errors are reported before the type, status, party, date and value checks. status
// defaults to A, and only A or F is accepted, so the client can never set C or L through this
// path.
std::optional<QString> readRecord(CommandContext &ctx, PostingRecord &r)
{
    Params p(ctx.data);
    r.tiplnc = p.text(QStringLiteral("tiplnc"), QString());
    r.tipfav = p.text(QStringLiteral("tipfav"), QString());
    r.idfav = p.integer(QStringLiteral("idfav"), 0, 0, std::numeric_limits<qint64>::max());
    r.nomefav = p.text(QStringLiteral("nomefav"), QString()).trimmed();
    r.idhistp = p.integer(QStringLiteral("idhistp"), 0, 0, std::numeric_limits<qint64>::max());
    r.idfrmpgto = p.integer(QStringLiteral("idfrmpgto"), 0, 0, std::numeric_limits<qint64>::max());
    r.idcnt = p.integer(QStringLiteral("idcnt"), 0, 0, std::numeric_limits<qint64>::max());
    r.status = p.text(QStringLiteral("status"), QStringLiteral("A"));
    r.ndoc = p.text(QStringLiteral("ndoc"), QString()).trimmed();
    r.histcmp = p.text(QStringLiteral("histcmp"), QString()).trimmed();
    r.obs = p.text(QStringLiteral("obs"), QString());
    if (!p.ok())
        return p.error();
    if (r.tiplnc != u"C" && r.tiplnc != u"D")
        return QStringLiteral("Tipo de lançamento inválido (use C ou D)");
    if (r.status != u"A" && r.status != u"F")
        return QStringLiteral("Status de lançamento inválido (use A ou F)");
    if (auto refused = checkPartyAndAccounts(ctx, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idfrmpgto, r.idcnt))
        return refused;
    r.dtalnc = realDate(ctx.data.value(QStringLiteral("dtalnc")));
    if (!r.dtalnc.isValid())
        return QStringLiteral("Data de lançamento inválida");
    const std::optional<qint64> vlr = positiveCents(ctx.data.value(QStringLiteral("vlr")));
    if (!vlr)
        return QStringLiteral("Valor deve ser maior que zero");
    r.vlr = *vlr;
    return std::nullopt;
}

// Creates a posting for the session's company from a record that readRecord has checked.
Reply novo(CommandContext &ctx)
{
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    PostingRecord r;
    if (auto refused = readRecord(ctx, r))
        return Envelope::failure(*refused);
    // exec returns only a bool, so the insert runs on its own query, whose lastInsertId supplies
    // the new key for the reply.
    QSqlQuery q(ctx.services.db.handle());
    if (!ctx.services.db.run(
            q,
            QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, idfav, nomefav, idhistp, "
                           "idfrmpgto, idcnt, dtalnc, vlr, ndoc, histcmp, obs, status) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ctx.empresaCod(), r.tiplnc, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idfrmpgto, r.idcnt,
             r.dtalnc.toString(Qt::ISODate), r.vlr, r.ndoc, r.histcmp, r.obs, r.status}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("id"), q.lastInsertId().toLongLong()}},
                             QStringLiteral("Lançamento cadastrado"));
}

// The stored state of a posting, loaded before any change is checked. dtalnc is kept as the text
// read from the database.
struct PostingRow
{
    qint64 id = 0;
    QString tiplnc, status, dtalnc;
    qint64 idcnt = 0, vlr = 0;
    bool settlement = false; // made by a settlement still in force
};

// Runs one lookup per id and appends the results in the order of ids. It stops at the first id
// that is missing or belongs to another company, so out may hold some rows when an error is
// returned.
std::optional<QString> loadPostings(CommandContext &ctx, const QList<qint64> &ids, QList<PostingRow> &out)
{
    for (const qint64 id : ids) {
        QSqlQuery *q = ctx.services.db.cached(
            QStringLiteral("SELECT l.id, l.tiplnc, l.status, l.dtalnc, l.idcnt, l.vlr, "
                           "b.id IS NOT NULL AND b.desfeita = 0 FROM lancamento l LEFT JOIN baixa b ON "
                           "b.id = l.baixa_id WHERE l.id = ? AND l.empresa_cod = ?"),
            {id, ctx.empresaCod()});
        if (!q)
            return Database::internalError();
        if (!q->next())
            return QStringLiteral("Lançamento %1 não encontrado").arg(id);
        out.append(PostingRow{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                              q->value(3).toString(), q->value(4).toLongLong(), q->value(5).toLongLong(),
                              q->value(6).toInt() == 1});
    }
    return std::nullopt;
}

// alterar: a cancelled posting stays cancelled (its money must not come back
// into the balances); a trashed one is restored by saving it; a settlement's
// posting keeps its value, type, account and date.
Reply alterar(CommandContext &ctx)
{
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    Params p(ctx.data);
    const qint64 id = p.integer(QStringLiteral("id"), 1);
    if (!p.ok())
        return Envelope::failure(p.error());
    PostingRecord r;
    // The body is validated before the stored row is loaded, so input errors are reported even for
    // an unknown id.
    if (auto refused = readRecord(ctx, r))
        return Envelope::failure(*refused);
    QList<PostingRow> rows;
    if (auto refused = loadPostings(ctx, {id}, rows))
        return Envelope::failure(*refused);
    // rows holds exactly one entry here, because loadPostings either appended it or returned an
    // error.
    const PostingRow &old = rows.first();
    if (old.status == u"C")
        return Envelope::failure(
            QStringLiteral("Lançamento %1 está cancelado (baixa desfeita) e não pode ser alterado").arg(id));
    // For a live settlement's posting, the cents, type and account must be unchanged, and the
    // requested ISO date must equal the first ten characters of the stored dtalnc. Any other field
    // may still be edited.
    if (old.settlement
        && (r.vlr != old.vlr || r.tiplnc != old.tiplnc || r.idcnt != old.idcnt
            || r.dtalnc.toString(Qt::ISODate) != old.dtalnc.left(10)))
        return Envelope::failure(QStringLiteral("Lançamento %1 gerado por baixa: valor, tipo, conta e data não podem "
                                                "mudar (desfaça a baixa)")
                                     .arg(id));
    // status is written from the request, which allows only A or F. This is how a trashed row (L)
    // comes back out of the trash when it is saved.
    if (!exec(ctx,
              QStringLiteral("UPDATE lancamento SET tiplnc = ?, tipfav = ?, idfav = ?, nomefav = ?, idhistp = ?, "
                             "idfrmpgto = ?, idcnt = ?, dtalnc = ?, vlr = ?, ndoc = ?, histcmp = ?, obs = ?, "
                             "status = ? WHERE id = ? AND empresa_cod = ?"),
              {r.tiplnc, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idfrmpgto, r.idcnt, r.dtalnc.toString(Qt::ISODate),
               r.vlr, r.ndoc, r.histcmp, r.obs, r.status, id, ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    // The reply message depends on the status the row had before the update.
    return Envelope::success(QJsonObject{{QStringLiteral("id"), id}},
                             old.status == u"L" ? QStringLiteral("Lançamento restaurado da lixeira")
                                                : QStringLiteral("Lançamento alterado"));
}

// One status change over `ids`, all or nothing: rows already in `to` are
// skipped; `refusal` names why a row cannot change (empty: it can).
Reply change(CommandContext &ctx, const QString &to, const std::function<QString(const PostingRow &)> &refusal,
             const QString &done)
{
    // Every id is loaded and checked before anything is written. A refusal on any row returns
    // before the transaction starts, so no row changes.
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    const auto ids = parseIds(ctx.data.value(QStringLiteral("ids")));
    if (!ids)
        return Envelope::failure(badIdsText());
    QList<PostingRow> rows;
    if (auto refused = loadPostings(ctx, *ids, rows))
        return Envelope::failure(*refused);
    for (const PostingRow &row : std::as_const(rows)) {
        if (row.status == to)
            continue;
        const QString why = refusal(row);
        // The message puts the id before the reason, for example "Lançamento 7 está cancelado".
        if (!why.isEmpty())
            return Envelope::failure(QStringLiteral("Lançamento %1 %2").arg(row.id).arg(why));
    }
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // changed counts only the rows actually updated. For example, if ids is 1, 2 and 3 and row 2
    // is already at the target status, changed is 2.
    int changed = 0;
    for (const PostingRow &row : std::as_const(rows)) {
        if (row.status == to)
            continue;
        // A failed update returns before commit, so none of the updates are committed.
        if (!exec(ctx, QStringLiteral("UPDATE lancamento SET status = ? WHERE id = ? AND empresa_cod = ?"),
                  {to, row.id, ctx.empresaCod()}))
            return Envelope::failure(Database::internalError());
        ++changed;
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("quantidade"), changed}}, done.arg(changed));
}

// Refuses cancelled and trashed rows. Rows with status A or F pass, including those made by a
// settlement.
QString notPending(const PostingRow &row)
{
    if (row.status == u"C")
        return QStringLiteral("está cancelado");
    if (row.status == u"L")
        return QStringLiteral("está na lixeira");
    return {};
}

Reply conciliar(CommandContext &ctx)
{
    // Moves postings to F. Rows already at F are skipped by change.
    return change(ctx, QStringLiteral("F"), notPending, QStringLiteral("%1 lançamento(s) conciliado(s)"));
}

Reply desfazer(CommandContext &ctx)
{
    // Moves postings back to A, with the same refusals as conciliar.
    return change(ctx, QStringLiteral("A"), notPending, QStringLiteral("Conciliação desfeita em %1 lançamento(s)"));
}

Reply excluir(CommandContext &ctx)
{
    // Only a pending posting (A) that no live settlement made can go to the trash. Rows already at
    // L are skipped before this check runs. The checks run in order, so a reconciled row is
    // reported as reconciled even if a settlement made it.
    return change(
        ctx, QStringLiteral("L"),
        [](const PostingRow &row) {
            if (row.status == u"F")
                return QStringLiteral("está conciliado: desfaça a conciliação");
            if (row.status == u"C")
                return QStringLiteral("está cancelado");
            if (row.settlement)
                return QStringLiteral("gerado por baixa: desfaça a baixa");
            return QString();
        },
        QStringLiteral("%1 lançamento(s) movido(s) para a lixeira"));
}

// Every command here needs company access. The financeiro.extrato permission is checked inside
// each handler.
const CommandTable kTable{
    {"extrato.listar", Access::Company, &listar},     {"extrato.novo", Access::Company, &novo},
    {"extrato.alterar", Access::Company, &alterar},   {"extrato.conciliar", Access::Company, &conciliar},
    {"extrato.desfazer", Access::Company, &desfazer}, {"extrato.excluir", Access::Company, &excluir},
};

} // namespace

} // namespace orvala::server
