// conciliacao: one account's postings against the lines of a bank statement
// read by the client: the comparison in three groups, importing lines the
// books lack, and marking paired postings as reconciled.

#include "server/commands/ledger.h"
#include "server/commands/pairing.h"
#include "server/database.h"
#include "server/params.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <cmath>

namespace orvala::server {

namespace {

using namespace ledger;

// Function name checked by requireFunction at the start of each of the three commands.
const QString kFunction = QStringLiteral("financeiro.conciliacao");
// Most statement lines accepted in one request, enforced by readLines.
constexpr int kMaxLines = 20000;
// Days added on each side of the statement's date range when postings are loaded, so postings
// dated a few days before or after the statement's lines are still offered to pairLines.
constexpr int kWindowDays = 5;
// Widest allowed gap between the earliest and the latest line: 3 × 366 = 1098 days.
constexpr qint64 kMaxSpanDays = 3 * 366;
// Largest absolute amount accepted. It keeps amount × 100 far inside the range of the integer
// llround returns.
constexpr double kMaxAmount = 1e11;

// A checked statement line. `bank` is the part handed to pairing and duplicate checks; the text
// fields are kept to echo back or to store on import.
struct Line
{
    BankLine bank;
    QString dtposted;
    QString memo;
    QString trntype;
    // The amount as sent, in currency units. bank.cents holds it rounded to cents; for example
    // 19.99 becomes 1999.
    double trnamt = 0;
};

// The statement's lines, each checked; the refusal names the first bad one.
std::optional<QString> readLines(const QJsonObject &data, QList<Line> &out)
{
    // Checks run in order: an array is present, it is not empty, it has no more than kMaxLines
    // lines, then each line in turn. The first failure returns its message with the 1-based line
    // number, and `out` may already hold the earlier lines.
    const QJsonValue value = data.value(QStringLiteral("transacoes"));
    if (!value.isArray())
        return QStringLiteral("Envie as transações do extrato em transacoes");
    const QJsonArray lines = value.toArray();
    if (lines.isEmpty())
        return QStringLiteral("Nenhuma transação enviada");
    if (lines.size() > kMaxLines)
        return QStringLiteral("O extrato tem mais de %1 transações").arg(kMaxLines);
    QDate first, last;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QJsonObject o = lines.at(n).toObject();
        Line line;
        // A missing or unreadable date refuses the whole statement.
        line.bank.date = realDate(o.value(QStringLiteral("dtposted")));
        if (!line.bank.date.isValid())
            return QStringLiteral("Transação %1: data inválida").arg(n + 1);
        const QJsonValue amount = o.value(QStringLiteral("trnamt"));
        line.trnamt = amount.toDouble();
        // The type test is on the JSON value itself, so a number sent as a string is refused
        // rather than read as 0. NaN, infinities and amounts beyond kMaxAmount are refused too.
        if (!amount.isDouble() || !std::isfinite(line.trnamt) || std::fabs(line.trnamt) > kMaxAmount)
            return QStringLiteral("Transação %1: valor inválido").arg(n + 1);
        line.bank.cents = std::llround(line.trnamt * 100);
        // Over-long text is truncated rather than refused: fitid to 255 characters, memo to 200
        // after collapsing whitespace, trntype to 20.
        line.bank.fitid = o.value(QStringLiteral("fitid")).toString().left(255);
        line.memo = o.value(QStringLiteral("memo")).toString().simplified().left(200);
        line.trntype = o.value(QStringLiteral("trntype")).toString().left(20);
        // Normalised ISO date, used both in replies and as the stored posting date, so the
        // duplicate check in alreadyImported compares like with like.
        line.dtposted = line.bank.date.toString(Qt::ISODate);
        first = first.isValid() ? std::min(first, line.bank.date) : line.bank.date;
        last = last.isValid() ? std::max(last, line.bank.date) : line.bank.date;
        out.append(line);
    }
    // daysTo counts from the earliest to the latest line, so a spread of 1099 days or more is
    // refused.
    if (first.daysTo(last) > kMaxSpanDays)
        return QStringLiteral("O extrato cobre mais de 3 anos: divida o arquivo");
    return std::nullopt;
}

// idcnt must be a JSON number with no fraction, from 1 to 9e15, which stays below 2^53 so the
// conversion to qint64 is exact. The account must also pass owned() on cntfin.id. Otherwise a
// user-facing message is returned.
std::optional<QString> readAccount(CommandContext &ctx, qint64 &idcnt)
{
    const QJsonValue v = ctx.data.value(QStringLiteral("idcnt"));
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || d < 1 || d > 9e15)
        return QStringLiteral("Selecione a conta caixa/banco");
    idcnt = static_cast<qint64>(d);
    if (!owned(ctx, QStringLiteral("cntfin"), QStringLiteral("id"), idcnt))
        return QStringLiteral("Conta caixa/banco %1 não encontrada").arg(idcnt);
    return std::nullopt;
}

