/*
 * Tests the purchase-order list and its detail dialog through the harness h. The view sends
 * compras.listar when built and again on each filter change. Clicking a row opens a PurchaseDialog
 * that sends compras.buscar for that id. The helper purchase builds a list row whose total may be
 * sent as a number or as text, so the tests can check that both kinds are formatted and summed
 * alike. Tests answer sends with h.ok, h.okLast, h.refuse or h.fail, then read labels, cells and
 * sections by object name.
 */
#include "tests/support/listfixture.h"
#include "ui/purchasing/purchasedialog.h"
#include "ui/purchasing/purchaseordersview.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::purchasing::PurchaseDialog;
using orvala::purchasing::PurchaseOrdersView;

namespace {

const QString kListar = QStringLiteral("compras.listar");
const QString kBuscar = QStringLiteral("compras.buscar");

// Every row has status "A" and an empty dtaentrada. ndoc defaults to "123" and can be passed empty
// to test its fallback.
QJsonObject purchase(int id, const QJsonValue &total, const char *ndoc = "123")
{
    return QJsonObject{{"id", id},
                       {"ndoc", ndoc},
                       {"nome_fornecedor", "Atacado"},
                       {"status", "A"},
                       {"dtaemissao", "2024-03-05T10:00:00"},
                       {"dtaentrada", ""},
                       {"qtd_itens", 2},
                       {"totvlrnota", total}};
}

class PurchaseOrdersTest : public ListFixture
{
protected:
    // Construction sends the first compras.listar, which tests reach as send 0.
    void SetUp() override
    {
        view = std::make_unique<PurchaseOrdersView>(h.catalogue);
        watchModels(view.get());
    }
    PagedList *list() const { return view->list(); }
    QString text(QWidget *root, const char *name) const { return label(root, name); }

    std::unique_ptr<PurchaseOrdersView> view;
};

} // namespace

TEST_F(PurchaseOrdersTest, RequestsUseLimitAndSendDatesOnlyWhenSet)
{
    // This list pages with "limit", whereas the inbound NF-e list uses "limite".
    EXPECT_EQ(h.params(0), obj(R"({"limit":20,"offset":0})"));
    // A date enters the request only once it is set: dataini comes first, and datafim is then
    // added alongside it.
    find<DateField>(view.get(), "listStartDate")->setIso(QStringLiteral("2024-03-01"));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limit":20,"offset":0,"dataini":"2024-03-01"})"));
    find<DateField>(view.get(), "listEndDate")->setIso(QStringLiteral("2024-03-31"));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limit":20,"offset":0,"dataini":"2024-03-01","datafim":"2024-03-31"})"));
    // Tab 3 filters by status "C".
    find<QTabBar>(view.get(), "listTabs")->setCurrentIndex(3);
    EXPECT_EQ(h.lastParams(kListar).value("status").toString(), QStringLiteral("C"));
    // The search text is trimmed before it is sent, so " 4512 " → "4512".
    find<QLineEdit>(view.get(), "listSearch")->setText(QStringLiteral(" 4512 "));
    EXPECT_EQ(h.lastParams(kListar).value("busca").toString(), QStringLiteral("4512"));
}

