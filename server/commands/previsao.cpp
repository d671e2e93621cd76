// previsao: titles to receive and to pay, their settlement (baixa) through
// postings on the accounts, and its undoing. Money is integer cents inside;
// the wire carries reais.

#include "server/commands/ledger.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace orvala::server {

namespace {

using namespace ledger;

// Shared by listar and obter. Cents are divided by 100.0 so that values go out in reais. Missing
// links become 0 or ''. The LEFT JOINs keep titles that lack a history, a document type or an
// account. The trailing space lets a WHERE clause be appended directly.
const QString kRowSelect = QStringLiteral(
    "SELECT p.id, p.tiplnc, p.tipfav, COALESCE(p.idfav, 0) AS idfav, p.nomefav, COALESCE(p.idhistp, 0) AS idhistp, "
    "COALESCE(h.nome, '') AS nomehistp, COALESCE(p.idtipdoc, 0) AS idtipdoc, COALESCE(f.abv, '') AS abv, "
    "COALESCE(p.idcnt, 0) AS idcnt, COALESCE(c.nome, '') AS nomecnt, p.dtaemiss, p.dtavnc, p.vlr / 100.0 AS vlr, "
    "p.vlrsld / 100.0 AS vlrsld, p.ndoc, p.histcmp, p.obs, p.status, p.parcela "
    "FROM previsao p LEFT JOIN histpad h ON h.cod = p.idhistp LEFT JOIN forma_pagamento f ON f.id = p.idtipdoc "
    "LEFT JOIN cntfin c ON c.id = p.idcnt ");

QString functionOf(const QString &tiplnc)
{
    // Any value other than "C", including "D", maps to financeiro.pagar. For that reason, callers
    // validate C or D before using the result.
    return tiplnc == u"C" ? QStringLiteral("financeiro.receber") : QStringLiteral("financeiro.pagar");
}

// A title as loaded for checks and updates. vlr and vlrsld are in cents, and vlrsld is the amount
// still open.
struct TitleRow
{
    qint64 id = 0;
    QString tiplnc;
    QString status;
    QString ndoc;
    qint64 vlr = 0;
    qint64 vlrsld = 0;
};

QString nameOf(const TitleRow &t)
{
    // For example, id 42 with no ndoc gives "Título 42", and ndoc "NF-7" gives "Título NF-7".
    return t.ndoc.isEmpty() ? QStringLiteral("Título %1").arg(t.id) : QStringLiteral("Título %1").arg(t.ndoc);
}

// The titles of `ids`, in that order; a refusal when one is not the
// company's or the user may not work that side.
std::optional<QString> loadTitles(CommandContext &ctx, const QList<qint64> &ids, QList<TitleRow> &out)
{
    // Runs one query per id and stops at the first id that is missing or belongs to another
    // company. If an id is repeated, its row appears twice in out. Permission is checked once per
    // distinct side, only after every title has loaded. When a refusal is returned, out may
    // already hold some rows.
    QSet<QString> sides;
    for (const qint64 id : ids) {
        QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT id, tiplnc, status, ndoc, vlr, vlrsld FROM "
                                                             "previsao WHERE id = ? AND empresa_cod = ?"),
                                              {id, ctx.empresaCod()});
        if (!q)
            return Database::internalError();
        if (!q->next())
            return QStringLiteral("Título %1 não encontrado").arg(id);
        out.append(TitleRow{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                            q->value(3).toString(), q->value(4).toLongLong(), q->value(5).toLongLong()});
        sides.insert(out.last().tiplnc);
    }
    for (const QString &side : std::as_const(sides)) {
        if (auto refused = requireFunction(ctx, functionOf(side)))
            return refused;
    }
    return std::nullopt;
}

// Runs a statement prepared once and kept.
bool exec(CommandContext &ctx, const QString &sql, const QVariantList &values)
{
    // Returns false only when the cached statement cannot be prepared or run. Any result rows are
    // discarded by finish.
    QSqlQuery *q = ctx.services.db.cached(sql, values);
    if (q)
        q->finish();
    return q != nullptr;
}