// Reply form of a statement line. It echoes the amount as sent, not the rounded cents.
QJsonObject bankJson(const Line &l)
{
    return {{QStringLiteral("fitid"), l.bank.fitid},
            {QStringLiteral("dtposted"), l.dtposted},
            {QStringLiteral("trnamt"), l.trnamt},
            {QStringLiteral("memo"), l.memo},
            {QStringLiteral("trntype"), l.trntype}};
}

Reply comparar(CommandContext &ctx)
{
    // Function, account and statement are checked in this order, and no posting is read until all
    // three pass.
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    qint64 idcnt = 0;
    if (auto refused = readAccount(ctx, idcnt))
        return Envelope::failure(*refused);
    QList<Line> lines;
    if (auto refused = readLines(ctx.data, lines))
        return Envelope::failure(*refused);
    // readLines has already refused an empty statement, so lines.first() exists.
    QDate first = lines.first().bank.date, last = first;
    for (const Line &l : std::as_const(lines)) {
        first = std::min(first, l.bank.date);
        last = std::max(last, l.bank.date);
    }
    // Loads the account's postings in status A or F from kWindowDays before the first line to
    // kWindowDays after the last. Lines from the 10th to the 20th of a month load postings from
    // the 5th to the 25th. Rows are ordered by date then id.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT l.id, l.fitid, l.dtalnc, l.tiplnc, l.vlr, l.status, COALESCE(h.nome, ''), l.histcmp, "
                       "c.nome FROM lancamento l JOIN cntfin c ON c.id = l.idcnt LEFT JOIN histpad h ON "
                       "h.cod = l.idhistp WHERE l.empresa_cod = ? AND l.idcnt = ? AND l.status IN ('A', 'F') AND "
                       "l.dtalnc >= ? AND l.dtalnc <= ? ORDER BY l.dtalnc, l.id"),
        {ctx.empresaCod(), idcnt, first.addDays(-kWindowDays).toString(Qt::ISODate),
         last.addDays(kWindowDays).toString(Qt::ISODate)});
    if (!q)
        return Envelope::failure(Database::internalError());
    QList<BookEntry> entries;
    QList<QJsonObject> postings;
    while (q->next()) {
        const QString tiplnc = q->value(3).toString();
        const qint64 vlr = q->value(4).toLongLong();
        const QDate on = QDate::fromString(q->value(2).toString().left(10), Qt::ISODate);
        // vlr is stored in cents, as importar writes it. Credits (tiplnc C) keep their sign and
        // everything else is negated, so book amounts follow the statement's sign convention.
        entries.append({q->value(1).toString(), on, tiplnc == u"C" ? vlr : -vlr});
        // postings[j] is the JSON form of entries[j]. pairLines works on entries, and the reply
        // picks the matching posting by the same index.
        postings.append({{QStringLiteral("id"), q->value(0).toLongLong()},
                         {QStringLiteral("dtalnc"), on.toString(Qt::ISODate)},
                         {QStringLiteral("tiplnc"), tiplnc},
                         {QStringLiteral("vlr"), toMoney(vlr)},
                         {QStringLiteral("status"), q->value(5).toString()},
                         {QStringLiteral("nomehistp"), q->value(6).toString()},
                         {QStringLiteral("histcmp"), q->value(7).toString()},
                         {QStringLiteral("nomecnt"), q->value(8).toString()}});
    }
    QList<BankLine> bank;
    bank.reserve(lines.size());
    for (const Line &l : std::as_const(lines))
        bank.append(l.bank);
    // For each bank line, pairLines gives the index of its paired entry, or a negative value when
    // the line is unpaired.
    const QList<int> paired = pairLines(bank, entries);

    QJsonArray matches, bankOnly, bookOnly;
    // Marks the entries taken by a pair so they are not listed again as book-only.
    QList<bool> used(entries.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (paired.at(i) < 0) {
            bankOnly.append(bankJson(lines.at(i)));
            continue;
        }
        used[paired.at(i)] = true;
        matches.append(QJsonObject{{QStringLiteral("banco"), bankJson(lines.at(i))},
                                   {QStringLiteral("sistema"), postings.at(paired.at(i))}});
    }
    // What the books hold for the statement's own dates and it lacks.
    for (qsizetype j = 0; j < entries.size(); ++j) {
        if (!used.at(j) && entries.at(j).date >= first && entries.at(j).date <= last)
            bookOnly.append(postings.at(j));
    }
    // The three counts in resumo are the lengths of the three arrays that follow.
    return Envelope::success(QJsonObject{
        {QStringLiteral("idcnt"), idcnt},
        {QStringLiteral("resumo"), QJsonObject{{QStringLiteral("tot_matches"), matches.size()},
                                               {QStringLiteral("tot_somente_banco"), bankOnly.size()},
                                               {QStringLiteral("tot_somente_sistema"), bookOnly.size()}}},
        {QStringLiteral("matches"), matches},
        {QStringLiteral("somente_banco"), bankOnly},
        {QStringLiteral("somente_sistema"), bookOnly},
    });
}

