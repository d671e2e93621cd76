// estoque.dashboard_*: the sections of the Inventory dashboard beyond its key
// figures and months: the ABC curve of the last twelve months' sales, the
// critical items, the stock value by category, by location and its largest
// products, products without exits, turnover and cover, and what to
// replenish. Every figure is over the company's active products that keep
// stock (stock::kStockProducts) and their balances.

#include "server/commands/stockfigures.h"
#include "server/commandtable.h"
#include "server/database.h"
#include "server/params.h"
#include "server/serversettings.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvala::server {

namespace {

constexpr qint64 kMaxLimit = 1000;

// `limit` as asked (a whole number), clamped to 1–1000; `fallback` when
// absent. A value of another type is refused.
std::optional<qint64> readLimit(const QJsonObject &data, qint64 fallback, QString &error)
{
    Params p(data);
    const qint64 asked = p.integer(QStringLiteral("limit"), fallback, -std::numeric_limits<qint32>::max(),
                                   std::numeric_limits<qint32>::max());
    if (!p.ok()) {
        error = p.error();
        return std::nullopt;
    }
    return std::clamp<qint64>(asked, 1, kMaxLimit);
}

double round2(double v)
{
    return std::round(v * 100) / 100;
}

QString stockProducts()
{
    return QStringLiteral("WITH s AS (%1) ").arg(QLatin1String(stock::kStockProducts));
}

// The first and the day after the last day of the twelve months up to today.
QVariantList lastYear(CommandContext &ctx)
{
    const QDate today = ctx.services.settings.today();
    return {today.addYears(-1).addDays(1).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)};
}

// The class of a product by the share of value up to and including it.
QString abcClass(double cumulativePercent)
{
    if (cumulativePercent <= 80)
        return QStringLiteral("A");
    return cumulativePercent <= 95 ? QStringLiteral("B") : QStringLiteral("C");
}

// dashboard_curva_abc: `limit` (100). Products ranked by the value of their
// sales exits of the last twelve months at the price of the sale (the
// product's price when the sale has no item for it); `curva` the first
// `limit` with the cumulative share including the row and its class;
// `resumo` over every ranked product.
Reply curvaAbc(CommandContext &ctx)
{
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 100, error);
    if (!limit)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts()
            + QStringLiteral(
                ", v AS (SELECT m.produto_cod, SUM(m.qtde * COALESCE((SELECT SUM(i.vlrtot) / NULLIF(SUM(i.qtde), 0) "
                "FROM venda_item i WHERE i.codvnd = m.codvnd AND i.produto_cod = m.produto_cod), p.preco)) AS valor "
                "FROM estoque_movimento m JOIN produto p ON p.cod = m.produto_cod "
                "WHERE m.empresa_cod = ? AND m.tipo = 'S' AND m.codvnd IS NOT NULL AND m.data >= ? AND m.data < ? "
                "GROUP BY m.produto_cod) "
                "SELECT s.cod, s.nome, s.categoria, v.valor, s.saldo FROM s JOIN v ON v.produto_cod = s.cod "
                "WHERE v.valor > 0 ORDER BY v.valor DESC, s.nome COLLATE ptbr, s.cod"),
        QVariantList{ctx.empresaCod(), ctx.empresaCod()} + lastYear(ctx));
    if (!q)
        return Envelope::failure(Database::internalError());
    struct Ranked
    {
        qint64 cod = 0;
        QString nome{};
        QString categoria{};
        double valor = 0;
        double saldo = 0;
    };
    QList<Ranked> ranked;
    double total = 0;
    while (q->next()) {
        ranked.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toDouble(),
                       q->value(4).toDouble()});
        total += ranked.last().valor;
    }
    QJsonArray curva;
    int counts[3] = {0, 0, 0};
    double values[3] = {0, 0, 0};
    double running = 0;
    for (const Ranked &r : ranked) {
        running += r.valor;
        const double share = total > 0 ? running / total * 100 : 100;
        const QString curve = abcClass(share);
        const int k = curve.at(0).unicode() - u'A';
        ++counts[k];
        values[k] += r.valor;
        if (curva.size() < *limit)
            curva.append(QJsonObject{{QStringLiteral("codprod"), r.cod},
                                     {QStringLiteral("nome"), r.nome},
                                     {QStringLiteral("categoria"), r.categoria},
                                     {QStringLiteral("valor_total_vendido"), round2(r.valor)},
                                     {QStringLiteral("percentual_acumulado"), round2(share)},
                                     {QStringLiteral("saldo_atual"), r.saldo},
                                     {QStringLiteral("curva"), curve}});
    }
    const QJsonObject resumo{{QStringLiteral("qtd_a"), counts[0]},
                             {QStringLiteral("qtd_b"), counts[1]},
                             {QStringLiteral("qtd_c"), counts[2]},
                             {QStringLiteral("valor_a"), round2(values[0])},
                             {QStringLiteral("valor_b"), round2(values[1])},
                             {QStringLiteral("valor_c"), round2(values[2])},
                             {QStringLiteral("total"), static_cast<qint64>(ranked.size())}};
    return Envelope::success(QJsonObject{{QStringLiteral("curva"), curva}, {QStringLiteral("resumo"), resumo}});
}

