// Product prices (the recalculation as a table, the form against a scripted
// session) and the stock locations and movement types view.

#include "tests/support/listfixture.h"
#include "ui/inventory/pricecalc.h"
#include "ui/inventory/productpricespanel.h"
#include "ui/inventory/stockconfigview.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/referencetable.h"

#include <QJsonArray>
#include <QTabWidget>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

TEST(PriceCalc, NetCostIsTheSumAndAMarkupSetsThePrice)
{
    struct Case
    {
        PriceFigures in;
        double net;
        double price;
    };
    // The net cost sums the first five figures, so 10 + 1.5 + 1.8 + 0.7 = 14, and a markup of 30
    // gives 14 × 1.3 = 18.2. In the last row, 1.11111 + 0.00004 = 1.11115 rounds to 1.1112, and
    // 1.1112 × 1.1 = 1.22232 rounds to 1.2223.
    const Case cases[] = {
        {{10, 1.5, 1.8, 0.7, 0, 0, 30, 5, 0}, 14, 18.2},
        {{10, 0, 0, 0, 0, 0, 0, 12.34, 0}, 10, 12.34},              // no markup: the price as typed
        {{0, 0, 0, 0, 0, 0, 50, 7, 0}, 0, 7},                       // no cost: the price as typed
        {{1.11111, 0, 0, 0, 0.00004, 0, 10, 0, 0}, 1.1112, 1.2223}, // four decimals
    };
    for (const Case &c : cases) {
        const PriceFigures out = recalculated(c.in);
        EXPECT_DOUBLE_EQ(out.vlrcustoliquido, c.net);
        EXPECT_DOUBLE_EQ(out.vlrprc, c.price);
    }
}

// A stored price row with cost 10, net 10 and markup 20, varying only its code, table, table name
// and sale value; a null table marks the default price.
QJsonObject price(int cod, QJsonValue table, const char *name, double value)
{
    return QJsonObject{{"cod", cod},         {"codtbprc", table}, {"nometbprc", name},
                       {"vlrcustounit", 10}, {"vlripi", 0},       {"vlricms", 0},
                       {"vlrfrete", 0},      {"vlroutros", 0},    {"vlrcustoliquido", 10},
                       {"marckp", 20},       {"vlrprc", value},   {"descprc", 0}};
}

class PricesTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // The panel is built for product 9 and shown at once, so its first price list request is
        // already out when a test starts; the two tables are handed over directly instead of being
        // asked for.
        panel = std::make_unique<ProductPricesPanel>(h.catalogue, 9);
        panel->resize(800, 700);
        panel->show();
        watchModels(panel.get());
        panel->setTables(
            QJsonArray{QJsonObject{{"cod", 1}, {"nome", "Varejo"}}, QJsonObject{{"cod", 2}, {"nome", "Atacado"}}});
    }
    // Selects the field's whole text before typing so the keys replace the old amount instead of
    // appending to it; typing through key events follows the same edit path a user does, which is
    // what drives the live recalculation.
    void type(const char *field, const QString &text)
    {
        AmountField *f = panel->field(QLatin1String(field));
        f->selectAll();
        QTest::keyClicks(f, text);
    }
    std::unique_ptr<ProductPricesPanel> panel;
};

