// The Inventory dashboard's figures against sums over the tables, the one
// critical classifier shared by the key figures and the critical list, the
// ABC curve's classes, the refusals of wrongly typed parameters, and the
// demo stock's shape.

#include "tests/server/moduletestbase.h"

#include <QDate>

using namespace orvala;
using namespace orvala::test;

namespace {

using StockDashboard = ModuleTest;

// The company's active products that keep stock.
const QString kProducts = QStringLiteral("FROM produto p WHERE p.empresa_cod = 1 AND p.ativo = 1 AND p.ctrlstq = 1");

// Reads data.<field> of an answer as an array; an absent field gives an empty array.
QJsonArray rowsOf(const QJsonObject &answer, const char *field)
{
    return answer.value(QStringLiteral("data")).toObject().value(QLatin1String(field)).toArray();
}

// Adds one numeric field over all rows; a row lacking the field contributes 0 because an undefined
// JSON value converts to 0.
double sumOf(const QJsonArray &rows, const char *field)
{
    double sum = 0;
    for (const QJsonValue &row : rows)
        sum += row.toObject().value(QLatin1String(field)).toDouble();
    return sum;
}

// Gives the ISO date one year back plus one day, so the window ends today and spans one year. The
// string is compared with `m.data >= ?`, which works because ISO date text sorts like the dates
// themselves.
QString yearAgo()
{
    return QDate::currentDate().addYears(-1).addDays(1).toString(Qt::ISODate);
}

TEST_F(StockDashboard, FiguresAgreeWithTheTables)
{
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("estoque.dashboard_kpis"))).value(QStringLiteral("kpis")).toObject();
    // A limit of 1000 is meant to return whole lists, so their sums can be compared with sums over
    // the full tables.
    const QJsonObject big{{QStringLiteral("limit"), 1000}};
    const QJsonArray categorias = rowsOf(run(QStringLiteral("estoque.dashboard_por_categoria")), "categorias");
    const QJsonArray locais = rowsOf(run(QStringLiteral("estoque.dashboard_por_local")), "locais");
    const QJsonArray top = rowsOf(run(QStringLiteral("estoque.dashboard_top_estoque"), big), "top");
    const QJsonArray parados = rowsOf(run(QStringLiteral("estoque.dashboard_sem_movimento"), big), "parados");
    const QJsonObject reposicao = dataOf(run(QStringLiteral("estoque.dashboard_reposicao"), big));
    const QJsonArray giro = rowsOf(run(QStringLiteral("estoque.dashboard_giro"), big), "giro");

    // Negative stock is counted as zero value through MAX(estoque, 0). Both the KPI total and the
    // sum of the per-category rows are checked against this one figure, so the categories must
    // cover every product with positive value.
    const QString positiveValue = QStringLiteral("SELECT ROUND(SUM(MAX(p.estoque, 0) * p.custo), 2) ") + kProducts;
    // A correlated subquery over the outer alias p: the quantity a product left through exits
    // since the bound date, with transfers excluded.
    const QString exitsInYear = QStringLiteral("SELECT COALESCE(SUM(m.qtde), 0) FROM estoque_movimento m WHERE "
                                               "m.produto_cod = p.cod AND m.empresa_cod = 1 AND m.tipo = 'S' AND "
                                               "m.origem <> 'TRANSFERENCIA' AND m.data >= ?");
    // Each case pairs a server figure with SQL that recomputes it. Zero means stock rounded to
    // four places equals 0, negative means below 0, and critical means positive but under the
    // minimum, so the three classes never overlap. Items to restock include zero and negative
    // ones. Their value is the shortfall times cost. By location, each location's balance is
    // clamped at zero separately, so a negative location does not offset another. A stalled
    // product has positive stock and its last sale exit (or, lacking one, its first entry) is at
    // least 60 days old.
    const struct
    {
        const char *what;
        double figure;
        QString sql;
        QVariantList values;
    } cases[] = {
        {"produtos",
         kpis.value(QStringLiteral("total_produtos")).toDouble(),
         QStringLiteral("SELECT COUNT(*) ") + kProducts,
         {}},
        {"zerados",
         kpis.value(QStringLiteral("produtos_zerados")).toDouble(),
         QStringLiteral("SELECT COUNT(*) ") + kProducts + QStringLiteral(" AND ROUND(p.estoque, 4) = 0"),
         {}},
        {"negativos",
         kpis.value(QStringLiteral("produtos_negativos")).toDouble(),
         QStringLiteral("SELECT COUNT(*) ") + kProducts + QStringLiteral(" AND ROUND(p.estoque, 4) < 0"),
         {}},
        {"criticos",
         kpis.value(QStringLiteral("produtos_criticos")).toDouble(),
         QStringLiteral("SELECT COUNT(*) ") + kProducts
             + QStringLiteral(" AND ROUND(p.estoque, 4) > 0 AND p.estoque < p.estoque_minimo"),
         {}},
        {"valor em estoque", kpis.value(QStringLiteral("valor_custo_total")).toDouble(), positiveValue, {}},
        {"por categoria", sumOf(categorias, "valor_custo"), positiveValue, {}},
        {"por local",
         sumOf(locais, "valor_custo"),
         QStringLiteral("SELECT SUM(MAX(b.saldo, 0) * p.custo) FROM (SELECT produto_cod, SUM(qtdent - qtdesda) AS "
                        "saldo FROM estoque_movimento WHERE empresa_cod = 1 GROUP BY produto_cod, codlcstq) b "
                        "JOIN produto p ON p.cod = b.produto_cod WHERE p.empresa_cod = 1 AND p.ativo = 1 "
                        "AND p.ctrlstq = 1"),
         {}},
        {"maior valor",
         top.at(0).toObject().value(QStringLiteral("valor_custo")).toDouble(),
         QStringLiteral("SELECT ROUND(MAX(p.estoque * p.custo), 2) ") + kProducts,
         {}},
        {"itens a repor",
         reposicao.value(QStringLiteral("total_itens")).toDouble(),
         QStringLiteral("SELECT COUNT(*) ") + kProducts + QStringLiteral(" AND ROUND(p.estoque, 4) < p.estoque_minimo"),
         {}},
        {"valor a repor",
         reposicao.value(QStringLiteral("valor_total_repor")).toDouble(),
         QStringLiteral("SELECT ROUND(SUM((p.estoque_minimo - ROUND(p.estoque, 4)) * p.custo), 2) ") + kProducts
             + QStringLiteral(" AND ROUND(p.estoque, 4) < p.estoque_minimo"),
         {}},
        {"parados",
         double(parados.size()),
         QStringLiteral("SELECT COUNT(*) ") + kProducts
             + QStringLiteral(" AND p.estoque > 0 AND julianday(?) - julianday(substr(COALESCE((SELECT MAX(m.data) "
                              "FROM estoque_movimento m WHERE m.produto_cod = p.cod AND m.empresa_cod = 1 AND "
                              "m.tipo = 'S' AND m.origem <> 'TRANSFERENCIA'), (SELECT MIN(m.data) FROM "
                              "estoque_movimento m WHERE m.produto_cod = p.cod AND m.empresa_cod = 1 AND "
                              "m.tipo = 'E')), 1, 10)) >= 60"),
         {QDate::currentDate().toString(Qt::ISODate)}},
        {"saídas 12m",
         sumOf(giro, "total_saidas_12m"),
         QStringLiteral("SELECT SUM((") + exitsInYear + QStringLiteral(")) ") + kProducts
             + QStringLiteral(" AND p.estoque > 0"),
         {yearAgo()}},
    };
    // The 0.05 tolerance absorbs money rounded to two places, and `c.what` names the case that
    // failed.
    for (const auto &c : cases)
        EXPECT_NEAR(c.figure, scalar(c.sql, c.values), 0.05) << c.what;
    // The turnover list holds exactly the products with positive stock, matching the condition
    // used for the exits sum.
    EXPECT_EQ(giro.size(),
              scalar(QStringLiteral("SELECT COUNT(*) ") + kProducts + QStringLiteral(" AND p.estoque > 0")));

    // Turnover and cover follow from each row's own figures.
    for (const QJsonValue &v : giro) {
        const QJsonObject row = v.toObject();
        // Turnover is the 12-month exits over current stock. For example, stock 10 with exits 73
        // gives 7.3, and the 0.0051 tolerance allows rounding to two places.
        const double saldo = row.value(QStringLiteral("saldo_atual")).toDouble();
        const double exits = row.value(QStringLiteral("total_saidas_12m")).toDouble();
        // A hard assertion, because the checks below divide by saldo.
        ASSERT_GT(saldo, 0);
        EXPECT_NEAR(row.value(QStringLiteral("giro")).toDouble(), exits / saldo, 0.0051);
        // Cover is stock divided by daily exits. In that example 73/365 = 0.2 per day, so 10 / 0.2
        // = 50 days; with no exits it is 0 rather than a division by zero.
        EXPECT_EQ(row.value(QStringLiteral("cobertura_dias")).toInteger(),
                  exits > 0 ? std::llround(saldo / (exits / 365)) : 0);
    }
    // Every stalled row is at least 60 days still, the same threshold the count query above uses
    // with no `dias_sem_movimento` sent.
    for (const QJsonValue &v : parados)
        EXPECT_GE(v.toObject().value(QStringLiteral("dias_parado")).toInt(), 60);
}