// dashboard_criticos: `tipo` (todos, zerado, negativo or critico; todos),
// `limit` (50). Negative first, then zero, then below the minimum, by name;
// `total` counts every row of the kind.
Reply criticos(CommandContext &ctx)
{
    Params p(ctx.data);
    const QString tipo = p.text(QStringLiteral("tipo"), QStringLiteral("todos"));
    if (!p.ok())
        return Envelope::failure(p.error());
    static const QStringList kinds{QStringLiteral("todos"), QStringLiteral("zerado"), QStringLiteral("negativo"),
                                   QStringLiteral("critico")};
    if (!kinds.contains(tipo))
        return Envelope::failure(QStringLiteral("Tipo inválido: use todos, zerado, negativo ou critico"));
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 50, error);
    if (!limit)
        return Envelope::failure(error);
    const QString rows =
        stockProducts()
        + QStringLiteral(", c AS (SELECT s.cod AS codprd, s.nome, s.categoria, s.saldo AS saldo_atual, "
                         "s.estmin, %1 AS status FROM s) ")
              .arg(QLatin1String(stock::kCriticalStatus));
    const QString where = QStringLiteral(" FROM c WHERE status IS NOT NULL AND (? = 'todos' OR status = ?)");
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(rows + QStringLiteral("SELECT COUNT(*)") + where, {ctx.empresaCod(), tipo, tipo});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const qint64 total = q->value(0).toLongLong();
    q = db.cached(rows + QStringLiteral("SELECT *") + where
                      + QStringLiteral(" ORDER BY CASE status WHEN 'negativo' THEN 0 WHEN 'zerado' THEN 1 ELSE 2 END, "
                                       "nome COLLATE ptbr, codprd LIMIT ?"),
                  {ctx.empresaCod(), tipo, tipo, *limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject{{QStringLiteral("total"), total}}, QStringLiteral("criticos"),
                             Database::rowsJson(*q));
}

// dashboard_por_categoria: the stock above zero at cost by category ("Sem
// categoria" for none), largest first.
Reply porCategoria(CommandContext &ctx)
{
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts()
            + QStringLiteral("SELECT CASE WHEN categoria = '' THEN 'Sem categoria' ELSE categoria END AS categoria, "
                             "ROUND(SUM(MAX(saldo, 0) * custo), 2) AS valor_custo, COUNT(*) AS qtd_produtos "
                             "FROM s GROUP BY 1 HAVING SUM(MAX(saldo, 0) * custo) > 0 "
                             "ORDER BY SUM(MAX(saldo, 0) * custo) DESC, 1 COLLATE ptbr"),
        {ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("categorias"), Database::rowsJson(*q));
}