// listar: a page of titles of one side with the open balances of all that
// match.
Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString tiplnc = p.text(QStringLiteral("tiplnc"), QString());
    const QString status = p.text(QStringLiteral("status"), QString());
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    // Pages are numbered from 1.
    const qint64 pagina = p.integer(QStringLiteral("pagina"), 1, 1, 1000000);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!tiplnc.isEmpty() && tiplnc != u"C" && tiplnc != u"D")
        return Envelope::failure(QStringLiteral("Tipo de título inválido (use C ou D)"));
    if (!status.isEmpty() && !QStringList{"A", "F", "P", "R", "I", "L"}.contains(status))
        return Envelope::failure(QStringLiteral("Status de título inválido"));
    // When no side is given, the list spans both sides, so both functions are required.
    for (const QString &side : tiplnc.isEmpty() ? QStringList{"C", "D"} : QStringList{tiplnc}) {
        if (auto refused = requireFunction(ctx, functionOf(side)))
            return Envelope::failure(*refused);
    }
    QString where = QStringLiteral("WHERE p.empresa_cod = ?");
    QVariantList values{ctx.empresaCod()};
    if (!tiplnc.isEmpty()) {
        where += QStringLiteral(" AND p.tiplnc = ?");
        values << tiplnc;
    }
    if (!status.isEmpty()) {
        where += QStringLiteral(" AND p.status = ?");
        values << status;
    }
    // Compares due dates, with both ends included. The key and the operator come only from these
    // fixed pairs, never from the request.
    for (const auto &[key, op] : {std::pair{"dtaini", ">="}, std::pair{"dtafim", "<="}}) {
        const QJsonValue v = ctx.data.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
            continue;
        const QDate d = realDate(v);
        if (!d.isValid())
            return Envelope::failure(QStringLiteral("Data inválida em %1: use o formato aaaa-mm-dd").arg(key));
        where += QStringLiteral(" AND p.dtavnc %1 ?").arg(QLatin1String(op));
        values << d.toString(Qt::ISODate);
    }
    if (!busca.isEmpty()) {
        where += QStringLiteral(" AND (p.nomefav LIKE ? ESCAPE '\\' OR p.ndoc LIKE ? ESCAPE '\\' OR h.nome LIKE ? "
                                "ESCAPE '\\' OR p.histcmp LIKE ? ESCAPE '\\')");
        const QString pattern = containsPattern(busca);
        values << pattern << pattern << pattern << pattern;
    }
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT COUNT(*), "
                       "COALESCE(SUM(CASE WHEN p.tiplnc = 'C' AND p.status IN ('A', 'P', 'I') THEN p.vlrsld END), 0), "
                       "COALESCE(SUM(CASE WHEN p.tiplnc = 'D' AND p.status IN ('A', 'P', 'I') THEN p.vlrsld END), 0) "
                       "FROM previsao p LEFT JOIN histpad h ON h.cod = p.idhistp ")
            + where,
        values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // The totals are in cents until toMoney converts them for the reply.
    const qint64 total = q->value(0).toLongLong();
    const qint64 receber = q->value(1).toLongLong();
    const qint64 pagar = q->value(2).toLongLong();
    // The offset is derived from the page. For example, pagina 3 with limite 50 skips 100 rows.
    q = ctx.services.db.cached(kRowSelect + where + QStringLiteral(" ORDER BY p.dtavnc, p.id LIMIT ? OFFSET ?"),
                               values + QVariantList{limite, (pagina - 1) * limite});
    if (!q)
        return Envelope::failure(Database::internalError());
    // The rows go out in wire form, straight from the query.
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total},
                                         {QStringLiteral("pagina"), pagina},
                                         {QStringLiteral("tot_vlrc"), toMoney(receber)},
                                         {QStringLiteral("tot_vlrd"), toMoney(pagar)}},
                             QStringLiteral("items"), Database::rowsJson(*q));
}

