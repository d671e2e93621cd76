// nfecns: the NF-e the company issued, for the list of issued invoices.
//
// listar: `tipo_filtro` 0 = issued today; 8 = issued between `data1` and
// `data2` (yyyy-mm-dd, an empty one an open bound); 1 = `filtro` over the
// number, the customer's name, CNPJ/CPF (digits or formatted) and the access
// key, between the dates when given. `situacao` narrows to one situation;
// `lixeira` true lists the trash only, otherwise the trash is left out.
// Paged by `limite` (1–500, 50) and `offset`; `total_registros` and
// `vl_total` count every matching note.

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

namespace orvala::server {

namespace {

// Keeps only digit characters, so "12.345-6" becomes "123456". That digit text is matched against
// cli_cnpjcpf and idnfe.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

Reply listar(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 limite = p.integer(QStringLiteral("limite"), 50, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // Params accepts 0 to 99, and the check below narrows this to 0, 1 or 8.
    const qint64 tipo = p.integer(QStringLiteral("tipo_filtro"), 0, 0, 99);
    const QString filtro = p.text(QStringLiteral("filtro"), QString()).trimmed();
    const QString situacao = p.text(QStringLiteral("situacao"), QString()).trimmed();
    const bool lixeira = p.flag(QStringLiteral("lixeira"), false);
    if (!p.ok())
        return Envelope::failure(p.error());
    if (tipo != 0 && tipo != 1 && tipo != 8)
        return Envelope::failure(QStringLiteral("Tipo de filtro inválido: use 0 (hoje), 8 (período) ou 1 (busca)"));

    // This WHERE clause is built once and shared by the count and the page query, so the totals
    // cover every matching note regardless of paging. `values` gains one entry per placeholder, in
    // order.
    QString where = QStringLiteral(" FROM nfe n WHERE n.empresa_cod = ? AND n.lixeira = ?");
    QVariantList values{ctx.empresaCod(), lixeira ? 1 : 0};
    if (tipo == 0) {
        // Matches today as the half-open range [today, tomorrow), so a demi carrying a time of day
        // still matches.
        const QDate today = QDate::currentDate();
        where += QStringLiteral(" AND n.demi >= ? AND n.demi < ?");
        values << today.toString(Qt::ISODate) << today.addDays(1).toString(Qt::ISODate);
    } else {
        // The dates, when given, must be dates.
        for (const char *key : {"data1", "data2"}) {
            const QJsonValue v = ctx.data.value(QLatin1String(key));
            const QString t = v.isString() ? v.toString().trimmed() : QString();
            // A key that is absent, null or empty text is skipped. Anything else, a non-string
            // included, must parse as an ISO date; a non-string yields empty text and fails.
            if (!v.isUndefined() && !v.isNull() && !(v.isString() && t.isEmpty()) && !isoDate(t).isValid())
                return Envelope::failure(
                    QStringLiteral("Data '%1' inválida: use o formato aaaa-mm-dd").arg(QLatin1String(key)));
            if (t.isEmpty())
                continue;
            // key[4] is the digit in "data1"/"data2". data1 is an inclusive lower bound. data2
            // becomes an exclusive bound on the following day, so the whole of that day is
            // included.
            if (key[4] == '1') {
                where += QStringLiteral(" AND n.demi >= ?");
                values << t;
            } else {
                where += QStringLiteral(" AND n.demi < ?");
                values << isoDate(t).addDays(1).toString(Qt::ISODate);
            }
        }
    }
    if (tipo == 1) {
        if (filtro.isEmpty())
            return Envelope::failure(QStringLiteral("Informe o texto da busca"));
        const QString pattern = containsPattern(filtro);
        const QString digits = digitsOf(filtro);
        where += QStringLiteral(" AND (n.cli_nome LIKE ? ESCAPE '\\' OR CAST(n.nnf AS TEXT) = ?");
        values << pattern << filtro;
        // The CNPJ/CPF and access-key alternatives are added only when the filter contains a
        // digit.
        if (!digits.isEmpty()) {
            where += QStringLiteral(" OR n.cli_cnpjcpf LIKE ? ESCAPE '\\' OR n.idnfe LIKE ? ESCAPE '\\'");
            values << containsPattern(digits) << containsPattern(digits);
        }
        where += u')';
    }
    if (!situacao.isEmpty()) {
        where += QStringLiteral(" AND n.situacao = ? COLLATE NOCASE");
        values << situacao;
    }

    Database &db = ctx.services.db;
    // The sum is rounded to two decimals in SQL, and COALESCE gives 0 when no note matches.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*), ROUND(COALESCE(SUM(n.vl_doc), 0), 2)") + where, values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    const double sum = q->value(1).toDouble();
    // Limit and offset are appended after the filter values, matching the trailing placeholders.
    // Notes come newest emission date first, then highest number.
    q = db.cached(QStringLiteral("SELECT n.id, n.nnf, n.serie, n.tpamb, n.situacao, n.cli_nome, n.cli_cnpjcpf, "
                                 "n.cli_uf, n.demi, n.nprot, n.vl_doc, n.idnfe, n.natop, n.cfop, n.dsaient, n.dtaaut, "
                                 "n.cstat, n.msnstat, n.emailsend, n.obs")
                      + where + QStringLiteral(" ORDER BY n.demi DESC, n.nnf DESC LIMIT ? OFFSET ?"),
                  values + QVariantList{limite, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("nfes"), Database::rows(*q)},
                                         {QStringLiteral("total_registros"), total},
                                         {QStringLiteral("vl_total"), sum}});
}

const CommandTable kTable{
    {"nfecns.listar", Access::Company, &listar, "comercial.nfe"},
};

} // namespace

} // namespace orvala::server
