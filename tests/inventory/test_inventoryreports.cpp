// The inventory reports: the stock position's ABC classes as a pure
// function, the period's dates, what each report sends and shows, the
// product pages and balance chunks of the stock position, and the failures
// that must never show as a result (a refusal, a missing list).

#include "tests/support/listfixture.h"
#include "tests/support/spin.h"
#include "ui/inventory/inventoryreportsview.h"
#include "ui/inventory/stockposition.h"
#include "ui/shell/widgets/periodchoice.h"
#include "ui/shell/widgets/periodpicker.h"
#include "ui/shell/widgets/reportprinter.h"

#include <QDate>
#include <QJsonArray>
#include <QPushButton>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

// Builds one produto.listar item. An empty name becomes "Produto <cod>", the barcode is empty and
// the cost goes in vlrcusto.
QJsonObject product(int cod, double cost, const QString &name = {})
{
    return QJsonObject{{"cod", cod},
                       {"nome", name.isEmpty() ? QStringLiteral("Produto %1").arg(cod) : name},
                       {"codbrras", ""},
                       {"vlrcusto", cost}};
}

// Builds one balance row keyed by codprd, in the shape estoque.saldolista answers.
QJsonObject balance(int cod, double saldo)
{
    return QJsonObject{{"codprd", cod}, {"saldo_total", saldo}};
}

// Reads one field of every row as text through QVariant, so numbers compare as strings such as
// "70" or "-300".
QStringList fieldOf(const QJsonArray &rows, const char *field)
{
    QStringList out;
    for (const QJsonValue &v : rows)
        out << v.toObject().value(QLatin1StringView(field)).toVariant().toString();
    return out;
}

} // namespace