Reply obter(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 id = p.integer(QStringLiteral("id"), 1);
    if (!p.ok())
        return Envelope::failure(p.error());
    // The row is read before the permission check, because the side is known only from the row. As
    // a result, a missing title answers "não encontrado" regardless of permission.
    QSqlQuery *q = ctx.services.db.cached(kRowSelect + QStringLiteral("WHERE p.id = ? AND p.empresa_cod = ?"),
                                          {id, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Título não encontrado"));
    const QJsonObject row = Database::row(*q);
    if (auto refused = requireFunction(ctx, functionOf(row.value(QStringLiteral("tiplnc")).toString())))
        return Envelope::failure(*refused);
    return Envelope::success(row);
}

// The editor's record, checked; `error` on the first problem.
struct TitleRecord
{
    // tiplnc is C or D; vlr is in cents; parcelas is 1 to 60 after readRecord.
    QString tiplnc, tipfav, nomefav, ndoc, histcmp, obs;
    qint64 idfav = 0, idhistp = 0, idtipdoc = 0, idcnt = 0, vlr = 0;
    QDate emissao, vencimento;
    int parcelas = 1;
};

std::optional<QString> readRecord(CommandContext &ctx, TitleRecord &r)
{
    Params p(ctx.data);
    r.tiplnc = p.text(QStringLiteral("tiplnc"), QString());
    r.tipfav = p.text(QStringLiteral("tipfav"), QString());
    r.idfav = p.integer(QStringLiteral("idfav"), 0, 0, std::numeric_limits<qint64>::max());
    r.nomefav = p.text(QStringLiteral("nomefav"), QString()).trimmed();
    r.idhistp = p.integer(QStringLiteral("idhistp"), 0, 0, std::numeric_limits<qint64>::max());
    r.idtipdoc = p.integer(QStringLiteral("idtipdoc"), 0, 0, std::numeric_limits<qint64>::max());
    r.idcnt = p.integer(QStringLiteral("idcnt"), 0, 0, std::numeric_limits<qint64>::max());
    // The count is read with a wide range and then checked against 1 to 60 below, so an
    // out-of-range count gets the specific installment message.
    r.parcelas = static_cast<int>(p.integer(QStringLiteral("parcelas"), 1, -1000000, 1000000));
    r.ndoc = p.text(QStringLiteral("ndoc"), QString()).trimmed();
    r.histcmp = p.text(QStringLiteral("histcmp"), QString()).trimmed();
    r.obs = p.text(QStringLiteral("obs"), QString());
    if (!p.ok())
        return p.error();
    if (r.tiplnc != u"C" && r.tiplnc != u"D")
        return QStringLiteral("Tipo de título inválido (use C ou D)");
    if (auto refused = checkPartyAndAccounts(ctx, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idtipdoc, r.idcnt))
        return refused;
    r.emissao = realDate(ctx.data.value(QStringLiteral("dtaemiss")));
    if (!r.emissao.isValid())
        return QStringLiteral("Data de emissão inválida");
    r.vencimento = realDate(ctx.data.value(QStringLiteral("dtavnc")));
    if (!r.vencimento.isValid())
        return QStringLiteral("Data de vencimento inválida");
    // Zero, negative or non-numeric values are refused.
    const std::optional<qint64> vlr = positiveCents(ctx.data.value(QStringLiteral("vlr")));
    if (!vlr)
        return QStringLiteral("Valor deve ser maior que zero");
    r.vlr = *vlr;
    if (r.parcelas < 1 || r.parcelas > 60)
        return QStringLiteral("Parcelas deve ser de 1 a 60");
    return std::nullopt;
}

// novo: one title, or `parcelas` monthly ones on the same day (clamped to the
// month's end), numbered "{ndoc}-{k}/{n}".
Reply novo(CommandContext &ctx)
{
    TitleRecord r;
    if (auto refused = readRecord(ctx, r))
        return Envelope::failure(*refused);
    // Permission is checked after validation, because the side comes from the record itself.
    if (auto refused = requireFunction(ctx, functionOf(r.tiplnc)))
        return Envelope::failure(*refused);
    // Every installment is inserted inside one transaction, which is committed only after the last
    // insert.
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    QJsonArray ids;
    for (int k = 1; k <= r.parcelas; ++k) {
        QString ndoc = r.ndoc;
        if (r.parcelas > 1)
            ndoc = (r.ndoc.isEmpty() ? QString() : r.ndoc + u'-') + QStringLiteral("%1/%2").arg(k).arg(r.parcelas);
        QSqlQuery q(ctx.services.db.handle());
        // Each installment starts open, with its balance equal to its full value. The due date
        // steps by whole months from the first; QDate::addMonths moves 31 January to the last day
        // of February.
        if (!ctx.services.db.run(
                q,
                QStringLiteral("INSERT INTO previsao (empresa_cod, tiplnc, tipfav, idfav, nomefav, idhistp, "
                               "idtipdoc, idcnt, dtaemiss, dtavnc, vlr, vlrsld, ndoc, histcmp, obs, status, "
                               "origem, parcela) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', "
                               "'MANUAL', ?)"),
                {ctx.empresaCod(), r.tiplnc, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idtipdoc, r.idcnt,
                 r.emissao.toString(Qt::ISODate), r.vencimento.addMonths(k - 1).toString(Qt::ISODate), r.vlr, r.vlr,
                 ndoc, r.histcmp, r.obs, k}))
            return Envelope::failure(Database::internalError());
        // The ids are collected in insert order. The first one is also returned alone as "id".
        ids.append(q.lastInsertId().toLongLong());
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("id"), ids.first()}, {QStringLiteral("ids"), ids}},
                             r.parcelas > 1 ? QStringLiteral("%1 parcelas cadastradas").arg(r.parcelas)
                                            : QStringLiteral("Título cadastrado"));
}