TEST_F(PricesTest, ANewDefaultPriceIsRecomputedAndSavedWithoutATable)
{
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listarprecos")), (QJsonObject{{"codprd", 9}}));
    // With no prices stored, a new form offers the default, table 0, plus both tables.
    h.okLast(QStringLiteral("produto.listarprecos"), QJsonObject{{"items", QJsonArray()}});
    panel->openNew();
    EXPECT_EQ(panel->offeredTables(), (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(panel->formTitle(), QStringLiteral("Adicionar / editar preço"));
    // Saving with everything empty stops at the sale value check and sends nothing.
    panel->save();
    EXPECT_EQ(panel->errorText(), QStringLiteral("Valor de venda deve ser maior que zero"));
    EXPECT_EQ(h.count(QStringLiteral("produto.salvarpreco")), 0);

    type("vlrcustounit", QStringLiteral("10"));
    type("vlripi", QStringLiteral("1,5"));
    type("vlricms", QStringLiteral("1,8"));
    type("vlrfrete", QStringLiteral("0,7"));
    type("marckp", QStringLiteral("30"));
    // The typed figures recompute the net cost and the sale price as they arrive, matching the
    // first PriceCalc case.
    EXPECT_EQ(panel->field(QStringLiteral("vlrcustoliquido"))->amount(), 14.0);
    EXPECT_EQ(panel->field(QStringLiteral("vlrprc"))->amount(), 18.2);
    panel->save();
    const QJsonObject sent = h.lastParams(QStringLiteral("produto.salvarpreco"));
    // A default price leaves codtbprc out and sets forceinsert.
    EXPECT_FALSE(sent.contains(u"codtbprc"));
    EXPECT_EQ(sent.value(u"forceinsert"), QJsonValue(true));
    EXPECT_EQ(sent.value(u"vlrprc").toDouble(), 18.2);
    EXPECT_EQ(sent.value(u"codprd").toInt(), 9);
    // A transport failure shows the communication error. The next save succeeds, closes the form
    // and brings the second listarprecos request.
    h.fail(h.indexOf(QStringLiteral("produto.salvarpreco")));
    EXPECT_EQ(panel->errorText(), QStringLiteral("Erro de comunicação"));
    panel->save();
    h.okLast(QStringLiteral("produto.salvarpreco"));
    EXPECT_FALSE(panel->isFormOpen());
    EXPECT_EQ(h.count(QStringLiteral("produto.listarprecos")), 2);
}

TEST_F(PricesTest, EditingATablePriceOffersItsTableAndANewOneStartsAtAFreeTable)
{
    h.okLast(QStringLiteral("produto.listarprecos"),
             QJsonObject{{"items", QJsonArray{price(5, QJsonValue::Null, "Padrão (sem tabela)", 12),
                                              price(6, 1, "Varejo", 13)}}});
    // With the default and Varejo both priced, editing Varejo offers its own table plus the free
    // Atacado. The stored 13 shows unchanged, although cost 10 at markup 20 would give 12.
    panel->openEdit(price(6, 1, "Varejo", 13));
    EXPECT_EQ(panel->offeredTables(), (QList<qint64>{1, 2}));
    EXPECT_EQ(panel->formTitle(), QStringLiteral("Editar preço"));
    EXPECT_EQ(panel->field(QStringLiteral("vlrprc"))->amount(), 13.0); // shown as stored
    const QJsonObject values = panel->formValues();
    EXPECT_EQ(values.value(u"cod").toInt(), 6);
    EXPECT_EQ(values.value(u"codtbprc").toInt(), 1);
    // An edit carries cod and its table and leaves forceinsert out.
    EXPECT_FALSE(values.contains(u"forceinsert"));
    panel->closeForm();

    panel->openNew(); // the default exists: start at the first table without a price
    EXPECT_EQ(panel->offeredTables(), (QList<qint64>{2}));
    // Atacado, table 2, is the only table without a price, so it is both the sole offer and the
    // preselected value.
    EXPECT_EQ(panel->tableSelect()->value().toInt(), 2);

    // Deleting row 1 asks first and quotes the table name. After the yes, only the price code is
    // sent, and an empty refusal falls back to the generic delete error.
    panel->list()->runAction(QStringLiteral("delete"), 1);
    QString question;
    ASSERT_TRUE(answerConfirmation(panel.get(), true, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir preço \"Varejo\"?"));
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.excluirpreco")), (QJsonObject{{"cod", 6}}));
    h.refuse(h.indexOf(QStringLiteral("produto.excluirpreco")), QString());
    EXPECT_EQ(panel->errorText(), QStringLiteral("Erro ao excluir"));
}

TEST_F(ListFixture, StockConfigReloadsTheChosenTabAndColoursTheBalance)
{
    // The view lives on the stack with no parent, so the bare ListFixture is enough.
    StockConfigView view(h.catalogue, nullptr);
    view.resize(1000, 700);
    view.show();
    settle();
    watchModels(&view);
    ASSERT_EQ(h.count(QStringLiteral("estoque.loclistar")), 1);
    // Locations are asked once on the first show, with limite 500.
    EXPECT_EQ(h.lastParams(QStringLiteral("estoque.loclistar")), (QJsonObject{{"pagina", 1}, {"limite", 500}}));
    h.okLast(
        QStringLiteral("estoque.loclistar"),
        QJsonObject{{"items", QJsonArray{QJsonObject{
                                  {"cod", 1}, {"nome", "Avarias"}, {"total_movimentos", 1234}, {"saldo_geral", -3}}}}});
    JsonTableModel *model = view.locations()->list()->model();
    // Counts use the dot as the thousands separator, and a negative overall balance takes the
    // warning tone, as format::balanceTone(-1) does.
    EXPECT_EQ(cell(model, 0, QStringLiteral("total_movimentos")), QStringLiteral("1.234"));
    EXPECT_EQ(cell(model, 0, QStringLiteral("saldo_geral")), QStringLiteral("-3"));
    EXPECT_EQ(
        model->data(model->index(0, column(model, QStringLiteral("saldo_geral"))), JsonTableModel::ToneRole).toInt(),
        static_cast<int>(Tone::Warning));

    // Each switch to a tab asks for its list again, even one already loaded, so each count rises
    // by one per visit.
    view.tabs()->setCurrentIndex(StockConfigView::TiposMovimento);
    settle();
    EXPECT_EQ(h.count(QStringLiteral("tpmv.listar")), 1);
    view.tabs()->setCurrentIndex(StockConfigView::Locais);
    settle();
    EXPECT_EQ(h.count(QStringLiteral("estoque.loclistar")), 2);
    view.tabs()->setCurrentIndex(StockConfigView::TiposMovimento);
    settle();
    EXPECT_EQ(h.count(QStringLiteral("tpmv.listar")), 2);
}

} // namespace