// Values are cost times balance: 10*70=700, 20*10=200 and 1*100=100, for a total of 1000. Rows
// come out in descending value, each with its running share.
TEST(StockPositionReport, ClassesByInclusiveCumulativeShareOfTheAbsoluteValue)
{
    // 700, 200 and 100: shares 70, 90, 100.
    StockPosition p = stockPosition({product(1, 10), product(2, 20), product(3, 1)},
                                    {balance(1, 70), balance(2, 10), balance(3, 100)});
    EXPECT_EQ(fieldOf(p.rows, "codprd"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(fieldOf(p.rows, "pctAcum"), (QStringList{"70", "90", "100"}));
    EXPECT_EQ(fieldOf(p.rows, "classe"), (QStringList{"A", "B", "C"}));
    EXPECT_DOUBLE_EQ(p.total, 1000);
    EXPECT_EQ(p.classA + p.classB + p.classC, 3);

    // A lone product is all of the value: class C.
    p = stockPosition({product(9, 10)}, {balance(9, 100)});
    EXPECT_EQ(fieldOf(p.rows, "classe"), QStringList{"C"});

    // A negative balance counts by its absolute value and shows its own
    // sign; a zero balance, or none at all, is left out; the cost falls back
    // to `vlrcustounit`, then 0.
    QJsonObject unitCost{{"cod", 4}, {"nome", "Unitário"}, {"vlrcustounit", 2.0}};
    QJsonObject noCost{{"cod", 6}, {"nome", "Sem custo"}};
    // Traced: 1 is 600, 3 is 100, and 4 has no vlrcusto, so it uses 2*25=50. Product 6 has no cost
    // and is worth 0. Product 2 is -300 and product 5, with a zero balance, is dropped. The total
    // adds absolute values, 600+300+100+50+0=1050, but the negative row sorts last.
    p = stockPosition({product(1, 100), product(2, 100), product(3, 100), unitCost, product(5, 100), noCost},
                      {balance(1, 6), balance(2, -3), balance(3, 1), balance(4, 25), balance(5, 0), balance(6, 4)});
    EXPECT_EQ(fieldOf(p.rows, "codprd"), (QStringList{"1", "3", "4", "6", "2"}));
    EXPECT_EQ(fieldOf(p.rows, "vlrtotal"), (QStringList{"600", "100", "50", "0", "-300"}));
    EXPECT_DOUBLE_EQ(p.total, 1050);
    EXPECT_EQ(p.rows.last().toObject().value("classe").toString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(p.rows.last().toObject().value("pctAcum").toDouble(), 100);

    // Nothing in stock: no rows, shares of 0.
    p = stockPosition({product(1, 0)}, {balance(1, 5)});
    EXPECT_DOUBLE_EQ(p.rows.at(0).toObject().value("pctAcum").toDouble(), 0);
}

TEST(InventoryReportPeriods, DatesFromTheLocalDate)
{
    // The dashboard choices, by index: current month, previous month, current year, previous year
    // and a custom range. Dates are ISO strings.
    const QList<PeriodChoice> choices = PeriodChoice::dashboard();
    ASSERT_EQ(choices.size(), 5);
    const struct
    {
        QDate today;
        int choice;
        const char *start;
        const char *end;
    } cases[] = {
        {QDate(2025, 1, 15), 0, "2025-01-01", "2025-01-31"}, {QDate(2025, 1, 15), 1, "2024-12-01", "2024-12-31"},
        {QDate(2024, 2, 10), 0, "2024-02-01", "2024-02-29"}, {QDate(2025, 2, 10), 0, "2025-02-01", "2025-02-28"},
        {QDate(2024, 3, 31), 1, "2024-02-01", "2024-02-29"}, {QDate(2025, 1, 1), 2, "2025-01-01", "2025-12-31"},
        {QDate(2025, 1, 1), 3, "2024-01-01", "2024-12-31"},
    };
    for (const auto &c : cases) {
        const auto [start, end] = choices.at(c.choice).range(c.today);
        EXPECT_EQ(start, QLatin1StringView(c.start)) << c.choice << " " << qPrintable(c.today.toString(Qt::ISODate));
        EXPECT_EQ(end, QLatin1StringView(c.end)) << c.choice;
    }
    // The custom choice gives two empty strings whatever today is.
    EXPECT_EQ(choices.at(4).range(QDate(2025, 1, 1)), std::pair(QString(), QString()));
}

namespace {

// Fixture: the view sits in a shown window so that shown() reflects real visibility. Calls go
// through the harness h, which answers or refuses each call the view sent.
class InventoryReportsTest : public ListFixture
{
protected:
    // Models are watched after construction so that every model the view creates is checked.
    void SetUp() override
    {
        window.resize(1280, 900);
        view = new InventoryReportsView(h.catalogue, &window);
        view->resize(1250, 860);
        window.show();
        watchModels(view);
    }
    void choose(const char *card) { find<QPushButton>(view, card)->click(); }
    void generate() { find<QPushButton>(view, "reportGenerate")->click(); }
    // Answers produto.listar page `page` with `count` products from `first`.
    void answerProducts(int first, int count, int total)
    {
        QJsonArray items;
        for (int i = 0; i < count; ++i)
            items.append(product(first + i, 1));
        h.okLast(QStringLiteral("produto.listar"), {{"items", items}, {"total", total}});
    }
    // Answers with one balance per key the last chunk asked for, so each answer matches its own
    // request whatever the chunk size.
    void answerBalancesOfLastChunk(double saldo)
    {
        QJsonArray saldos;
        for (const QJsonValue &key : h.lastParams(QStringLiteral("estoque.saldolista")).value("produtos").toArray())
            saldos.append(balance(key.toInt(), saldo));
        h.okLast(QStringLiteral("estoque.saldolista"), {{"saldos", saldos}});
    }

    ViewHarness h;
    QWidget window;
    InventoryReportsView *view = nullptr;
};

} // namespace

TEST_F(InventoryReportsTest, MovementsOfThePeriodWithTotalsAndASayWhenTheListIsCut)
{
    // With no card chosen, the actions are hidden and generate sends nothing.
    EXPECT_FALSE(shown(view, "reportActions"));
    generate();
    EXPECT_EQ(h.sends().size(), 0);

    choose("reportMovements");
    EXPECT_TRUE(shown(view, "reportPeriodPanel"));
    // A custom range without dates sends empty strings with limit 500. While the call is pending,
    // the button is disabled and reads "Gerando...".
    view->period()->setCurrentIndex(4); // "Personalizado" with no dates
    generate();
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.mvlistar")),
              (QJsonObject{{"dtainicio", ""}, {"dtafim", ""}, {"limite", 500}}));
    EXPECT_TRUE(view->isGenerating());
    EXPECT_EQ(find<QPushButton>(view, "reportGenerate")->text(), QStringLiteral("Gerando..."));
    EXPECT_FALSE(find<QPushButton>(view, "reportGenerate")->isEnabled());
    h.okLast(QStringLiteral("estoque.mvlistar"), {{"items", QJsonArray()}, {"total", 0}});
    // Empty dates show as dashes in the period text.
    EXPECT_EQ(label(view, "reportPeriodText"), QStringLiteral("Período: Personalizado (— → —)"));
    EXPECT_EQ(view->model()->rowsHeld(), 0);

    view->period()->setCurrentIndex(0);
    generate();
    const auto [start, end] = view->period()->range();
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.mvlistar")),
              (QJsonObject{{"dtainicio", start}, {"dtafim", end}, {"limite", 500}}));
    const QJsonArray rows{QJsonObject{{"cod", 1},
                                      {"dtacad", "2025-03-05T10:00:00"},
                                      {"prodnome", "<b>Arroz</b>"},
                                      {"entsdanome", "Compra"},
                                      {"qtdent", 2.5},
                                      {"qtdesda", 0},
                                      {"locnome", "Loja"},
                                      {"histcmp", ""}},
                          QJsonObject{{"cod", 2},
                                      {"dtacad", "2025-03-06"},
                                      {"prodnome", "Feijão"},
                                      {"entsdanome", "Venda"},
                                      {"qtdent", 0},
                                      {"qtdesda", 1.125},
                                      {"locnome", "Loja"},
                                      {"histcmp", "Pedido 7"}}};
    // Two items against a server total of 730 make the note "Exibindo 2 de 730". The entry and
    // exit sums keep their decimals, 2,5 and 1,125.
    h.okLast(QStringLiteral("estoque.mvlistar"), {{"items", rows}, {"total", 730}});
    ASSERT_TRUE(view->resultShown());
    EXPECT_EQ(label(view, "reportTitle"), QStringLiteral("Movimentações"));
    EXPECT_EQ(label(view, "reportPeriodText"), QStringLiteral("Período: Mês Atual"));
    EXPECT_EQ(view->boxes(), (QList<std::pair<QString, QString>>{
                                 {"Total de Movimentos", "2"}, {"Total Entradas", "2,5"}, {"Total Saídas", "1,125"}}));
    EXPECT_EQ(view->noteText(), QStringLiteral("Exibindo 2 de 730"));
    JsonTableModel *m = view->model();
    // An ISO date with a time shows as dd/MM/yyyy, and markup in names stays literal text. A zero
    // quantity and an empty history both show a dash.
    EXPECT_EQ(m->displayText(0, 0), QStringLiteral("05/03/2025"));
    EXPECT_EQ(m->displayText(0, 1), QStringLiteral("<b>Arroz</b>"));
    EXPECT_EQ(m->displayText(0, 4), QStringLiteral("—"));
    EXPECT_EQ(m->displayText(0, 6), QStringLiteral("—"));
    EXPECT_EQ(m->displayText(1, 4), QStringLiteral("1,125"));
    EXPECT_TRUE(shown(view, "reportPrint"));

    // Choosing a card hides the result; "Limpar" clears the choice.
    choose("reportCritical");
    EXPECT_FALSE(view->resultShown());
    EXPECT_FALSE(shown(view, "reportPeriodPanel"));
    find<QPushButton>(view, "reportClear")->click();
    EXPECT_EQ(view->selected(), InventoryReportsView::Kind::None);
    EXPECT_FALSE(shown(view, "reportActions"));
}

TEST_F(InventoryReportsTest, StockPositionReadsEveryPageAndTheBalancesInChunks)
{
    choose("reportPosition");
    EXPECT_FALSE(shown(view, "reportPeriodPanel"));
    generate();
    // Only active products are read, 500 per page. A claimed total of 1200 takes pages 1, 2 and 3
    // (500+500+200), each asked for only after the previous one is answered.
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")),
              (QJsonObject{{"pagina", 1}, {"limite", 500}, {"somente_ativos", true}}));
    answerProducts(1, 500, 1200);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")).value("pagina").toInt(), 2);
    answerProducts(501, 500, 1200);
    answerProducts(1001, 200, 1200);
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 3);
    // Balances are asked for only after the last page, in chunks of up to 1000 keys in product
    // order. The second chunk, 1001 to 1200, goes out only once the first is answered, and
    // generation stays on until then.
    ASSERT_EQ(h.count(QStringLiteral("estoque.saldolista")), 1);
    QJsonArray keys = h.lastParams(QStringLiteral("estoque.saldolista")).value("produtos").toArray();
    EXPECT_EQ(keys.size(), 1000);
    EXPECT_EQ(keys.first().toInt(), 1);
    answerBalancesOfLastChunk(2);
    keys = h.lastParams(QStringLiteral("estoque.saldolista")).value("produtos").toArray();
    ASSERT_EQ(keys.size(), 200);
    EXPECT_EQ(keys.first().toInt(), 1001);
    EXPECT_TRUE(view->isGenerating());
    answerBalancesOfLastChunk(3);

    // Traced: 1000 products at 1*2 plus 200 at 1*3 make 2000+600=2600. The position has no period
    // text, and the rows sort by value, so balance-3 rows lead.
    ASSERT_TRUE(view->resultShown());
    EXPECT_FALSE(shown(view, "reportPeriodText"));
    EXPECT_EQ(view->model()->rowsHeld(), 1200);
    EXPECT_EQ(view->boxes().at(0), (std::pair<QString, QString>{"Produtos com Saldo", "1.200"}));
    EXPECT_EQ(view->footerText(), QStringLiteral("Total em estoque: R$ 2.600,00"));
    EXPECT_TRUE(view->noteText().isEmpty());
    // The last 200 products are worth 3 each: they rank first.
    EXPECT_EQ(view->model()->rowAt(0).value("saldo").toDouble(), 3);

    // The printed report carries the same 1200 rows. Its footer puts the label in the first column
    // and the sum under "Valor Total".
    const print::Report printed = view->printedReport();
    const print::ReportTable *table = nullptr;
    for (const auto &block : printed.blocks()) {
        if (block.kind == print::Report::Kind::Table)
            table = &block.table;
    }
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows.size(), 1200);
    EXPECT_EQ(table->footer.value(0), QStringLiteral("Total em estoque"));
    EXPECT_EQ(table->footer.value(table->header.indexOf(QStringLiteral("Valor Total"))), QStringLiteral("R$ 2.600,00"));
}