// alterar: open and in-collection titles freely; on a partial one a new value
// moves the balance by the difference; settled, renegotiated and trashed
// titles are refused.
Reply alterar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 id = p.integer(QStringLiteral("id"), 1);
    if (!p.ok())
        return Envelope::failure(p.error());
    TitleRecord r;
    if (auto refused = readRecord(ctx, r))
        return Envelope::failure(*refused);
    QList<TitleRow> rows;
    // loadTitles checks permission for the stored side, and the check below covers the side being
    // sent. Moving a title between sides therefore needs both functions.
    if (auto refused = loadTitles(ctx, {id}, rows))
        return Envelope::failure(*refused);
    if (auto refused = requireFunction(ctx, functionOf(r.tiplnc)))
        return Envelope::failure(*refused);
    const TitleRow &t = rows.first();
    if (t.status == u"F")
        return Envelope::failure(QStringLiteral("%1 está baixado: desfaça a baixa antes de alterar").arg(nameOf(t)));
    if (t.status == u"R")
        return Envelope::failure(QStringLiteral("%1 foi renegociado e não pode ser alterado").arg(nameOf(t)));
    if (t.status == u"L")
        return Envelope::failure(QStringLiteral("%1 está na lixeira e não pode ser alterado").arg(nameOf(t)));
    // The amount already settled is kept. For example, vlr 10000 with vlrsld 4000 means 6000 is
    // settled. A new vlr of 8000 gives a balance of 2000. A new vlr of 5000 gives -1000, which is
    // refused, and the message shows 60,00 reais in the format brl produces.
    const qint64 balance = t.vlrsld + (r.vlr - t.vlr);
    if (balance < 0)
        return Envelope::failure(
            QStringLiteral("O valor não pode ser menor que o já baixado (%1)").arg(brl(t.vlr - t.vlrsld)));
    if (t.status == u"P" && r.tiplnc != t.tiplnc)
        return Envelope::failure(QStringLiteral("%1 tem baixa parcial: o tipo não pode mudar").arg(nameOf(t)));
    QString status = t.status;
    // A partial title whose new value exactly covers what is already settled becomes settled.
    // Every other status is kept as it was.
    if (status == u"P" && balance == 0)
        status = QStringLiteral("F");
    if (!exec(ctx,
              QStringLiteral("UPDATE previsao SET tiplnc = ?, tipfav = ?, idfav = ?, nomefav = ?, idhistp = ?, "
                             "idtipdoc = ?, idcnt = ?, dtaemiss = ?, dtavnc = ?, vlr = ?, vlrsld = ?, ndoc = ?, "
                             "histcmp = ?, obs = ?, status = ? WHERE id = ? AND empresa_cod = ?"),
              {r.tiplnc, r.tipfav, r.idfav, r.nomefav, r.idhistp, r.idtipdoc, r.idcnt, r.emissao.toString(Qt::ISODate),
               r.vencimento.toString(Qt::ISODate), r.vlr, balance, r.ndoc, r.histcmp, r.obs, status, id,
               ctx.empresaCod()}))
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("Título alterado"));
}

// Whether the title has a settlement in force.
std::optional<bool> hasSettlement(CommandContext &ctx, qint64 id)
{
    // EXISTS returns 0 or 1. A settlement marked desfeita = 1 no longer counts. nullopt means only
    // that the query failed.
    QSqlQuery *q = ctx.services.db.cached(QStringLiteral("SELECT EXISTS (SELECT 1 FROM baixa_titulo bt JOIN baixa b ON "
                                                         "b.id = bt.baixa_id WHERE bt.previsao_id = ? AND "
                                                         "b.desfeita = 0)"),
                                          {id});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toInt() == 1;
}

std::optional<QList<qint64>> idsOf(CommandContext &ctx)
{
    return parseIds(ctx.data.value(QStringLiteral("ids")));
}