// dashboard_por_local: each location's stock above zero (per product) at
// cost, largest first.
Reply porLocal(CommandContext &ctx)
{
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts()
            + QStringLiteral(", b AS (SELECT m.produto_cod, m.codlcstq, SUM(m.qtdent - m.qtdesda) AS saldo "
                             "FROM estoque_movimento m WHERE m.empresa_cod = ? GROUP BY m.produto_cod, m.codlcstq) "
                             "SELECT b.codlcstq, COALESCE(NULLIF(l.nome, ''), 'Local ' || b.codlcstq) AS \"local\", "
                             "ROUND(SUM(MAX(b.saldo, 0) * s.custo), 2) AS valor_custo "
                             "FROM b JOIN s ON s.cod = b.produto_cod LEFT JOIN local_estoque l ON l.cod = b.codlcstq "
                             "GROUP BY b.codlcstq HAVING SUM(MAX(b.saldo, 0) * s.custo) > 0 "
                             "ORDER BY SUM(MAX(b.saldo, 0) * s.custo) DESC, b.codlcstq"),
        {ctx.empresaCod(), ctx.empresaCod()});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("locais"), Database::rowsJson(*q));
}

// dashboard_top_estoque: `limit` (20). The products of largest stock value
// at cost.
Reply topEstoque(CommandContext &ctx)
{
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 20, error);
    if (!limit)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts()
            + QStringLiteral("SELECT cod AS codprd, nome, categoria, saldo AS saldo_atual, "
                             "ROUND(saldo * custo, 2) AS valor_custo FROM s WHERE saldo > 0 AND saldo * custo > 0 "
                             "ORDER BY saldo * custo DESC, nome COLLATE ptbr, cod LIMIT ?"),
        {ctx.empresaCod(), *limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("top"), Database::rowsJson(*q));
}

// The last exit (transfers between locations are none) and the first entry
// of each product of the company.
const char kLastExits[] =
    ", e AS (SELECT produto_cod, MAX(CASE WHEN tipo = 'S' AND origem <> 'TRANSFERENCIA' THEN data END) AS "
    "ultima_saida, "
    "MIN(CASE WHEN tipo = 'E' THEN data END) AS primeira_entrada FROM estoque_movimento WHERE empresa_cod = ? "
    "GROUP BY produto_cod) ";

// dashboard_sem_movimento: `dias_sem_movimento` (60, 1–3650), `limit` (50).
// Products holding stock without an exit for that many days, counted from
// the last exit (else the first entry); longest first.
Reply semMovimento(CommandContext &ctx)
{
    Params p(ctx.data);
    const qint64 days = p.integer(QStringLiteral("dias_sem_movimento"), 60, 1, 3650);
    if (!p.ok())
        return Envelope::failure(p.error());
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 50, error);
    if (!limit)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts() + QLatin1String(kLastExits)
            + QStringLiteral(
                "SELECT * FROM (SELECT s.cod AS codprd, s.nome, s.categoria, s.saldo AS saldo_atual, "
                "ROUND(s.saldo * s.custo, 2) AS valor_parado, "
                "CAST(julianday(?) - julianday(substr(COALESCE(e.ultima_saida, e.primeira_entrada), 1, 10)) "
                "AS INTEGER) AS dias_parado, COALESCE(substr(e.ultima_saida, 1, 10), '') AS ultima_saida "
                "FROM s JOIN e ON e.produto_cod = s.cod WHERE s.saldo > 0) WHERE dias_parado >= ? "
                "ORDER BY dias_parado DESC, valor_parado DESC, codprd LIMIT ?"),
        {ctx.empresaCod(), ctx.empresaCod(), ctx.services.settings.today().toString(Qt::ISODate), days, *limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(QJsonObject(), QStringLiteral("parados"), Database::rowsJson(*q));
}