// Whether the account already holds the line: by the bank's id when it has
// one, else by date, amount and description.
std::optional<bool> alreadyImported(CommandContext &ctx, qint64 idcnt, const Line &l)
{
    // Returns nullopt when the query cannot run, and importar then stops with an internal error.
    // Postings in status L are ignored, so they never block importing a line again.
    QSqlQuery *q = nullptr;
    if (isBankFitid(l.bank.fitid)) {
        q = ctx.services.db.cached(QStringLiteral("SELECT 1 FROM lancamento WHERE empresa_cod = ? AND idcnt = ? AND "
                                                  "fitid = ? AND status <> 'L' LIMIT 1"),
                                   {ctx.empresaCod(), idcnt, l.bank.fitid});
    } else {
        // Without a bank id that isBankFitid accepts, a match needs the same date, direction (C
        // for positive cents, D otherwise), absolute cents and memo. For example, a line of -19.99
        // matches a D posting of 1999 with the same memo on that date.
        q = ctx.services.db.cached(
            QStringLiteral("SELECT 1 FROM lancamento WHERE empresa_cod = ? AND idcnt = ? AND dtalnc = ? AND "
                           "tiplnc = ? AND vlr = ? AND histcmp = ? AND status <> 'L' LIMIT 1"),
            {ctx.empresaCod(), idcnt, l.dtposted, l.bank.cents > 0 ? QStringLiteral("C") : QStringLiteral("D"),
             std::abs(l.bank.cents), l.memo});
    }
    if (!q)
        return std::nullopt;
    const bool found = q->next();
    // finish() releases the cached statement's result before it is run again for the next line.
    q->finish();
    return found;
}

