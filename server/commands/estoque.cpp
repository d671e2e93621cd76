// estoque: the stock figures of the Inventory dashboard and the launcher,
// from the company's active products and their movements; a product's
// balance by location and its adjustment.

#include "server/commands/stockfigures.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/period.h"
#include "server/productaccess.h"
#include "server/serversettings.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <array>
#include <cmath>
#include <limits>

namespace orvala::server {

namespace {

// dashboard_kpis: the company's active products that keep stock, their stock
// and its value at cost and at sale price; the alert counts by the critical
// status (zero, negative, above zero but below the minimum).
Reply dashboardKpis(CommandContext &ctx)
{
    // The inner product query and the status expression are spliced in from stock::kStockProducts
    // and stock::kCriticalStatus, so the single bound value, the company code, has to fill the
    // placeholders that spliced text holds. SUM over a comparison counts the rows where it holds,
    // and COALESCE turns the NULL of an empty set into 0. Only balances above zero add to the
    // quantity and value totals, so a negative balance never lowers them.
    QSqlQuery *q = ctx.services.db.cached(
        QStringLiteral("WITH s AS (SELECT *, %1 AS status FROM (%2)) "
                       "SELECT COUNT(*) AS total_produtos, COALESCE(SUM(saldo > 0), 0) AS produtos_com_estoque, "
                       "ROUND(COALESCE(SUM(CASE WHEN saldo > 0 THEN saldo * custo END), 0), 2) AS valor_custo_total, "
                       "ROUND(COALESCE(SUM(CASE WHEN saldo > 0 THEN saldo * preco END), 0), 2) AS valor_venda_total, "
                       "COALESCE(SUM(CASE WHEN saldo > 0 THEN saldo END), 0) AS total_itens_estoque, "
                       "COALESCE(SUM(status = 'zerado'), 0) AS produtos_zerados, "
                       "COALESCE(SUM(status = 'negativo'), 0) AS produtos_negativos, "
                       "COALESCE(SUM(status = 'critico'), 0) AS produtos_criticos FROM s")
            .arg(QLatin1String(stock::kCriticalStatus), QLatin1String(stock::kStockProducts)),
        {ctx.empresaCod()});
    // An aggregate with no GROUP BY returns one row even when the company has no products, so a
    // missing row is handled as a database error.
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    // The figures are read back by their SQL aliases just below, so the aliases are also the keys
    // the client receives.
    QJsonObject kpis = Database::row(*q);
    const double cost = kpis.value(QStringLiteral("valor_custo_total")).toDouble();
    // For the margin below, cost 200 and sale 260 give 60 / 200 * 10000 = 3000, which after
    // rounding and dividing by 100 is 30.0. A zero cost gives 0.0 instead of a division by zero.
    const double sale = kpis.value(QStringLiteral("valor_venda_total")).toDouble();
    // The margin the stock would give if sold at its prices, over its cost.
    kpis.insert(QStringLiteral("margem_potencial_pct"),
                cost > 0 ? std::round((sale - cost) / cost * 10000) / 100 : 0.0);
    return Envelope::success(QJsonObject{{QStringLiteral("kpis"), kpis}});
}

// dashboard_movimentacao: the last twelve months, oldest first: quantities
// and values at cost of the entries and exits (0 for a quiet month).
Reply dashboardMovimentacao(CommandContext &ctx)
{
    // period.values() must supply the two bounds for `data >= ? AND data < ?`, and period.from is
    // used below as the first of the twelve months.
    const Period period = Period::lastTwelveMonths(ctx.services.settings.today());
    // substr(data, 1, 7) turns each ISO date into its yyyy-MM month key. Rows whose origem is
    // TRANSFERENCIA are not counted. A month with no rows produces no group, and the loop below
    // fills it in.
    QSqlQuery *q =
        ctx.services.db.cached(QStringLiteral("SELECT substr(data, 1, 7), "
                                              "SUM(CASE WHEN tipo = 'E' THEN qtde ELSE 0 END), "
                                              "ROUND(SUM(CASE WHEN tipo = 'E' THEN qtde * custo_unit ELSE 0 END), 2), "
                                              "SUM(CASE WHEN tipo = 'S' THEN qtde ELSE 0 END), "
                                              "ROUND(SUM(CASE WHEN tipo = 'S' THEN qtde * custo_unit ELSE 0 END), 2) "
                                              "FROM estoque_movimento WHERE empresa_cod = ? AND data >= ? AND data < ? "
                                              "AND origem <> 'TRANSFERENCIA' GROUP BY 1"),
                               QVariantList{ctx.empresaCod()} + period.values());
    if (!q)
        return Envelope::failure(Database::internalError());
    // The key is yyyy-MM. The array holds entry quantity, entry value, exit quantity and exit
    // value, in the order of SELECT columns 1 to 4.
    QHash<QString, std::array<double, 4>> byMonth;
    while (q->next())
        byMonth.insert(q->value(0).toString(), {q->value(1).toDouble(), q->value(2).toDouble(), q->value(3).toDouble(),
                                                q->value(4).toDouble()});
    QJsonArray rows;
    // Each output row steps one month forward from this date.
    const QDate first = QDate::fromString(period.from, Qt::ISODate);
    // Exactly twelve rows are sent whatever the query returned. For example, a range starting in
    // May yields May through the following April, and any month missing from byMonth comes out
    // with zeros.
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        // This key format must match the substr(data, 1, 7) of the query, or every month would
        // read as zero.
        const std::array<double, 4> v = byMonth.value(month.toString(QStringLiteral("yyyy-MM")), {0, 0, 0, 0});
        rows.append(QJsonObject{{QStringLiteral("ano"), month.year()},
                                {QStringLiteral("mes"), month.month()},
                                {QStringLiteral("total_entradas_qtde"), v[0]},
                                {QStringLiteral("total_entradas_valor"), v[1]},
                                {QStringLiteral("total_saidas_qtde"), v[2]},
                                {QStringLiteral("total_saidas_valor"), v[3]}});
    }
    return Envelope::success(QJsonObject{{QStringLiteral("movimentacao"), rows}});
}

double round4(double v)
{
    return std::round(v * 10000) / 10000;
}

// saldo: `codprd`; with `codlcstq` 0 (default) `saldo_total` and `por_local`
// (each location holding movements of the product), else that location's
// `saldo`. A balance is the entries less the exits of the company.
Reply saldo(CommandContext &ctx)
{
    qint64 product = 0;
    // readProduct hands back an envelope only when it refuses the product, and the handler returns
    // that envelope as is.
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), product))
        return *refused;
    Params p(ctx.data);
    // codlcstq 0, the default, asks for every location. Any other value asks for that one
    // location's balance.
    const qint64 location = p.integer(QStringLiteral("codlcstq"), 0, 0, std::numeric_limits<qint64>::max() / 2);
    if (!p.ok())
        return Envelope::failure(p.error());
    Database &db = ctx.services.db;
    // A named location must belong to the caller's company. An empty optional means the lookup
    // failed, and false means it was not found.
    if (location != 0) {
        const std::optional<bool> found =
            belongsToCompany(ctx, QStringLiteral("local_estoque"), QStringLiteral("cod"), location);
        if (!found)
            return Envelope::failure(Database::internalError());
        if (!*found)
            return Envelope::failure(QStringLiteral("Local %1 não encontrado").arg(location));
        // COALESCE gives 0 for a product that has no movements at this location.
        QSqlQuery *q = db.cached(QStringLiteral("SELECT COALESCE(SUM(qtdent - qtdesda), 0) FROM estoque_movimento "
                                                "WHERE produto_cod = ? AND empresa_cod = ? AND codlcstq = ?"),
                                 {product, ctx.empresaCod(), location});
        if (!q || !q->next())
            return Envelope::failure(Database::internalError());
        return Envelope::success(QJsonObject{{QStringLiteral("codprd"), product},
                                             {QStringLiteral("codlcstq"), location},
                                             {QStringLiteral("saldo"), round4(q->value(0).toDouble())}});
    }
    // Returns one row per location that holds movements of the product. The LEFT JOIN keeps
    // movements whose location is missing from local_estoque, with an empty name. ORDER BY l.cod
    // IS NULL places those rows after the known locations, which come in cod order.
    QSqlQuery *q =
        db.cached(QStringLiteral("SELECT m.codlcstq, COALESCE(l.nome, '') AS locnome, SUM(m.qtdent) AS total_entrada, "
                                 "SUM(m.qtdesda) AS total_saida, SUM(m.qtdent - m.qtdesda) AS saldo "
                                 "FROM estoque_movimento m LEFT JOIN local_estoque l ON l.cod = m.codlcstq "
                                 "WHERE m.produto_cod = ? AND m.empresa_cod = ? GROUP BY m.codlcstq "
                                 "ORDER BY l.cod IS NULL, l.cod"),
                  {product, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    QJsonArray rows;
    double total = 0;
    while (q->next()) {
        QJsonObject row = Database::row(*q);
        // Each figure in the row is rounded to four places for display.
        for (const char *key : {"total_entrada", "total_saida", "saldo"})
            row.insert(QLatin1String(key), round4(row.value(QLatin1String(key)).toDouble()));
        // The total adds the unrounded column 4 and is rounded once at the end. For example, two
        // balances of 0.33333 total 0.6667, where adding the rounded rows would give 0.6666.
        total += q->value(4).toDouble();
        rows.append(row);
    }
    return Envelope::success(QJsonObject{{QStringLiteral("codprd"), product},
                                         {QStringLiteral("saldo_total"), round4(total)},
                                         {QStringLiteral("por_local"), rows}});
}

// ajustarsaldo: `codprd`, `slddesejado` (the balance wanted), `motivo`
// (optional). One movement of type "Ajuste de Inventário" at the main
// location (lowest `cod`) for the difference; a decrease the main location
// cannot cover takes from the others, in order. One transaction.
Reply ajustarsaldo(CommandContext &ctx)
{
    qint64 product = 0;
    if (auto refused = readProduct(ctx, QStringLiteral("codprd"), product))
        return *refused;
    // A value that cannot be read as a number is refused, and so is any magnitude above 1e12.
    const std::optional<double> wanted = readNumber(ctx.data, QStringLiteral("slddesejado"));
    if (!wanted || std::abs(*wanted) > 1e12)
        return Envelope::failure(QStringLiteral("Informe um valor numérico válido"));
    Params p(ctx.data);
    const QString motive = p.text(QStringLiteral("motivo"), QString()).trimmed();
    if (!p.ok())
        return Envelope::failure(p.error());
    // The 200 limit counts QString units after trimming.
    if (motive.size() > 200)
        return Envelope::failure(QStringLiteral("Motivo muito longo (máx. 200 caracteres)"));

    Database &db = ctx.services.db;
    // stqngtv equal to 'S' allows negative stock, and custo becomes the unit cost written on every
    // adjustment movement.
    QSqlQuery *q = db.cached(QStringLiteral("SELECT stqngtv, custo FROM produto WHERE cod = ?"), {product});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const bool negativeAllowed = q->value(0).toString() == u"S";
    const double cost = q->value(1).toDouble();
    // A negative target is refused unless the product allows negative stock.
    if (*wanted < 0 && !negativeAllowed)
        return Envelope::failure(QStringLiteral("Este produto não permite estoque negativo"));

    // Every location of the company with the product's balance in it.
    q = db.cached(
        QStringLiteral("SELECT l.cod, COALESCE((SELECT SUM(m.qtdent - m.qtdesda) FROM estoque_movimento m "
                       "WHERE m.codlcstq = l.cod AND m.produto_cod = ? AND m.empresa_cod = l.empresa_cod), 0) "
                       "FROM local_estoque l WHERE l.empresa_cod = ? ORDER BY l.cod"),
        {product, ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    // Pairs of location cod and current balance in ascending cod, so first() is the main location.
    QList<std::pair<qint64, double>> locations;
    while (q->next())
        locations.append({q->value(0).toLongLong(), q->value(1).toDouble()});
    // The company-wide balance, measured over every movement of the product, is what the
    // difference is taken from.
    q = db.cached(QStringLiteral("SELECT COALESCE(SUM(qtdent - qtdesda), 0) FROM estoque_movimento "
                                 "WHERE produto_cod = ? AND empresa_cod = ?"),
                  {product, ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const double current = q->value(0).toDouble();
    // For example, wanting 7 with a current balance of 10 gives a difference of -3, which means a
    // decrease.
    const double difference = *wanted - current;
    // A difference under 0.0001, the four-place precision, counts as none, and nothing is written.
    // This check comes before the location check, so an already correct balance succeeds even with
    // no locations registered.
    if (std::abs(difference) < 0.0001)
        return Envelope::success(QJsonObject{{QStringLiteral("movimentos"), 0}, {QStringLiteral("saldo"), current}},
                                 QStringLiteral("Saldo já está correto"));
    if (locations.isEmpty())
        return Envelope::failure(QStringLiteral("Nenhum local de estoque cadastrado"));
    // MIN(id) picks one type if the name is registered twice. MIN over no rows still returns a
    // single NULL row, which is why the null check follows.
    q = db.cached(QStringLiteral("SELECT MIN(id) FROM tipo_movimento WHERE empresa_cod = ? AND nome = ?"),
                  {ctx.empresaCod(), QStringLiteral("Ajuste de Inventário")});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    if (q->value(0).isNull())
        return Envelope::failure(QStringLiteral("Tipo de movimento \"Ajuste de Inventário\" não cadastrado"));
    const qint64 type = q->value(0).toLongLong();

    // What each location gives or gets.
    QList<std::pair<qint64, double>> plan;
    if (difference > 0) {
        // An increase goes entirely to the main location as one entry.
        plan.append({locations.first().first, difference});
    } else {
        // `left` is the positive amount still to be removed.
        double left = -difference;
        for (const auto &[cod, balance] : locations) {
            // Each location gives at most its positive balance, and zero or negative balances give
            // nothing. For example, a difference of -10 with balances 1:4, 2:-3, 3:8 takes 4 from
            // location 1, nothing from 2 and 6 from 3, leaving 0.
            const double taken = std::min(left, std::max(0.0, balance));
            if (taken > 0) {
                plan.append({cod, -taken});
                left -= taken;
            }
        }
        // Whatever the positive balances cannot cover, beyond half the last decimal place, comes
        // from the main location. For example, balances 1:2, 2:3 and a difference of -9 plan -2
        // and -3, then another -4 at location 1.
        if (left > 0.00005)
            plan.append({locations.first().first, -left});
    }
    const QString history =
        motive.isEmpty() ? QStringLiteral("Ajuste de saldo") : QStringLiteral("Ajuste de saldo - %1").arg(motive);
    // The movement date is local wall-clock time in ISO form with no zone.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QSqlDatabase handle = db.handle();
    // All planned movements are written in this one transaction, so a failure leaves none of them.
    if (!handle.transaction())
        return Envelope::failure(Database::internalError());
    QSqlQuery insert(handle);
    for (const auto &[location, quantity] : plan) {
        // A positive quantity is written as type E and a negative one as type S. qtde holds the
        // absolute value rounded to four places.
        if (!db.run(insert,
                    QStringLiteral("INSERT INTO estoque_movimento (empresa_cod, produto_cod, data, tipo, qtde, "
                                   "custo_unit, origem, codlcstq, codtpmv, histcmp) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 'AJUSTE', ?, ?, ?)"),
                    {ctx.empresaCod(), product, now, quantity > 0 ? QStringLiteral("E") : QStringLiteral("S"),
                     round4(std::abs(quantity)), cost, location, type, history})) {
            // Rolls back any inserts already made before reporting the error.
            handle.rollback();
            return Envelope::failure(Database::internalError());
        }
    }
    if (!handle.commit()) {
        handle.rollback();
        return Envelope::failure(Database::internalError());
    }
    // movimentos counts the planned rows, so a decrease spread across locations reports more than
    // one. saldo echoes the rounded target and is not read back from the database.
    return Envelope::success(QJsonObject{{QStringLiteral("movimentos"), static_cast<int>(plan.size())},
                                         {QStringLiteral("saldo"), round4(*wanted)}},
                             QStringLiteral("Saldo ajustado com sucesso!"));
}

// Maps each command name to its handler at company access level. The fourth field is shared by the
// two dashboard commands and is nullptr for estoque.saldo.
const CommandTable kTable{
    {"estoque.dashboard_kpis", Access::Company, &dashboardKpis, "estoque.dashboard"},
    {"estoque.dashboard_movimentacao", Access::Company, &dashboardMovimentacao, "estoque.dashboard"},
    {"estoque.saldo", Access::Company, &saldo, nullptr},
    {"estoque.ajustarsaldo", Access::Company, &ajustarsaldo, "estoque.produtos"},
};

} // namespace

} // namespace orvala::server