TEST_F(StockDashboard, OneClassifierForTheAlertsAndTheCriticalList)
{
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("estoque.dashboard_kpis"))).value(QStringLiteral("kpis")).toObject();
    // Maps each `tipo` filter to the KPI that must count the same products.
    const struct
    {
        const char *tipo;
        const char *kpi;
    } kinds[] = {{"zerado", "produtos_zerados"}, {"negativo", "produtos_negativos"}, {"critico", "produtos_criticos"}};
    // Adds up the three filtered lists, so the unfiltered call below can show its total equals
    // their sum.
    qint64 all = 0;
    for (const auto &k : kinds) {
        const QJsonObject answer = run(QStringLiteral("estoque.dashboard_criticos"),
                                       {{QStringLiteral("tipo"), k.tipo}, {QStringLiteral("limit"), 1000}});
        ASSERT_TRUE(isOk(answer)) << qPrintable(messageOf(answer));
        const QJsonArray rows = rowsOf(answer, "criticos");
        // The list length equals the KPI, so both come from one classification of products.
        EXPECT_EQ(rows.size(), kpis.value(QLatin1String(k.kpi)).toInt()) << k.tipo;
        // With a limit of 1000 nothing is cut, so `total` equals the rows returned.
        EXPECT_EQ(dataOf(answer).value(QStringLiteral("total")).toInt(), rows.size()) << k.tipo;
        for (const QJsonValue &row : rows)
            EXPECT_EQ(row.toObject().value(QStringLiteral("status")).toString(), QLatin1String(k.tipo));
        all += rows.size();
    }
    // Without `tipo` every class is listed. `total` still counts all of them while the rows are
    // cut to 5, which needs at least five critical products.
    const QJsonObject todos = run(QStringLiteral("estoque.dashboard_criticos"), {{QStringLiteral("limit"), 5}});
    EXPECT_EQ(dataOf(todos).value(QStringLiteral("total")).toInteger(), all);
    EXPECT_EQ(rowsOf(todos, "criticos").size(), 5);
}