// excluir: open or in-collection titles without settlement go to the trash.
Reply excluir(CommandContext &ctx)
{
    const auto ids = idsOf(ctx);
    if (!ids)
        return Envelope::failure(badIdsText());
    QList<TitleRow> rows;
    if (auto refused = loadTitles(ctx, *ids, rows))
        return Envelope::failure(*refused);
    // Titles already in the trash are not checked again. They are still rewritten below and still
    // counted in "quantidade".
    for (const TitleRow &t : std::as_const(rows)) {
        if (t.status == u"L")
            continue;
        const std::optional<bool> settled = hasSettlement(ctx, t.id);
        if (!settled)
            return Envelope::failure(Database::internalError());
        if (*settled || (t.status != u"A" && t.status != u"I"))
            return Envelope::failure(
                t.status == u"R" ? QStringLiteral("%1 foi renegociado e não pode ir para a lixeira").arg(nameOf(t))
                                 : QStringLiteral("%1 tem baixa: desfaça a baixa antes").arg(nameOf(t)));
    }
    // Every title is checked before the first write, so a refusal leaves all of them where they
    // were.
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    for (const TitleRow &t : std::as_const(rows)) {
        if (!exec(ctx, QStringLiteral("UPDATE previsao SET status = 'L' WHERE id = ? AND empresa_cod = ?"),
                  {t.id, ctx.empresaCod()}))
            return Envelope::failure(Database::internalError());
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("quantidade"), rows.size()}},
                             QStringLiteral("%1 título(s) movido(s) para a lixeira").arg(rows.size()));
}

// desfazerexcl: trashed titles back to open.
Reply desfazerexcl(CommandContext &ctx)
{
    const auto ids = idsOf(ctx);
    if (!ids)
        return Envelope::failure(badIdsText());
    QList<TitleRow> rows;
    if (auto refused = loadTitles(ctx, *ids, rows))
        return Envelope::failure(*refused);
    // The restore is all or nothing: one title outside the trash refuses the whole request.
    for (const TitleRow &t : std::as_const(rows)) {
        if (t.status != u"L")
            return Envelope::failure(QStringLiteral("%1 não está na lixeira").arg(nameOf(t)));
    }
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    for (const TitleRow &t : std::as_const(rows)) {
        // Restored titles always return as 'A', whatever status they had before the trash.
        if (!exec(ctx, QStringLiteral("UPDATE previsao SET status = 'A' WHERE id = ? AND empresa_cod = ?"),
                  {t.id, ctx.empresaCod()}))
            return Envelope::failure(Database::internalError());
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("quantidade"), rows.size()}},
                             QStringLiteral("%1 título(s) restaurado(s)").arg(rows.size()));
}

// One line of a settlement, as sent. vlr is in cents and always positive; its direction comes from
// tiplnc.
struct Posting
{
    QString tiplnc, histcmp, obs;
    qint64 idcnt = 0, idhistp = 0, idtipdoc = 0, vlr = 0;
    QDate dtalnc;
};