Reply importar(CommandContext &ctx)
{
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    qint64 idcnt = 0;
    if (auto refused = readAccount(ctx, idcnt))
        return Envelope::failure(*refused);
    Params p(ctx.data);
    // idhistp is optional. The default 0 means no standard history; a positive value must be owned
    // by the company.
    const qint64 idhistp = p.integer(QStringLiteral("idhistp"), 0, 0, std::numeric_limits<qint64>::max());
    if (!p.ok())
        return Envelope::failure(p.error());
    if (idhistp > 0 && !owned(ctx, QStringLiteral("histpad"), QStringLiteral("cod"), idhistp))
        return Envelope::failure(QStringLiteral("Histórico padrão %1 não encontrado").arg(idhistp));
    QList<Line> lines;
    if (auto refused = readLines(ctx.data, lines))
        return Envelope::failure(*refused);
    // Zero amounts refuse the whole request before any write, so no zero-value posting is ever
    // created.
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines.at(n).bank.cents == 0)
            return Envelope::failure(QStringLiteral("Transação %1: valor zero não gera lançamento").arg(n + 1));
    }
    // The inserts run inside one transaction, which is committed only after every line has been
    // handled.
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    int imported = 0;
    for (const Line &l : std::as_const(lines)) {
        const std::optional<bool> exists = alreadyImported(ctx, idcnt, l);
        if (!exists)
            return Envelope::failure(Database::internalError());
        // Lines already present are skipped and counted in ignorados, so sending the same
        // statement again imports nothing new.
        if (*exists)
            continue;
        // The amount is stored as absolute cents with its direction in tiplnc. tipfav is always
        // 'C' with an empty nomefav, and status starts as A. When no history was given, idhistp is
        // bound as a typed null qint64.
        QSqlQuery *q = ctx.services.db.cached(
            QStringLiteral("INSERT INTO lancamento (empresa_cod, tiplnc, tipfav, nomefav, idhistp, idcnt, dtalnc, "
                           "vlr, histcmp, status, fitid) VALUES (?, ?, 'C', '', ?, ?, ?, ?, ?, 'A', ?)"),
            {ctx.empresaCod(), l.bank.cents > 0 ? QStringLiteral("C") : QStringLiteral("D"),
             idhistp > 0 ? QVariant(idhistp) : QVariant(QMetaType::fromType<qint64>()), idcnt, l.dtposted,
             std::abs(l.bank.cents), l.memo, l.bank.fitid});
        if (!q)
            return Envelope::failure(Database::internalError());
        q->finish();
        ++imported;
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(
        QJsonObject{{QStringLiteral("importados"), imported}, {QStringLiteral("ignorados"), lines.size() - imported}},
        QStringLiteral("%1 lançamento(s) importado(s)").arg(imported));
}

// conciliar: the pending postings among `ids` become reconciled; with
// `idcnt`, every one must be on that account.
Reply conciliar(CommandContext &ctx)
{
    if (auto refused = requireFunction(ctx, kFunction))
        return Envelope::failure(*refused);
    // Unreadable or missing ids refuse the whole request.
    const auto ids = parseIds(ctx.data.value(QStringLiteral("ids")));
    if (!ids)
        return Envelope::failure(badIdsText());
    qint64 idcnt = 0;
    // idcnt is optional here. When it is absent it stays 0 and the account check below is skipped.
    if (ctx.data.contains(QStringLiteral("idcnt"))) {
        if (auto refused = readAccount(ctx, idcnt))
            return Envelope::failure(*refused);
    }
    QList<qint64> pending;
    // Every id is checked before any write. An unknown id, or one on another account, refuses the
    // whole request. Ids not in status A are accepted but left out of `pending`, so they do not
    // count in afetados.
    for (const qint64 id : *ids) {
        QSqlQuery *q = ctx.services.db.cached(
            QStringLiteral("SELECT status, idcnt FROM lancamento WHERE id = ? AND empresa_cod = ?"),
            {id, ctx.empresaCod()});
        if (!q)
            return Envelope::failure(Database::internalError());
        if (!q->next())
            return Envelope::failure(QStringLiteral("Lançamento %1 não encontrado").arg(id));
        const QString status = q->value(0).toString();
        const qint64 account = q->value(1).toLongLong();
        q->finish();
        if (idcnt > 0 && account != idcnt)
            return Envelope::failure(QStringLiteral("Lançamento %1 é de outra conta").arg(id));
        if (status == u"A")
            pending.append(id);
    }
    Transaction tx(ctx.services.db.handle());
    if (!tx.started())
        return Envelope::failure(Database::internalError());
    // The UPDATE repeats status = 'A', so only postings that are still pending at write time
    // change.
    for (const qint64 id : std::as_const(pending)) {
        QSqlQuery *q = ctx.services.db.cached(
            QStringLiteral("UPDATE lancamento SET status = 'F' WHERE id = ? AND empresa_cod = ? AND status = 'A'"),
            {id, ctx.empresaCod()});
        if (!q)
            return Envelope::failure(Database::internalError());
        q->finish();
    }
    if (!tx.commit())
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("afetados"), pending.size()}},
                             QStringLiteral("%1 lançamento(s) conciliado(s)").arg(pending.size()));
}

// All three commands need company access; the function check happens inside each handler through
// requireFunction.
const CommandTable kTable{
    {"conciliacao.comparar", Access::Company, &comparar},
    {"conciliacao.importar", Access::Company, &importar},
    {"conciliacao.conciliar", Access::Company, &conciliar},
};

} // namespace

} // namespace orvala::server