TEST_F(StockDashboard, AbcCurveRanksTheYearsSalesByInclusiveShare)
{
    const QJsonObject data =
        dataOf(run(QStringLiteral("estoque.dashboard_curva_abc"), {{QStringLiteral("limit"), 1000}}));
    const QJsonArray curva = data.value(QStringLiteral("curva")).toArray();
    const QJsonObject resumo = data.value(QStringLiteral("resumo")).toObject();
    // More than ten ranked products are required so that all three classes can appear.
    ASSERT_GT(curva.size(), 10);
    EXPECT_EQ(resumo.value(QStringLiteral("total")).toInt(), curva.size());
    EXPECT_EQ(resumo.value(QStringLiteral("qtd_a")).toInt() + resumo.value(QStringLiteral("qtd_b")).toInt()
                  + resumo.value(QStringLiteral("qtd_c")).toInt(),
              curva.size());
    EXPECT_GT(resumo.value(QStringLiteral("qtd_a")).toInt(), 0);
    EXPECT_GT(resumo.value(QStringLiteral("qtd_b")).toInt(), 0);
    EXPECT_GT(resumo.value(QStringLiteral("qtd_c")).toInt(), 0);
    // Sales exits of the year at the price of their sales.
    EXPECT_NEAR(resumo.value(QStringLiteral("valor_a")).toDouble() + resumo.value(QStringLiteral("valor_b")).toDouble()
                    + resumo.value(QStringLiteral("valor_c")).toDouble(),
                scalar(QStringLiteral("SELECT SUM(m.qtde * (SELECT SUM(i.vlrtot) / SUM(i.qtde) FROM venda_item i "
                                      "WHERE i.codvnd = m.codvnd AND i.produto_cod = m.produto_cod)) "
                                      "FROM estoque_movimento m JOIN produto p ON p.cod = m.produto_cod "
                                      "WHERE m.empresa_cod = 1 AND m.tipo = 'S' AND m.codvnd IS NOT NULL "
                                      "AND m.data >= ? AND p.empresa_cod = 1 AND p.ativo = 1 AND p.ctrlstq = 1"),
                       {yearAgo()}),
                0.5);
    // Starts above any possible sale value so the first row passes the descending check.
    double previous = 1e300;
    QString classes;
    for (const QJsonValue &v : curva) {
        const QJsonObject row = v.toObject();
        const double value = row.value(QStringLiteral("valor_total_vendido")).toDouble();
        const double share = row.value(QStringLiteral("percentual_acumulado")).toDouble();
        EXPECT_LE(value, previous);
        previous = value;
        const QString curve = row.value(QStringLiteral("curva")).toString();
        // Classes come from the cumulative share with inclusive bounds: 80.0 is A, 80.1 is B, 95.0
        // is B and 95.01 is C.
        EXPECT_EQ(curve, share <= 80 ? u"A" : share <= 95 ? u"B" : u"C") << share;
        // A class is appended only when it differs from the last one. The result "ABC" therefore
        // means each class forms one unbroken run, in that order.
        if (!classes.endsWith(curve))
            classes += curve;
    }
    EXPECT_EQ(classes, QStringLiteral("ABC"));
    // The cumulative share ends at exactly 100, so the share sums over the whole ranking and not
    // over the page.
    EXPECT_DOUBLE_EQ(curva.last().toObject().value(QStringLiteral("percentual_acumulado")).toDouble(), 100.0);
    // A shorter page keeps the summary of the whole ranking.
    const QJsonObject page = dataOf(run(QStringLiteral("estoque.dashboard_curva_abc"), {{QStringLiteral("limit"), 3}}));
    EXPECT_EQ(page.value(QStringLiteral("curva")).toArray().size(), 3);
    // The summary for a page of 3 is identical to the full one, so it is computed over the whole
    // ranking before the limit applies.
    EXPECT_EQ(page.value(QStringLiteral("resumo")).toObject(), resumo);
}