TEST_F(PurchaseOrdersTest, PageFooterSumsTotalsSentAsTextAndAFullPageHasNoPager)
{
    // The totals 100, "250.50" and 49.5 add up to R$ 400,00 in the footer; the text value is
    // summed like the numbers.
    h.ok(0, QJsonObject{{"compras", QJsonArray{purchase(1, 100), purchase(2, "250.50", ""), purchase(812, 49.5)}},
                        {"total_registros", 3}});
    EXPECT_EQ(text(view.get(), "listFooter"), QStringLiteral("Total da página (3 pedidos)"));
    EXPECT_EQ(text(view.get(), "listFooterValue"), QStringLiteral("R$ 400,00"));
    EXPECT_EQ(cell(list(), 2, "id"), QStringLiteral("#812"));
    // An empty ndoc and an empty dtaentrada both show "—". The ISO timestamp shows as dd/MM/yyyy,
    // and status "A" shows as "Aberto".
    EXPECT_EQ(cell(list(), 1, "ndoc"), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, "dtaemissao"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(cell(list(), 0, "dtaentrada"), QStringLiteral("—"));
    EXPECT_EQ(cell(list(), 0, "status"), QStringLiteral("Aberto"));

    // Exactly 20 rows with total_registros 20 fit on one page, so the pager is hidden.
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(purchase(i + 1, 10));
    list()->reload();
    h.okLast(kListar, QJsonObject{{"compras", twenty}, {"total_registros", 20}});
    EXPECT_FALSE(shown(view.get(), "listPage"));
    list()->reload();
    // When a reload is refused, the error shows and the 20 rows already held are kept.
    h.refuse(h.indexOf(kListar), QString());
    EXPECT_EQ(text(view.get(), "listError"), QStringLiteral("Erro ao carregar"));
    EXPECT_EQ(list()->model()->rowsHeld(), 20);
}

TEST_F(PurchaseOrdersTest, TheDialogShowsItsTotalsItemsAndFailures)
{
    h.ok(0, QJsonObject{{"compras", QJsonArray{purchase(7, 10)}}, {"total_registros", 1}});
    // Emitting clicked opens the dialog for row 0, id 7. The dialog sends compras.buscar with that
    // id and shows the loading text until it is answered.
    view->findChild<QTableView *>(QStringLiteral("listTable"))->clicked(list()->model()->index(0, 0));
    PurchaseDialog *dialog = view->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Pedido de Compra #7"));
    EXPECT_EQ(h.lastParams(kBuscar), obj(R"({"id":7})"));
    EXPECT_EQ(text(dialog, "loadLoading"), QStringLiteral("Carregando..."));

    // Failures, each shown in red inside the dialog.
    const std::pair<std::function<void()>, QString> failures[] = {
        {[&] { h.refuse(h.indexOf(kBuscar), QStringLiteral("Compra não encontrada")); },
         QStringLiteral("Compra não encontrada")},
        {[&] { h.refuse(h.indexOf(kBuscar), QString()); }, QStringLiteral("Erro")},
        {[&] { h.fail(h.indexOf(kBuscar)); }, kFailure},
    };
    // Each failure is answered, checked, then retried, so the next case has a fresh buscar to
    // answer. A refusal with text shows that text, an empty refusal shows "Erro", and a transport
    // failure shows kFailure.
    for (const auto &[answer, shownText] : failures) {
        answer();
        EXPECT_EQ(text(dialog, "loadErrorText"), shownText);
        dialog->slot()->retry();
    }

    // Values come both as numbers and as text. The second item has a discount of 5, and the first
    // has none.
    const QJsonArray items{
        QJsonObject{{"nome_produto", "Farinha"},
                    {"und", "KG"},
                    {"qtde", 2.5},
                    {"vlrunit", 4},
                    {"vlrdsc", 0},
                    {"vlrtot", 10},
                    {"ipiperc", 0},
                    {"icmsperc", 18}},
        QJsonObject{{"nome_produto", "<b>Sal</b>"},
                    {"und", "UN"},
                    {"qtde", "3"},
                    {"vlrunit", "10"},
                    {"vlrdsc", "5"},
                    {"vlrtot", "25"},
                    {"ipiperc", 5},
                    {"icmsperc", 0}},
    };
    // The header mixes text and numbers and sends neither serie nor ICMS, which show as "—" and R$
    // 0,00.
    h.okLast(kBuscar, QJsonObject{{"compra", QJsonObject{{"nome_fornecedor", "Atacado"},
                                                         {"cnpj_fornecedor", "11222333000181"},
                                                         {"ndoc", "4512"},
                                                         {"status", "F"},
                                                         {"dtaemissao", "2024-03-05"},
                                                         {"totvlrprod", "40.00"},
                                                         {"totvlrfrete", 12.5},
                                                         {"totvlrdsc", "5"},
                                                         {"totvlripi", 1.25},
                                                         {"totvlrnota", "48.75"},
                                                         {"obs", "Conferir lote"},
                                                         {"itens", items}}}});
    // Status "F" reads "Finalizado".
    EXPECT_EQ(dialog->statusText(), QStringLiteral("Finalizado"));
    auto *invoice = find<DetailSection>(dialog, "purchaseInvoice");
    EXPECT_EQ(invoice->value(QStringLiteral("Série")), QStringLiteral("—"));
    // A date-only ISO value shows as dd/MM/yyyy, the same as a full timestamp.
    EXPECT_EQ(invoice->value(QStringLiteral("Emissão")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(find<DetailSection>(dialog, "purchaseSupplier")->value(QStringLiteral("CNPJ")),
              QStringLiteral("11.222.333/0001-81"));
    auto *totals = find<DetailSection>(dialog, "purchaseTotals");
    const std::pair<const char *, const char *> shownTotals[] = {{"Produtos", "R$ 40,00"}, {"Frete", "R$ 12,50"},
                                                                 {"Desconto", "R$ 5,00"},  {"IPI", "R$ 1,25"},
                                                                 {"ICMS", "R$ 0,00"},      {"Total NF", "R$ 48,75"}};
    for (const auto &[caption, value] : shownTotals)
        EXPECT_EQ(totals->value(QString::fromUtf8(caption)), QString::fromUtf8(value)) << caption;
    // obs is present, so the note section is shown.
    EXPECT_TRUE(shown(dialog, "purchaseNote"));
    EXPECT_EQ(text(dialog, "detailItemsHeading"), QStringLiteral("Itens (2)"));
    auto *table = find<QTableView>(dialog, "detailItems");
    const auto *model = static_cast<const JsonTableModel *>(table->model());
    // Quantities use a decimal comma, 2.5 → "2,5". A zero discount or a zero IPI rate shows "—".
    EXPECT_EQ(cell(model, 0, "qtde"), QStringLiteral("2,5"));
    EXPECT_EQ(cell(model, 0, "vlrdsc"), QStringLiteral("—"));
    // A nonzero discount is shown negated, "5" → "-R$ 5,00", and its column 4 is toned Danger.
    EXPECT_EQ(cell(model, 1, "vlrdsc"), QStringLiteral("-R$ 5,00"));
    EXPECT_EQ(model->data(model->index(1, 4), JsonTableModel::ToneRole).toInt(), int(Tone::Danger));
    EXPECT_EQ(cell(model, 0, "ipiperc"), QStringLiteral("—"));
    EXPECT_EQ(cell(model, 0, "icmsperc"), QStringLiteral("18%"));
    EXPECT_EQ(cell(model, 1, "nome_produto"), QStringLiteral("<b>Sal</b>"));
    EXPECT_TRUE(table->alternatingRowColors());
    // The total equals the items' vlrtot summed, 10 + 25 → R$ 35,00, and counts the two items.
    EXPECT_EQ(text(dialog, "purchaseItemsTotal"), QStringLiteral("TOTAL (2 itens)    R$ 35,00"));
}