TEST_F(InventoryReportsTest, StockPositionBeyondTheCapSaysHowManyItShows)
{
    choose("reportPosition");
    generate();
    // Pages stop at kPositionCap/kProductPage even though the server claims 6200. The note then
    // shows the cap against the claimed total, "Exibindo 5.000 de 6.200".
    const int pages = InventoryReportsView::kPositionCap / InventoryReportsView::kProductPage;
    for (int page = 0; page < pages; ++page)
        answerProducts(1 + page * 500, 500, 6200);
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), pages);
    for (int chunk = 0; chunk < InventoryReportsView::kPositionCap / InventoryReportsView::kBalanceChunk; ++chunk)
        answerBalancesOfLastChunk(1);
    ASSERT_TRUE(view->resultShown());
    EXPECT_EQ(view->noteText(), QStringLiteral("Exibindo 5.000 de 6.200"));
}

TEST_F(InventoryReportsTest, AFailedOrIncompleteAnswerIsAnErrorNeverAResult)
{
    choose("reportPosition");
    // A product page without `items`.
    generate();
    // A page without items ends generation with the error "Erro" and no result.
    h.okLast(QStringLiteral("produto.listar"), {{"total", 3}});
    EXPECT_FALSE(view->resultShown());
    EXPECT_EQ(view->errorText(), QStringLiteral("Erro"));
    EXPECT_FALSE(view->isGenerating());

    // Balances without `saldos`.
    generate();
    // Starting a new generation clears the previous error.
    EXPECT_TRUE(view->errorText().isEmpty());
    answerProducts(1, 3, 3);
    h.okLast(QStringLiteral("estoque.saldolista"), {{"itens", QJsonArray()}});
    EXPECT_FALSE(view->resultShown());
    EXPECT_EQ(view->errorText(), QStringLiteral("Erro"));

    // Refused balances: the server's message.
    generate();
    answerProducts(1, 3, 3);
    // A refusal's own message becomes the error text.
    h.refuse(h.indexOf(QStringLiteral("estoque.saldolista")), QStringLiteral("Informe no máximo 1000 produtos"));
    EXPECT_FALSE(view->resultShown());
    EXPECT_EQ(view->errorText(), QStringLiteral("Informe no máximo 1000 produtos"));

    // A refusal without a message, then a failed call, for the critical items.
    choose("reportCritical");
    generate();
    // The critical report asks for every type, limit 500, with no period.
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.dashboard_criticos")),
              (QJsonObject{{"tipo", "todos"}, {"limit", 500}}));
    // A refusal with no message shows "Erro ao gerar relatório". A transport failure shows
    // kFailure.
    h.refuse(h.indexOf(QStringLiteral("estoque.dashboard_criticos")), QString());
    EXPECT_EQ(view->errorText(), QStringLiteral("Erro ao gerar relatório"));
    EXPECT_FALSE(view->resultShown());
    generate();
    h.fail(h.indexOf(QStringLiteral("estoque.dashboard_criticos")));
    EXPECT_EQ(view->errorText(), kFailure);
    EXPECT_FALSE(view->resultShown());

    // Then a good answer clears the error.
    generate();
    const QJsonArray criticos{
        QJsonObject{
            {"codprd", 1}, {"nome", "A"}, {"categoria", ""}, {"saldo_atual", 0}, {"estmin", 5}, {"status", "zerado"}},
        QJsonObject{{"codprd", 2},
                    {"nome", "B"},
                    {"categoria", "Grãos"},
                    {"saldo_atual", -2},
                    {"estmin", 1},
                    {"status", "negativo"}},
        QJsonObject{{"codprd", 3},
                    {"nome", "C"},
                    {"categoria", "Grãos"},
                    {"saldo_atual", 1},
                    {"estmin", 4},
                    {"status", "critico"}},
        QJsonObject{{"codprd", 4},
                    {"nome", "D"},
                    {"categoria", "Grãos"},
                    {"saldo_atual", 0},
                    {"estmin", 4},
                    {"status", "zerado"}}};
    // The boxes count by status: two zerado, one negativo, one critico. An empty category shows a
    // dash, and the status column shows criticalLabel's text.
    h.okLast(QStringLiteral("estoque.dashboard_criticos"), {{"criticos", criticos}, {"total", 4}});
    ASSERT_TRUE(view->resultShown());
    EXPECT_TRUE(view->errorText().isEmpty());
    EXPECT_EQ(view->boxes(),
              (QList<std::pair<QString, QString>>{{"Zerados", "2"}, {"Negativos", "1"}, {"Abaixo mín.", "1"}}));
    EXPECT_EQ(view->model()->displayText(0, 1), QStringLiteral("—"));
    EXPECT_EQ(view->model()->displayText(2, 4), QStringLiteral("Abaixo mín."));
    EXPECT_FALSE(shown(view, "reportPeriodText"));
}