TEST_F(StockDashboard, WrongParametersAreRefusedAndLimitsClamped)
{
    // Each case sends one wrongly typed or out-of-range parameter and expects the exact refusal
    // text.
    const struct
    {
        const char *command;
        QJsonObject data;
        const char *message; // empty: accepted
    } cases[] = {
        {"estoque.dashboard_criticos",
         {{QStringLiteral("tipo"), QStringLiteral("baixo")}},
         "Tipo inválido: use todos, zerado, negativo ou critico"},
        {"estoque.dashboard_criticos", {{QStringLiteral("tipo"), 1}}, "Parâmetro 'tipo' deve ser texto"},
        {"estoque.dashboard_giro",
         {{QStringLiteral("limit"), QStringLiteral("10")}},
         "Parâmetro 'limit' deve ser um número inteiro"},
        {"estoque.dashboard_curva_abc",
         {{QStringLiteral("limit"), 2.5}},
         "Parâmetro 'limit' deve ser um número inteiro"},
        {"estoque.dashboard_sem_movimento",
         {{QStringLiteral("dias_sem_movimento"), QStringLiteral("60")}},
         "Parâmetro 'dias_sem_movimento' deve ser um número inteiro"},
        {"estoque.dashboard_sem_movimento",
         {{QStringLiteral("dias_sem_movimento"), 0}},
         "Parâmetro 'dias_sem_movimento' fora do intervalo permitido (1 a 3650)"},
        {"estoque.dashboard_reposicao",
         {{QStringLiteral("limit"), true}},
         "Parâmetro 'limit' deve ser um número inteiro"},
    };
    // The message is converted from UTF-8 because the expected texts contain accented characters.
    for (const auto &c : cases) {
        const QJsonObject answer = run(QLatin1String(c.command), c.data);
        EXPECT_FALSE(isOk(answer)) << c.command;
        EXPECT_EQ(messageOf(answer), QString::fromUtf8(c.message)) << c.command;
    }
    // 0 and negative limits ask for one row; a huge one for at most 1000.
    EXPECT_EQ(
        rowsOf(run(QStringLiteral("estoque.dashboard_top_estoque"), {{QStringLiteral("limit"), 0}}), "top").size(), 1);
    // A limit of -5, like 0, is raised to one row rather than refused.
    EXPECT_EQ(rowsOf(run(QStringLiteral("estoque.dashboard_giro"), {{QStringLiteral("limit"), -5}}), "giro").size(), 1);
    // 1e9 travels as a whole-valued JSON double and is accepted, unlike 2.5, and is then clamped
    // to at most 1000 rows.
    const QJsonObject huge = run(QStringLiteral("estoque.dashboard_giro"), {{QStringLiteral("limit"), 1e9}});
    ASSERT_TRUE(isOk(huge)) << qPrintable(messageOf(huge));
    EXPECT_LE(rowsOf(huge, "giro").size(), 1000);
}