// dashboard_giro: `limit` (50). Products holding stock, by their value at
// cost: exits of the last twelve months, turnover (exits ÷ balance) and
// days of cover (balance ÷ exits a day; 0 without exits).
Reply giro(CommandContext &ctx)
{
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 50, error);
    if (!limit)
        return Envelope::failure(error);
    QSqlQuery *q = ctx.services.db.cached(
        stockProducts()
            + QStringLiteral(", x AS (SELECT produto_cod, SUM(qtde) AS saidas FROM estoque_movimento "
                             "WHERE empresa_cod = ? AND tipo = 'S' AND origem <> 'TRANSFERENCIA' AND data >= ? "
                             "AND data < ? GROUP BY produto_cod) "
                             "SELECT s.cod, s.nome, s.categoria, s.saldo, COALESCE(x.saidas, 0) FROM s "
                             "LEFT JOIN x ON x.produto_cod = s.cod WHERE s.saldo > 0 "
                             "ORDER BY s.saldo * s.custo DESC, s.nome COLLATE ptbr, s.cod LIMIT ?"),
        QVariantList{ctx.empresaCod(), ctx.empresaCod()} + lastYear(ctx) + QVariantList{*limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    QJsonArray rows;
    while (q->next()) {
        const double saldo = q->value(3).toDouble();
        const double exits = q->value(4).toDouble();
        rows.append(QJsonObject{
            {QStringLiteral("codprd"), q->value(0).toLongLong()},
            {QStringLiteral("nome"), q->value(1).toString()},
            {QStringLiteral("categoria"), q->value(2).toString()},
            {QStringLiteral("saldo_atual"), saldo},
            {QStringLiteral("total_saidas_12m"), exits},
            {QStringLiteral("giro"), round2(exits / saldo)},
            {QStringLiteral("cobertura_dias"),
             exits > 0 ? static_cast<qint64>(std::llround(saldo / (exits / 365))) : 0},
        });
    }
    return Envelope::success(QJsonObject{{QStringLiteral("giro"), rows}});
}

// dashboard_reposicao: `limit` (100). Products below their minimum, what
// brings them back to it and its cost, costliest first; `total_itens` and
// `valor_total_repor` over the whole list.
Reply reposicao(CommandContext &ctx)
{
    QString error;
    const std::optional<qint64> limit = readLimit(ctx.data, 100, error);
    if (!limit)
        return Envelope::failure(error);
    const QString rows =
        stockProducts()
        + QStringLiteral(", r AS (SELECT s.cod AS codprd, s.nome, s.categoria, s.saldo AS saldo_atual, "
                         "s.estmin, s.estmin - s.saldo AS qtd_repor, s.custo, "
                         "(s.estmin - s.saldo) * s.custo AS valor FROM s WHERE s.saldo < s.estmin) ");
    Database &db = ctx.services.db;
    QSqlQuery *q = db.cached(rows + QStringLiteral("SELECT COUNT(*), ROUND(COALESCE(SUM(valor), 0), 2) FROM r"),
                             {ctx.empresaCod()});
    if (!q || !q->next())
        return Envelope::failure(Database::internalError());
    const QJsonObject totals{{QStringLiteral("total_itens"), q->value(0).toLongLong()},
                             {QStringLiteral("valor_total_repor"), q->value(1).toDouble()}};
    q = db.cached(rows
                      + QStringLiteral("SELECT codprd, nome, categoria, saldo_atual, estmin, qtd_repor, custo, "
                                       "ROUND(valor, 2) AS valor_total_repor FROM r "
                                       "ORDER BY valor DESC, nome COLLATE ptbr, codprd LIMIT ?"),
                  {ctx.empresaCod(), *limit});
    if (!q)
        return Envelope::failure(Database::internalError());
    return Envelope::success(totals, QStringLiteral("reposicao"), Database::rowsJson(*q));
}

const CommandTable kTable{
    {"estoque.dashboard_curva_abc", Access::Company, &curvaAbc, "estoque.dashboard"},
    {"estoque.dashboard_criticos", Access::Company, &criticos, nullptr}, // also the critical items and reports
    {"estoque.dashboard_por_categoria", Access::Company, &porCategoria, "estoque.dashboard"},
    {"estoque.dashboard_por_local", Access::Company, &porLocal, "estoque.dashboard"},
    {"estoque.dashboard_top_estoque", Access::Company, &topEstoque, "estoque.dashboard"},
    {"estoque.dashboard_sem_movimento", Access::Company, &semMovimento, "estoque.dashboard"},
    {"estoque.dashboard_giro", Access::Company, &giro, "estoque.dashboard"},
    {"estoque.dashboard_reposicao", Access::Company, &reposicao, "estoque.dashboard"},
};

} // namespace

} // namespace orvala::server
