/*
 * Checks the quotations purchasing screen: bestOffer's choice of a winning offer, the paged
 * quotation list with its status tabs, and the dialog that opens one quotation and lays out its
 * items and offers. The fixture builds a QuotationsView over the shared catalogue and watches its
 * models, so the first list request is already out when a test starts. Each test then answers the
 * cotacao.listar and cotacao.buscar requests the view sends and checks the labels, cells and
 * entries that result.
 */
#include "tests/support/listfixture.h"
#include "ui/purchasing/bestoffer.h"
#include "ui/purchasing/quotationdialog.h"
#include "ui/purchasing/quotationitementry.h"
#include "ui/purchasing/quotationsview.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::purchasing::QuotationDialog;
using orvala::purchasing::QuotationItemEntry;
using orvala::purchasing::QuotationsView;

namespace {

const QString kListar = QStringLiteral("cotacao.listar");
const QString kBuscar = QStringLiteral("cotacao.buscar");

// Builds one offer row with fixed contact and payment fields. An Undefined price leaves vlrunit
// out entirely, while an explicit Null is stored, so cases can tell a missing price from a null
// one.
QJsonObject offer(int id, const char *supplier, const QJsonValue &price)
{
    QJsonObject o{{"id", id}, {"nomefrn", supplier}, {"contatofrn", "Ana"}, {"codicaopgto", "28 dias"}};
    if (!price.isUndefined())
        o.insert("vlrunit", price);
    return o;
}

class QuotationsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        // Built in SetUp, so the view's first page request exists before the body runs; the page
        // tests read it as params(0).
        view = std::make_unique<QuotationsView>(h.catalogue);
        watchModels(view.get());
    }
    PagedList *list() const { return view->list(); }

    std::unique_ptr<QuotationsView> view;
};

} // namespace

// bestOffer returns the index of the winning offer, or -1 when none qualifies. For example, prices
// 10.5, 9.9 and 9.9 give 1, the first of the two lowest. A price given as text "9.5" still beats
// 10 and gives 0, while "abc" drops out and 10 wins at 1.
TEST(BestOffer, LowestNumericPriceEarlierOnTies)
{
    struct Case
    {
        const char *name;
        QJsonArray offers;
        int best;
    };
    // Passed to offer(), this omits vlrunit from the row instead of storing a null.
    const QJsonValue absent = QJsonValue::Undefined;
    const Case cases[] = {
        {"tie keeps the earlier", {offer(1, "X", 10.5), offer(2, "Y", 9.9), offer(3, "Z", 9.9)}, 1},
        {"no offers", {}, -1},
        {"absent price never competes", {offer(1, "X", absent), offer(2, "Y", 5)}, 1},
        {"only absent prices", {offer(1, "X", absent), offer(2, "Y", QJsonValue::Null)}, -1},
        {"numeric text competes", {offer(1, "X", "9.5"), offer(2, "Y", 10)}, 0},
        {"unreadable text does not", {offer(1, "X", "abc"), offer(2, "Y", 10)}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(purchasing::bestOffer(c.offers), c.best) << c.name;
}

TEST_F(QuotationsTest, PagesTabsAndTheLastPageCounter)
{
    // Twenty rows per page, starting at offset 0.
    EXPECT_EQ(h.params(0), obj(R"({"limite":20,"offset":0})"));
    h.ok(0, QJsonObject{{"cotacoes", QJsonArray{QJsonObject{{"id", 1}, {"status", "F"}, {"protocolo", ""}}}},
                        {"total", 41}});
    // A total of 41 at 20 per page gives ceil(41 / 20) = 3 pages.
    EXPECT_EQ(label(view.get(), "listPage"), QStringLiteral("Página 1 de 3"));
    EXPECT_EQ(cell(list(), 0, "protocolo"), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, "status"), QStringLiteral("Finalizada"));
    // Page indices start at zero: page 2 asks for offset 2 × 20 = 40, the third page.
    list()->loadPage(2);
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":20,"offset":40})"));
    h.okLast(kListar, QJsonObject{{"cotacoes", QJsonArray{QJsonObject{{"id", 41}}}}, {"total", 41}});
    // The single row at offset 40 is row 41, so the range reads 41–41.
    EXPECT_EQ(label(view.get(), "listSummary"), QStringLiteral("41–41 de 41"));
    // Switching tabs goes back to offset 0 and adds that tab's status filter.
    find<QTabBar>(view.get(), "listTabs")->setCurrentIndex(3);
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":20,"offset":0,"status":"C"})"));
}