// baixar: each line becomes a posting tied to one settlement; the net of the
// postings (the titles' side minus the other) is allocated in `ids` order up
// to each balance; an excess is kept as credit.
Reply baixar(CommandContext &ctx)
{
    const auto ids = idsOf(ctx);
    if (!ids)
        return Envelope::failure(badIdsText());
    const QDate dtabaixa = realDate(ctx.data.value(QStringLiteral("dtabaixa")));
    if (!dtabaixa.isValid())
        return Envelope::failure(QStringLiteral("Data da baixa inválida"));
    const QJsonValue lines = ctx.data.value(QStringLiteral("lancamentos"));
    if (!lines.isArray() || lines.toArray().isEmpty())
        return Envelope::failure(QStringLiteral("Adicione pelo menos um lançamento"));
    QList<Posting> postings;
    for (const QJsonValue &line : lines.toArray()) {
        // The line number, counted from 1, used in each refusal message.
        const int n = static_cast<int>(postings.size()) + 1;
        if (!line.isObject())
            return Envelope::failure(QStringLiteral("Lançamento %1 inválido").arg(n));
        const QJsonObject o = line.toObject();
        Params p(o);
        Posting x;
        x.tiplnc = p.text(QStringLiteral("tiplnc"), QString());
        x.idcnt = p.integer(QStringLiteral("idcnt"), 0, 0, std::numeric_limits<qint64>::max());
        x.idhistp = p.integer(QStringLiteral("idhistp"), 0, 0, std::numeric_limits<qint64>::max());
        x.idtipdoc = p.integer(QStringLiteral("idtipdoc"), 0, 0, std::numeric_limits<qint64>::max());
        x.histcmp = p.text(QStringLiteral("histcmp"), QString()).trimmed();
        x.obs = p.text(QStringLiteral("obs"), QString());
        if (!p.ok())
            return Envelope::failure(QStringLiteral("Lançamento %1: %2").arg(n).arg(p.error()));
        if (x.tiplnc != u"C" && x.tiplnc != u"D")
            return Envelope::failure(QStringLiteral("Lançamento %1: tipo inválido (use C ou D)").arg(n));
        if (!owned(ctx, QStringLiteral("cntfin"), QStringLiteral("id"), x.idcnt))
            return Envelope::failure(QStringLiteral("Lançamento %1: conta caixa/banco não encontrada").arg(n));
        if (!owned(ctx, QStringLiteral("histpad"), QStringLiteral("cod"), x.idhistp))
            return Envelope::failure(QStringLiteral("Lançamento %1: histórico padrão não encontrado").arg(n));
        if (!owned(ctx, QStringLiteral("forma_pagamento"), QStringLiteral("id"), x.idtipdoc))
            return Envelope::failure(QStringLiteral("Lançamento %1: forma de pagamento não encontrada").arg(n));
        x.dtalnc = realDate(o.value(QStringLiteral("dtalnc")));
        if (!x.dtalnc.isValid())
            return Envelope::failure(QStringLiteral("Lançamento %1: data inválida").arg(n));
        const std::optional<qint64> vlr = positiveCents(o.value(QStringLiteral("vlr")));
        if (!vlr)
            return Envelope::failure(QStringLiteral("Lançamento %1: valor deve ser maior que zero").arg(n));
        x.vlr = *vlr;
        postings.append(x);
    }
    QList<TitleRow> titles;
    if (auto refused = loadTitles(ctx, *ids, titles))
        return Envelope::failure(*refused);
    // The first title's side sets the side for the whole settlement. Titles of mixed sides are
    // refused below.
    const QString side = titles.first().tiplnc;
    for (const TitleRow &t : std::as_const(titles)) {
        if (t.tiplnc != side)
            return Envelope::failure(QStringLiteral("Selecione títulos de um só tipo (a receber ou a pagar)"));
        if (t.status == u"F")
            return Envelope::failure(QStringLiteral("%1 já está baixado").arg(nameOf(t)));
        if (t.status != u"A" && t.status != u"P" && t.status != u"I")
            return Envelope::failure(QStringLiteral("%1 não está em aberto").arg(nameOf(t)));
    }
    // Postings on the titles' side count up, and the rest count down. For example, for
    // receivables, C 15000 and D 2000 give a net of 13000.
    qint64 net = 0;
    for (const Posting &x : std::as_const(postings))
        net += x.tiplnc == side ? x.vlr : -x.vlr;
    if (net <= 0)
        return Envelope::failure(QStringLiteral("O valor líquido dos lançamentos deve ser maior que zero"));

    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // Each title takes the smaller of what is left and its balance, in the order of ids. For
    // example, with a net of 13000 and balances of 10000 and 5000, the parts are 10000 and 3000,
    // with no credit. A net of 20000 gives 10000 and 5000, and a credit of 5000.
    qint64 left = net;
    QList<std::pair<const TitleRow *, qint64>> allocation;
    for (const TitleRow &t : std::as_const(titles)) {
        const qint64 part = std::min(left, t.vlrsld);
        left -= part;
        // The pointers refer to elements of titles, which is not modified afterwards.
        allocation.append({&t, part});
    }
    const qint64 credit = left;
    QSqlQuery q(ctx.services.db.handle());
    // vlr records the amount applied to titles, and credito records the excess. Together they make
    // up net.
    if (!ctx.services.db.run(
            q,
            QStringLiteral("INSERT INTO baixa (empresa_cod, dtabaixa, vlr, credito, criado_em) VALUES (?, "
                           "?, ?, ?, ?)"),
            {ctx.empresaCod(), dtabaixa.toString(Qt::ISODate), net - credit, credit,
             QDateTime::currentDateTime().toString(Qt::ISODate)}))
        return Envelope::failure(Database::internalError());
    const qint64 baixa = q.lastInsertId().toLongLong();
    for (const auto &[t, part] : std::as_const(allocation)) {
        // A link is written for every selected title, even one whose part is 0. Its previous
        // status is stored so that the undo can restore it.
        if (!exec(ctx,
                  QStringLiteral("INSERT INTO baixa_titulo (baixa_id, previsao_id, vlr, status_antes) VALUES (?, ?, "
                                 "?, ?)"),
                  {baixa, t->id, part, t->status}))
            return Envelope::failure(Database::internalError());
        // A part of 0 leaves the title untouched. Otherwise the title becomes F when its balance
        // reaches 0, and P when some balance remains.
        if (part > 0
            && !exec(ctx, QStringLiteral("UPDATE previsao SET vlrsld = ?, status = ? WHERE id = ?"),
                     {t->vlrsld - part, t->vlrsld - part == 0 ? QStringLiteral("F") : QStringLiteral("P"), t->id}))
            return Envelope::failure(Database::internalError());
    }
    // The postings carry the first title's party and document.
    QSqlQuery *first = ctx.services.db.cached(
        QStringLiteral("SELECT tipfav, idfav, nomefav, ndoc FROM previsao WHERE id = ?"), {titles.first().id});
    if (!first || !first->next())
        return Envelope::failure(Database::internalError());
    // The party is read after the titles are updated, within the same transaction. Updates touch
    // only balance and status, so the party is unchanged.
    const QVariantList party{first->value(0), first->value(1), first->value(2)};
    // A document number is copied only when a single title is settled.
    const QString ndoc = titles.size() == 1 ? first->value(3).toString() : QString();
    // Frees the cached statement before exec reuses the cache for the inserts.
    first->finish();
    for (const Posting &x : std::as_const(postings)) {
        // Each posting starts with status 'A' and carries baixa_id. desfazerbaixa later finds the
        // postings by that id and cancels them.
        if (!exec(ctx,
                  QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, idfav, nomefav, idhistp, "
                                 "idfrmpgto, idcnt, dtalnc, vlr, ndoc, histcmp, obs, status, baixa_id) VALUES (?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?)"),
                  QVariantList{ctx.empresaCod(), x.tiplnc} + party
                      + QVariantList{x.idhistp, x.idtipdoc, x.idcnt, x.dtalnc.toString(Qt::ISODate), x.vlr, ndoc,
                                     x.histcmp, x.obs, baixa}))
            return Envelope::failure(Database::internalError());
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    QString message = QStringLiteral("Baixa registrada: %1 em %2 título(s)").arg(brl(net - credit)).arg(titles.size());
    if (credit > 0)
        message += QStringLiteral("; excedente de %1 mantido como crédito").arg(brl(credit));
    return Envelope::success(QJsonObject{{QStringLiteral("baixa"), baixa},
                                         {QStringLiteral("valor"), toMoney(net - credit)},
                                         {QStringLiteral("credito"), toMoney(credit)}},
                             message);
}