TEST_F(StockDashboard, DemoStockShowsEverySection)
{
    const QJsonObject kpis =
        dataOf(run(QStringLiteral("estoque.dashboard_kpis"))).value(QStringLiteral("kpis")).toObject();
    // The demo data is expected to give roughly these counts; the tolerances let the seed vary.
    EXPECT_NEAR(kpis.value(QStringLiteral("produtos_zerados")).toInt(), 20, 5);
    EXPECT_NEAR(kpis.value(QStringLiteral("produtos_negativos")).toInt(), 8, 2);
    EXPECT_NEAR(kpis.value(QStringLiteral("produtos_criticos")).toInt(), 30, 5);
    const QJsonArray parados =
        rowsOf(run(QStringLiteral("estoque.dashboard_sem_movimento"), {{QStringLiteral("limit"), 1000}}), "parados");
    EXPECT_NEAR(parados.size(), 40, 10);
    // A row over 180 days is also over 90. So over90 > over180 means some products are stalled
    // between 91 and 180 days, and over180 > 0 means some are stalled longer.
    int over90 = 0, over180 = 0;
    for (const QJsonValue &v : parados) {
        const int days = v.toObject().value(QStringLiteral("dias_parado")).toInt();
        over90 += days > 90;
        over180 += days > 180;
    }
    EXPECT_GT(over90, over180);
    EXPECT_GT(over180, 0);
    // Turnover in all four bands.
    int bands[4] = {0, 0, 0, 0};
    for (const QJsonValue &v :
         rowsOf(run(QStringLiteral("estoque.dashboard_giro"), {{QStringLiteral("limit"), 1000}}), "giro")) {
        const double g = v.toObject().value(QStringLiteral("giro")).toDouble();
        // The bands are no turnover (≤ 0), under 1, from 1 to under 4, and 4 or more. The demo
        // must place at least one product in each.
        ++bands[g <= 0 ? 0 : g < 1 ? 1 : g < 4 ? 2 : 3];
    }
    for (int band : bands)
        EXPECT_GT(band, 0);
    // Each category and location row is named.
    for (const QJsonValue &v : rowsOf(run(QStringLiteral("estoque.dashboard_por_categoria")), "categorias"))
        EXPECT_FALSE(v.toObject().value(QStringLiteral("categoria")).toString().isEmpty());
    // The demo stock spans at least two locations.
    EXPECT_GE(rowsOf(run(QStringLiteral("estoque.dashboard_por_local")), "locais").size(), 2);
}

} // namespace
