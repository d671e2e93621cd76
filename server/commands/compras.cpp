// compras: the company's purchases page by page and one with its items,
// and the purchasing figures of the Purchasing dashboard and the launcher,
// computed from the purchases (status A open, F received, C cancelled; the
// period is the issue date).

#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"

#include <QDate>
#include <QJsonArray>

#include <cmath>

namespace orvala::server {

namespace {

// listar: `limit` (1–500, 20), `offset`, `status` (A, F or C), `dataini`
// and `datafim` (yyyy-mm-dd, on the issue date, both ends included),
// `busca` on the invoice number, the supplier's names and CNPJ (also typed
// with its punctuation) and the NF-e key. Newest first.
Reply listar(CommandContext &ctx)
{
    // Every parameter is read before the single p.ok() check, which returns the error Params
    // recorded.
    Params p(ctx.data);
    const qint64 limit = p.integer(QStringLiteral("limit"), 20, 1, 500);
    const qint64 offset = p.integer(QStringLiteral("offset"), 0, 0, std::numeric_limits<int>::max());
    // status is trimmed and upper-cased, so "a" is taken as "A"; any value other than A, F or C is
    // refused below.
    const QString status = p.text(QStringLiteral("status"), QString()).trimmed().toUpper();
    const QString from = p.text(QStringLiteral("dataini"), QString()).trimmed();
    const QString until = p.text(QStringLiteral("datafim"), QString()).trimmed();
    const QString busca = p.text(QStringLiteral("busca"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    if (!status.isEmpty() && status != u"A" && status != u"F" && status != u"C")
        return Envelope::failure(QStringLiteral("Parâmetro 'status' deve ser A, F ou C"));
    // isoDate only validates the dates. The trimmed strings themselves are bound below and
    // compared as text with the start of dtaemissao.
    if (!from.isEmpty() && !isoDate(from).isValid())
        return Envelope::failure(QStringLiteral("Data inicial inválida"));
    if (!until.isEmpty() && !isoDate(until).isValid())
        return Envelope::failure(QStringLiteral("Data final inválida"));

    // The join with fornecedor is needed because busca matches supplier names and CNPJ; the count
    // query uses the same join.
    QString where =
        QStringLiteral("FROM compra c JOIN fornecedor f ON f.cod = c.fornecedor_cod WHERE c.empresa_cod = ?");
    QVariantList filter{ctx.empresaCod()};
    if (!status.isEmpty()) {
        where += QStringLiteral(" AND c.status = ?");
        filter << status;
    }
    if (!from.isEmpty()) {
        where += QStringLiteral(" AND substr(c.dtaemissao, 1, 10) >= ?");
        filter << from;
    }
    if (!until.isEmpty()) {
        where += QStringLiteral(" AND substr(c.dtaemissao, 1, 10) <= ?");
        filter << until;
    }
    if (!busca.isEmpty()) {
        // One pattern is bound four times, once for each text column.
        const QString pattern = containsPattern(busca);
        where += QStringLiteral(" AND (c.ndoc LIKE ? ESCAPE '\\' OR f.nome LIKE ? ESCAPE '\\' "
                                "OR f.nomefnt LIKE ? ESCAPE '\\' OR c.chnfe LIKE ? ESCAPE '\\'");
        filter << pattern << pattern << pattern << pattern;
        // Only the digits are kept, so a CNPJ typed as "12.345/0001" is searched as "123450001".
        QString digits;
        for (const QChar c : busca) {
            if (c.isDigit())
                digits.append(c);
        }
        // A search without any digit adds no cnpj clause. The closing parenthesis comes after this
        // block, so the clause stays inside the OR group.
        if (!digits.isEmpty()) {
            where += QStringLiteral(" OR f.cnpj LIKE ? ESCAPE '\\'");
            filter << containsPattern(digits);
        }
        where += u')';
    }
    Database &db = ctx.services.db;
    // The count shares where and filter with the page, so total_registros counts the matching
    // purchases over all pages.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT COUNT(*) ") + where, filter);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    // limit and offset are the last binds, matching LIMIT ? OFFSET ?. c.id DESC breaks ties
    // between purchases with the same emission value, so paging neither repeats nor skips a row.
    q = db.cached(QStringLiteral("SELECT c.id, c.ndoc, f.nome AS nome_fornecedor, c.status, c.dtaemissao, "
                                 "COALESCE(c.dtaentrada, '') AS dtaentrada, c.qtd_itens, c.totvlrnota ")
                      + where + QStringLiteral(" ORDER BY c.dtaemissao DESC, c.id DESC LIMIT ? OFFSET ?"),
                  filter + QVariantList{limit, offset});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total_registros"), total}}, QStringLiteral("compras"),
                             Database::rowsJson(*q));
}

// buscar: the purchase `id` of the company with its supplier, invoice
// totals and items.
Reply buscar(CommandContext &ctx)
{
    Params p(ctx.data);
    // A bad or missing id is refused with the Params error before the database is queried.
    const qint64 id = p.integer(QStringLiteral("id"), 1, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // Both id and empresa_cod must match, so another company's purchase is answered as not found.
    QSqlQuery *q =
        db.cached(QStringLiteral(
                      "SELECT c.id, c.ndoc, c.serie, c.status, c.dtaemissao, COALESCE(c.dtaentrada, '') AS dtaentrada, "
                      "c.chnfe, c.obs, c.totvlrprod, c.totvlrfrete, c.totvlrdsc, c.totvlripi, c.totvlricms, "
                      "c.totvlrnota, c.qtd_itens, f.cod AS fornecedor_cod, f.nome AS nome_fornecedor, "
                      "f.cnpj AS cnpj_fornecedor, f.fone AS fone_fornecedor "
                      "FROM compra c JOIN fornecedor f ON f.cod = c.fornecedor_cod "
                      "WHERE c.id = ? AND c.empresa_cod = ?"),
                  {id, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    if (!q->next())
        return Envelope::failure(QStringLiteral("Compra não encontrada"));
    // The header row becomes the object that the items are attached to under itens.
    QJsonObject compra = Database::row(*q);
    // Items are bound by purchase id alone, because the header query has already shown that the
    // purchase belongs to the company. seq is returned as id, in sequence order.
    q = db.cached(QStringLiteral("SELECT i.seq AS id, p.nome AS nome_produto, p.unidade AS und, i.qtde, i.vlrunit, "
                                 "i.vlrdsc, i.vlrtot, i.ipiperc, i.icmsperc FROM compra_item i "
                                 "JOIN produto p ON p.cod = i.produto_cod WHERE i.compra_id = ? ORDER BY i.seq"),
                  {id});
    if (!q)
        return Envelope::failure(Database::internalError());
    compra.insert(QStringLiteral("itens"), Database::rows(*q));
    return Envelope::success(QJsonObject{{QStringLiteral("compra"), compra}});
}

// dashboard_kpis: counts and values of the period (the last twelve months
// when none is given); cancelled purchases count only in total_canceladas.
Reply dashboardKpis(CommandContext &ctx)
{
    QString error;
    // fromRequest returns nothing and fills error when it refuses the request's period. Today is
    // passed so that a default period is relative to the current date.
    const std::optional<Period> period = Period::fromRequest(ctx.data, QDate::currentDate(), error);
    if (!period)
        return Envelope::failure(error);
    // The company code comes first and then the period values, matching empresa_cod = ? and
    // dtaemissao >= ? and < ?, so the end is excluded. Both queries below use this list.
    const QVariantList values = QVariantList{ctx.empresaCod()} + period->values();
    Database &db = ctx.services.db;
    // Each comparison yields 1 or 0, so SUM over it counts the rows. A CASE without ELSE gives
    // NULL for other statuses, and SUM and COUNT DISTINCT skip NULL.
    QSqlQuery *q = db.cached(
        QStringLiteral("SELECT SUM(status <> 'C') AS total_compras, "
                       "COUNT(DISTINCT CASE WHEN status <> 'C' THEN fornecedor_cod END) AS qtd_fornecedores, "
                       "ROUND(COALESCE(SUM(CASE WHEN status <> 'C' THEN totvlrnota END), 0), 2) AS valor_total, "
                       "SUM(status = 'A') AS total_abertas, "
                       "ROUND(COALESCE(SUM(CASE WHEN status = 'A' THEN totvlrnota END), 0), 2) AS valor_aberto, "
                       "SUM(status = 'F') AS total_finalizadas, "
                       "ROUND(COALESCE(SUM(CASE WHEN status = 'F' THEN totvlrnota END), 0), 2) AS valor_finalizado, "
                       "SUM(status = 'C') AS total_canceladas "
                       "FROM compra WHERE empresa_cod = ? AND dtaemissao >= ? AND dtaemissao < ?"),
        values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    QJsonObject kpis;
    const QJsonObject row = Database::row(*q);
    // Every column is copied with null turned into 0, so a period without purchases answers with
    // zeros.
    for (auto it = row.begin(); it != row.end(); ++it)
        kpis.insert(it.key(), it.value().isNull() ? QJsonValue(0) : it.value()); // SUM over no rows is NULL
    // ticket_medio is the average value of a purchase that was not cancelled, rounded to cents.
    // 1000.00 over 3 purchases gives 333.333…, which times 100 rounds to 33333 and back to 333.33.
    // Zero purchases give 0 with no division.
    const double count = kpis.value(QStringLiteral("total_compras")).toDouble();
    const double total = kpis.value(QStringLiteral("valor_total")).toDouble();
    kpis.insert(QStringLiteral("ticket_medio"), count > 0 ? std::round(total / count * 100) / 100 : 0.0);

    // Distinct products across the items of the period's purchases that were not cancelled; a
    // product bought in several purchases counts once.
    q = db.cached(
        QStringLiteral("SELECT COUNT(DISTINCT i.produto_cod) FROM compra c JOIN compra_item i ON i.compra_id = c.id "
                       "WHERE c.empresa_cod = ? AND c.dtaemissao >= ? AND c.dtaemissao < ? AND c.status <> 'C'"),
        values);
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // COUNT always returns a row, so this value is 0 when nothing matches.
    kpis.insert(QStringLiteral("qtd_produtos"), q->value(0).toLongLong());
    return Envelope::success(QJsonObject{{QStringLiteral("kpis"), kpis}});
}

// dashboard_mensal: the last twelve months, oldest first, each with ano,
// mes, valor_total and quantidade of the purchases not cancelled (0 for a
// month without any).
Reply dashboardMensal(CommandContext &ctx)
{
    const QDate today = QDate::currentDate();
    // The period is always the twelve months before today; this command reads no period from the
    // request.
    const Period period = Period::lastTwelveMonths(today);
    // substr(dtaemissao, 1, 7) is the yyyy-MM prefix. It is both the grouping key and the key
    // looked up below.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("SELECT substr(dtaemissao, 1, 7), ROUND(SUM(totvlrnota), 2), COUNT(*) FROM compra "
                       "WHERE empresa_cod = ? AND status <> 'C' AND dtaemissao >= ? AND dtaemissao < ? GROUP BY 1"),
        QVariantList{ctx.empresaCod()} + period.values());
    if (!q)
        return Envelope::failure(Database::internalError());
    // Totals are keyed by month text, so a month without purchases is simply absent from this map.
    QHash<QString, std::pair<double, qint64>> byMonth;
    while (q->next())
        byMonth.insert(q->value(0).toString(), {q->value(1).toDouble(), q->value(2).toLongLong()});
    QJsonArray mensal;
    // The loop starts from period.from, parsed as an ISO date, and steps one month at a time, so
    // the answer always has twelve entries whether or not the query returned rows for them.
    const QDate first = QDate::fromString(period.from, Qt::ISODate);
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        // The yyyy-MM key built here matches the substr key; a missing month falls back to {0.0,
        // 0}.
        const auto found = byMonth.value(month.toString(QStringLiteral("yyyy-MM")), {0.0, 0});
        mensal.append(QJsonObject{{QStringLiteral("ano"), month.year()},
                                  {QStringLiteral("mes"), month.month()},
                                  {QStringLiteral("valor_total"), found.first},
                                  {QStringLiteral("quantidade"), found.second}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("mensal"), mensal}});
}

const CommandTable kTable{
    {"compras.listar", Access::Company, &listar, "compras.pedidos"},
    {"compras.buscar", Access::Company, &buscar, "compras.pedidos"},
    {"compras.dashboard_kpis", Access::Company, &dashboardKpis, "compras.dashboard"},
    {"compras.dashboard_mensal", Access::Company, &dashboardMensal, "compras.dashboard"},
};

} // namespace

} // namespace orvala::server