// desfazerbaixa: undoes every settlement of the titles, and with them the
// settlements those share titles with, newest first, so that balances and
// statuses return exactly; their postings become cancelled.
Reply desfazerbaixa(CommandContext &ctx)
{
    const auto ids = idsOf(ctx);
    if (!ids)
        return Envelope::failure(badIdsText());
    QList<TitleRow> titles;
    if (auto refused = loadTitles(ctx, *ids, titles))
        return Envelope::failure(*refused);
    // Every requested title must have a settlement in force. One title without one refuses the
    // whole request.
    for (const TitleRow &t : std::as_const(titles)) {
        const std::optional<bool> settled = hasSettlement(ctx, t.id);
        if (!settled)
            return Envelope::failure(Database::internalError());
        if (!*settled)
            return Envelope::failure(QStringLiteral("%1 não tem baixa").arg(nameOf(t)));
    }
    // The settlements reached from the titles, and the titles they reach.
    QSet<qint64> titleSet(ids->begin(), ids->end());
    QSet<qint64> settlements;
    QList<qint64> pending(ids->begin(), ids->end());
    while (!pending.isEmpty()) {
        const qint64 title = pending.takeLast();
        QSqlQuery q(ctx.services.db.handle());
        // The self-join returns one row for every title in each active settlement of this title,
        // including the title itself.
        if (!ctx.services.db.run(
                q,
                QStringLiteral("SELECT bt.baixa_id, other.previsao_id FROM baixa_titulo bt JOIN baixa b ON "
                               "b.id = bt.baixa_id JOIN baixa_titulo other ON other.baixa_id = bt.baixa_id "
                               "WHERE bt.previsao_id = ? AND b.desfeita = 0 AND b.empresa_cod = ?"),
                {title, ctx.empresaCod()}))
            return Envelope::failure(Database::internalError());
        while (q.next()) {
            settlements.insert(q.value(0).toLongLong());
            const qint64 other = q.value(1).toLongLong();
            if (!titleSet.contains(other)) {
                titleSet.insert(other);
                pending.append(other);
            }
        }
    }
    QList<qint64> order(settlements.begin(), settlements.end());
    // The highest settlement id is undone first. For example, suppose a title of 10000 was first
    // paid 4000 by settlement 7 (A to P, status_antes A) and then 6000 by settlement 9 (P to F,
    // status_antes P). Undoing 9 and then 7 ends at 10000 and A. The reverse order would end at P.
    std::sort(order.begin(), order.end(), std::greater<>());
    for (const qint64 baixa : std::as_const(order)) {
        // A single reconciled posting (status 'F') in any reached settlement refuses the whole
        // undo before anything is written.
        QSqlQuery *q = ctx.services.db.cached(
            QStringLiteral("SELECT id FROM lancamento WHERE baixa_id = ? AND status = 'F' ORDER BY id LIMIT 1"),
            {baixa});
        if (!q)
            return Envelope::failure(Database::internalError());
        if (q->next())
            return Envelope::failure(
                QStringLiteral("Lançamento %1 da baixa está conciliado: desfaça a conciliação antes")
                    .arg(q->value(0).toLongLong()));
    }
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    for (const qint64 baixa : std::as_const(order)) {
        QSqlQuery links(ctx.services.db.handle());
        if (!ctx.services.db.run(
                links, QStringLiteral("SELECT previsao_id, vlr, status_antes FROM baixa_titulo WHERE baixa_id = ?"),
                {baixa}))
            return Envelope::failure(Database::internalError());
        // The links are collected first. The updates then run as separate statements while looping
        // over this list.
        QList<std::tuple<qint64, qint64, QString>> undo;
        while (links.next())
            undo.append({links.value(0).toLongLong(), links.value(1).toLongLong(), links.value(2).toString()});
        for (const auto &[title, part, before] : std::as_const(undo)) {
            // Each part is added back and the status from before this settlement is restored. A
            // part of 0 changes only the status.
            if (!exec(ctx, QStringLiteral("UPDATE previsao SET vlrsld = vlrsld + ?, status = ? WHERE id = ?"),
                      {part, before, title}))
                return Envelope::failure(Database::internalError());
        }
        // After this, the settlement no longer counts for hasSettlement or for the link search,
        // and its postings are marked 'C'.
        if (!exec(ctx, QStringLiteral("UPDATE baixa SET desfeita = 1 WHERE id = ?"), {baixa})
            || !exec(ctx, QStringLiteral("UPDATE lancamento SET status = 'C' WHERE baixa_id = ?"), {baixa}))
            return Envelope::failure(Database::internalError());
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    QStringList others;
    // Lists the titles reached through shared settlements that were not requested, so the message
    // can name them.
    for (const qint64 id : std::as_const(titleSet)) {
        if (!ids->contains(id))
            others.append(QString::number(id));
    }
    // Sorted by numeric value. For example, the result is "3, 12" rather than the text order "12,
    // 3".
    std::sort(others.begin(), others.end(),
              [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    QString message = QStringLiteral("Baixa desfeita (%1 baixa(s))").arg(order.size());
    if (!others.isEmpty())
        message += QStringLiteral("; desfeita também nos títulos da mesma baixa: %1").arg(others.join(u", "));
    return Envelope::success(QJsonObject{{QStringLiteral("baixas"), order.size()}}, message);
}

// None of these commands carries a function string. Each side's permission is checked inside the
// command through requireFunction.
const CommandTable kTable{
    {"previsao.listar", Access::Company, &listar},   {"previsao.obter", Access::Company, &obter},
    {"previsao.novo", Access::Company, &novo},       {"previsao.alterar", Access::Company, &alterar},
    {"previsao.excluir", Access::Company, &excluir}, {"previsao.desfazerexcl", Access::Company, &desfazerexcl},
    {"previsao.baixar", Access::Company, &baixar},   {"previsao.desfazerbaixa", Access::Company, &desfazerbaixa},
};

} // namespace

} // namespace orvala::server