TEST_F(QuotationsTest, TheComparisonMarksTheBestOfferAndOpensOneItemAtATime)
{
    h.ok(0, QJsonObject{{"cotacoes", QJsonArray{QJsonObject{{"id", 9}}}}, {"total", 1}});
    list()->openRow(0);
    QuotationDialog *dialog = view->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Cotação #9"));
    EXPECT_EQ(h.lastParams(kBuscar), obj(R"({"id":9})"));
    // A refusal with an empty message falls back to the generic "Erro"; retry() then sends
    // cotacao.buscar again, and that request is answered below.
    h.refuse(h.indexOf(kBuscar), QString());
    EXPECT_EQ(label(dialog, "loadErrorText"), QStringLiteral("Erro"));
    dialog->slot()->retry();

    const QJsonArray items{
        QJsonObject{{"id", 1},
                    {"nomeprod", "Farinha"},
                    {"qtde", 2.5},
                    {"und", "KG"},
                    {"ofertas", QJsonArray{offer(11, "X", 10.5), offer(12, "Y", 9.9), offer(13, "Z", 9.9)}}},
        QJsonObject{{"id", 2},
                    {"nomeprod", "Sal"},
                    {"qtde", 2.5},
                    {"und", "UN"},
                    {"ofertas", QJsonArray{offer(21, "W", 4.0), offer(22, "<b>V</b>", QJsonValue::Undefined)}}},
        QJsonObject{{"id", 3}, {"nomeprod", "Açúcar"}, {"qtde", 1}, {"und", "UN"}, {"ofertas", QJsonArray{}}},
        QJsonObject{{"id", 4},
                    {"nomeprod", "Óleo"},
                    {"qtde", 1},
                    {"und", "UN"},
                    {"ofertas", QJsonArray{offer(41, "U", QJsonValue::Undefined)}}},
    };
    h.okLast(kBuscar, QJsonObject{{"cotacao", QJsonObject{{"id", 9},
                                                          {"status", "A"},
                                                          {"protocolo", ""},
                                                          {"qtd_itens", 3},
                                                          {"qtd_fornecedores", 4},
                                                          {"obs", ""},
                                                          {"itens", items}}}});
    // The subtitle repeats qtd_itens and qtd_fornecedores as sent (3 and 4). The tile and the
    // heading instead count the four objects actually in itens.
    EXPECT_EQ(label(dialog, "dialogSubtitle"), QStringLiteral("3 item(ns) · 4 fornecedor(es)"));
    EXPECT_EQ(find<DetailSection>(dialog, "quotationTiles")->value(QStringLiteral("Itens")), QStringLiteral("4"));
    EXPECT_FALSE(shown(dialog, "quotationNote"));
    EXPECT_EQ(label(dialog, "quotationItemsHeading"), QStringLiteral("Itens e Ofertas (4)"));
    const QList<QuotationItemEntry *> &entries = dialog->entries();
    ASSERT_EQ(entries.size(), 4);

    // Y is best (first of the two lowest), Z is not marked.
    EXPECT_EQ(entries[0]->best(), 1);
    EXPECT_EQ(label(entries[0], "quotationItemBestPrice"), QStringLiteral("R$ 9,90"));
    EXPECT_EQ(label(entries[0], "quotationItemBestSupplier"), QStringLiteral("Y"));
    EXPECT_EQ(label(entries[0], "quotationItemSummary"), QStringLiteral("Qtde: 2,5 KG · 3 oferta(s)"));
    const JsonTableModel *offers = entries[0]->offersModel();
    // Only the winning row gets the MELHOR prefix and a background. Z ties Y's price but comes
    // later, so it stays plain.
    EXPECT_EQ(cell(offers, 1, "nomefrn"), QStringLiteral("MELHOR · Y"));
    EXPECT_EQ(cell(offers, 2, "nomefrn"), QStringLiteral("Z"));
    EXPECT_EQ(offers->data(offers->index(1, 0), Qt::BackgroundRole).isValid(), true);
    EXPECT_EQ(offers->data(offers->index(2, 0), Qt::BackgroundRole).isValid(), false);

    // 2,5 × R$ 4,00; a missing price shows "—" and never wins.
    const JsonTableModel *salt = entries[1]->offersModel();
    // vlrtotal is qtde × vlrunit: 2.5 × 4.00 = R$ 10,00.
    EXPECT_EQ(cell(salt, 0, "vlrtotal"), QStringLiteral("R$ 10,00"));
    EXPECT_EQ(cell(salt, 1, "vlrunit"), QStringLiteral("—"));
    // Markup in a supplier name is shown as literal text.
    EXPECT_EQ(cell(salt, 1, "nomefrn"), QStringLiteral("<b>V</b>"));
    EXPECT_EQ(label(entries[2], "quotationItemNone"), QStringLiteral("Sem ofertas"));
    EXPECT_EQ(label(entries[2], "quotationItemEmpty"), QStringLiteral("Nenhuma oferta recebida para este item."));
    // An item whose only offer has no price still reads "Sem ofertas", yet its offer row is
    // listed.
    EXPECT_EQ(label(entries[3], "quotationItemNone"), QStringLiteral("Sem ofertas"));
    EXPECT_EQ(cell(entries[3]->offersModel(), 0, "nomefrn"), QStringLiteral("U"));

    // One entry open at a time; the open one closes on its own click.
    entries[0]->header()->click();
    EXPECT_TRUE(entries[0]->isOpen());
    entries[2]->header()->click();
    EXPECT_FALSE(entries[0]->isOpen());
    EXPECT_TRUE(entries[2]->isOpen());
    entries[2]->header()->click();
    EXPECT_FALSE(entries[2]->isOpen());
}