TEST_F(InventoryReportsTest, FinishedDocumentsOfThePeriod)
{
    choose("reportDocuments");
    // Index 2 is the current year. Only finished documents ("F") are asked for, with dtaini rather
    // than dtainicio.
    view->period()->setCurrentIndex(2);
    generate();
    const auto [start, end] = view->period()->range();
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.doclistar")),
              (QJsonObject{{"staabrfch", "F"}, {"dtaini", start}, {"dtafim", end}, {"limite", 500}}));
    const QJsonArray items{QJsonObject{{"cod", 8},
                                       {"dtacad", "2025-02-01 09:00"},
                                       {"staentsda", "E"},
                                       {"numdoc", ""},
                                       {"locnome", "Loja"},
                                       {"cmphist", ""},
                                       {"nomehistp", "Inventário"}},
                           QJsonObject{{"cod", 9},
                                       {"dtacad", ""},
                                       {"staentsda", "S"},
                                       {"numdoc", "NF-3"},
                                       {"locnome", ""},
                                       {"cmphist", "Perda"},
                                       {"nomehistp", "Inventário"}}};
    h.okLast(QStringLiteral("estoque.doclistar"), {{"items", items}, {"total", 2}});
    ASSERT_TRUE(view->resultShown());
    EXPECT_EQ(label(view, "reportPeriodText"), QStringLiteral("Período: Este Ano"));
    EXPECT_EQ(view->boxes(),
              (QList<std::pair<QString, QString>>{{"Total Documentos", "2"}, {"Entradas", "1"}, {"Saídas", "1"}}));
    JsonTableModel *m = view->model();
    const QStringList first{m->displayText(0, 0), m->displayText(0, 1), m->displayText(0, 2),
                            m->displayText(0, 3), m->displayText(0, 4), m->displayText(0, 5)};
    // A date with a space-separated time shows the day only. E maps to "↓ Entrada" and an empty
    // numdoc falls back to "#" plus cod. An empty cmphist falls back to nomehistp.
    EXPECT_EQ(first, (QStringList{"01/02/2025", "↓ Entrada", "#8", "Loja", "Inventário", "Finalizado"}));
    const QStringList second{m->displayText(1, 0), m->displayText(1, 1), m->displayText(1, 2), m->displayText(1, 3),
                             m->displayText(1, 4)};
    // An empty date and an empty location show dashes, S maps to "↑ Saída", and a non-empty
    // cmphist is preferred.
    EXPECT_EQ(second, (QStringList{"—", "↑ Saída", "NF-3", "—", "Perda"}));
}
