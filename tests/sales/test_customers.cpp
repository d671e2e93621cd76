/*
 * Tests the customer list screen and its detail panel by answering each request the view sends and
 * checking what it then sends and shows. The first test covers the JSON parameters each list tab
 * and the search produce. The next covers how rows are formatted and dimmed, and how the footer
 * counts the page. The third covers how each detail tab loads once, shows a refusal with a retry,
 * and asks again after a failed call. The fixture builds a new CustomersView per test; person()
 * and customers() build rows and pages in the items/total shape the list reads.
 */
#include "tests/support/listfixture.h"
#include "ui/sales/customerdetailpanel.h"
#include "ui/sales/customersview.h"
#include "ui/sales/customertexts.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::sales::CustomerDetailPanel;
using orvala::sales::CustomersView;
namespace customer = orvala::sales::customer;

namespace {

// Request name of the list; the tests compare the newest parameters sent under it.
const char *const kListar = "cliente.listar";

// Every person carries both a CNPJ ("cgc") and a CPF, so only the kind in "stafisjrd" decides
// which document a row shows: "J" gives PJ with the CNPJ, "F" gives PF with the CPF.
QJsonObject person(int cod, const char *kind, const QString &name = QStringLiteral("Cliente"))
{
    return QJsonObject{{"cod", cod},           {"stafisjrd", kind},   {"nome", name},        {"cgc", "11222333000181"},
                       {"cpf", "12345678909"}, {"fone", "3333-4444"}, {"nomemun", "Recife"}, {"uf", "PE"},
                       {"email", "a@b.c"},     {"codprzpgto", 3},     {"ativo", true}};
}

// The total is passed apart from the rows so a test can make it larger than the page, which makes
// the footer add the "no total" part.
QJsonObject customers(const QJsonArray &rows, int total)
{
    return QJsonObject{{"items", rows}, {"total", total}};
}

// isVisibleTo(page) keeps labels that would show whenever the page shows, even if the page itself
// is on a hidden tab, and drops labels the panel has hidden, such as an unused empty-state text.
QStringList texts(QWidget *page)
{
    QStringList out;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(page))
            out.append(label->text());
    }
    return out;
}

class CustomersTest : public ListFixture
{
protected:
    // The view sends its first list request while being built, so every test starts with that
    // request at index 0 already waiting for an answer.
    void SetUp() override
    {
        view = std::make_unique<CustomersView>(h.catalogue, nullptr);
        watchModels(view.get());
    }

    JsonTableModel *model() const { return view->list()->model(); }
    QString cell(int row, int column) const { return model()->data(model()->index(row, column)).toString(); }
    // Looks a label up by object name, so the name must exist in the view or the call dereferences
    // null.
    QString label(const char *name) const { return view->findChild<QLabel *>(QLatin1StringView(name))->text(); }
    QTabBar *tabs() const { return view->findChild<QTabBar *>(QStringLiteral("listTabs")); }

    std::unique_ptr<CustomersView> view;
};

} // namespace

// Tabs 1 and 2 change only "ativo" ("N", then empty for all). Tabs 3 and 4 keep "S" and add "tipo"
// F or J. Paging always restarts at offset 0.
TEST_F(CustomersTest, EachTabSendsItsFieldsAndTheSearchIsTrimmed)
{
    EXPECT_EQ(h.params(0), obj(R"({"limite":50,"offset":0,"ativo":"S"})"));
    const std::pair<int, const char *> cases[] = {
        {1, R"({"limite":50,"offset":0,"ativo":"N"})"},
        {2, R"({"limite":50,"offset":0,"ativo":""})"},
        {3, R"({"limite":50,"offset":0,"ativo":"S","tipo":"F"})"},
        {4, R"({"limite":50,"offset":0,"ativo":"S","tipo":"J"})"},
    };
    // Each tab switch sends a fresh request, so comparing the newest parameters checks that tab
    // alone.
    for (const auto &[tab, params] : cases) {
        tabs()->setCurrentIndex(tab);
        EXPECT_EQ(h.lastParams(kListar), obj(params)) << params;
    }
    auto *search = view->findChild<QLineEdit *>(QStringLiteral("listSearch"));
    // A search of only spaces adds no "busca", so the tab 4 parameters come back unchanged.
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":50,"offset":0,"ativo":"S","tipo":"J"})"));
    // Surrounding spaces are trimmed before sending: " ana " goes out as "ana".
    search->setText(QStringLiteral(" ana "));
    EXPECT_EQ(h.lastParams(kListar).value("busca").toString(), QStringLiteral("ana"));
}

TEST_F(CustomersTest, ShowsTheDocumentOfEachPersonTypeDimsInactiveOnesAndCountsThePage)
{
    // Markup in a name must come back verbatim in the cell, which checks that the model keeps the
    // text as plain text.
    QJsonObject inactive = person(2, "F", QStringLiteral("<b>x</b>"));
    inactive.insert("ativo", false);
    inactive.insert("uf", "");
    QJsonArray rows{person(1, "J"), inactive};
    for (int i = 3; i <= 30; ++i)
        rows.append(person(i, "F"));
    // With 30 rows and a total of 30 the footer leaves out the total; with 1 row and 120 below it
    // uses the singular and appends "120 no total".
    h.ok(0, customers(rows, 30));
    EXPECT_EQ(cell(0, 1), QStringLiteral("PJ"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("11.222.333/0001-81")); // never bare digits
    EXPECT_EQ(cell(1, 1), QStringLiteral("PF"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("123.456.789-09"));
    // The city column joins city and state as "Recife / PE"; the inactive person has an empty
    // "uf", so only "Recife" is left, with no dangling separator.
    EXPECT_EQ(cell(0, 5), QStringLiteral("Recife / PE"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("Recife"));
    // Inactive rows get a faded foreground with alpha under 0.6. Active rows return no foreground
    // value at all, so they keep the table's normal colour.
    EXPECT_LT(model()->data(model()->index(1, 2), Qt::ForegroundRole).value<QColor>().alphaF(), 0.6);
    EXPECT_FALSE(model()->data(model()->index(0, 2), Qt::ForegroundRole).isValid());
    EXPECT_EQ(label("listFooter"), QStringLiteral("30 clientes nesta página"));

    view->list()->reload();
    h.ok(1, customers(QJsonArray{person(1, "J")}, 120));
    EXPECT_EQ(label("listFooter"), QStringLiteral("1 cliente nesta página — 120 no total"));

    view->list()->reload();
    // A refusal with no message falls back to a fixed error text, and the single row of the
    // previous page stays in the model.
    h.refuse(2, QString());
    EXPECT_EQ(label("listError"), QStringLiteral("Erro ao carregar clientes"));
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(CustomersTest, DetailTabsAskOnceEachShowARefusalWithRetryAndAFailedCallIsAskedAgain)
{
    // Clicking row 0 opens the panel for customer 7, the PJ, whose code the detail requests below
    // send.
    h.ok(0, customers(QJsonArray{person(7, "J"), person(8, "F")}, 2));
    view->findChild<QTableView *>(QStringLiteral("listTable"))->clicked(model()->index(0, 0));
    auto *panel = qobject_cast<CustomerDetailPanel *>(view->list()->detail());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Info)).contains(QStringLiteral("CNPJ")));
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Info)).contains(QStringLiteral("11.222.333/0001-81")))
        << "documents are shown formatted, never as bare digits";
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Info)).contains(QStringLiteral("Cód. 3")));
    // Only the opening list request exists, so the Info tab is filled from the row already held.
    EXPECT_EQ(h.sends().size(), 1); // "Informações" needs no request

    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Limite);
    // The Limite tab asks only when first shown, and shows "Carregando..." until the reply comes.
    EXPECT_EQ(h.lastParams(QStringLiteral("cliente.limite")), obj(R"({"cod":7})"));
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Limite)).contains(QStringLiteral("Carregando...")));
    // The first limit used 1500 of 1000, so its usage caps at 100,0% and is red. The second has a
    // zero credit, so its usage is 0,0% and green. Type "C" reads Comercial and status "B" reads
    // Bloqueado.
    const QJsonArray limits{
        QJsonObject{{"limite_tipo", "C"},
                    {"limite_status", "B"},
                    {"limite_credito", 1000},
                    {"limite_utilizado", 1500},
                    {"limite_disponivel", 0},
                    {"limite_validade", "2026-03-31"},
                    {"limite_data_alteracao", "2025-11-02T14:05:00"}},
        QJsonObject{{"limite_tipo", "Z"}, {"limite_status", "A"}, {"limite_credito", 0}, {"limite_utilizado", 10}}};
    h.okLast(QStringLiteral("cliente.limite"), QJsonObject{{"limites", limits}});
    const QStringList limitTexts = texts(panel->page(CustomerDetailPanel::Limite));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("Comercial")));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("Bloqueado")));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("100,0% utilizado    Disponível: R$ 0,00")));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("0,0% utilizado    Disponível: R$ 0,00")));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("Validade: 31/03/2026")));
    EXPECT_TRUE(limitTexts.contains(QStringLiteral("Alterado em: 02/11/2025 14:05")));
    const auto bars = panel->page(CustomerDetailPanel::Limite)->findChildren<QProgressBar *>();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0]->property("usageColour").toString(), QStringLiteral("red"));
    EXPECT_EQ(bars[1]->property("usageColour").toString(), QStringLiteral("green"));

    // Leaving the tab and coming back after a successful answer sends nothing more. Opening
    // Enderecos here is what sends the address request answered below.
    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Enderecos);
    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Limite);
    EXPECT_EQ(h.count(QStringLiteral("cliente.limite")), 1);
    // A refusal is shown as the reason with a retry, never as "no addresses".
    h.refuse(h.indexOf(QStringLiteral("cliente.enderecos")), QStringLiteral("sem acesso"));
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Enderecos)).contains(QStringLiteral("sem acesso")));
    EXPECT_FALSE(texts(panel->page(CustomerDetailPanel::Enderecos))
                     .contains(QStringLiteral("Nenhum endereço adicional cadastrado.")));
    auto *retry = find<QPushButton>(panel->page(CustomerDetailPanel::Enderecos), "detailRetry");
    ASSERT_NE(retry, nullptr);
    // The retry sends a second address request, and an empty list then shows the empty-state text
    // that the refusal must not show.
    retry->click();
    EXPECT_EQ(h.count(QStringLiteral("cliente.enderecos")), 2);
    h.okLast(QStringLiteral("cliente.enderecos"), QJsonObject{{"enderecos", QJsonArray{}}});
    EXPECT_TRUE(texts(panel->page(CustomerDetailPanel::Enderecos))
                    .contains(QStringLiteral("Nenhum endereço adicional cadastrado.")));

    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Contatos);
    // A failed call, unlike a success, is not remembered: returning to the tab asks again, making
    // two contact requests.
    h.fail(h.indexOf(QStringLiteral("cliente.contatos")));
    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Info);
    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Contatos);
    EXPECT_EQ(h.count(QStringLiteral("cliente.contatos")), 2);
    // The first contact is a phone: type "W" reads WhatsApp, and area code and number join with a
    // space. The second has no type, so it reads "Contato", and its "fnlemail" shows as its
    // function.
    const QJsonArray contacts{QJsonObject{{"tpotel", "W"}, {"dddtel", "81"}, {"numtel", "99999-0000"}, {"cnt", "Rui"}},
                              QJsonObject{{"email", "x@y.z"}, {"fnlemail", "Compras"}}};
    h.okLast(QStringLiteral("cliente.contatos"), QJsonObject{{"contatos", contacts}});
    const QStringList contactTexts = texts(panel->page(CustomerDetailPanel::Contatos));
    for (const char *expected : {"WhatsApp", "81 99999-0000", "Contato: Rui", "Contato", "Função: Compras"})
        EXPECT_TRUE(contactTexts.contains(QString::fromUtf8(expected))) << expected;

    panel->tabs()->setCurrentIndex(CustomerDetailPanel::Creditos);
    // Credits are asked for with the customer's code and a page size of 100.
    EXPECT_EQ(h.lastParams(QStringLiteral("cliente.creditos")), obj(R"({"cod":7,"limite":100})"));
    view->findChild<QTableView *>(QStringLiteral("listTable"))->clicked(model()->index(0, 0)); // closes
    // This answer arrives after the panel has closed, and it must not bring the panel back.
    h.okLast(QStringLiteral("cliente.creditos"), QJsonObject{{"creditos", QJsonArray{QJsonObject{{"vlr", 5}}}}});
    EXPECT_EQ(view->list()->detail(), nullptr);
}

// creditUsage(credit, used) gives used/credit as a percentage capped at 100: 50 of 200 is 25, 150
// of 100 is 100, and a zero credit gives 0 rather than a division by zero. Colours are red from
// 90, amber from 70 to under 90, and green below 70. Codes are trimmed before matching. Unknown
// address codes come back as given, and address lines drop absent parts and their separators.
TEST(CustomerTexts, UsageTypesAndAddresses)
{
    EXPECT_DOUBLE_EQ(customer::creditUsage(0, 50), 0);
    EXPECT_DOUBLE_EQ(customer::creditUsage(100, 150), 100);
    EXPECT_DOUBLE_EQ(customer::creditUsage(200, 50), 25);
    EXPECT_EQ(customer::usageColour(90), QStringLiteral("red"));
    EXPECT_EQ(customer::usageColour(89.9), QStringLiteral("amber"));
    EXPECT_EQ(customer::usageColour(70), QStringLiteral("amber"));
    EXPECT_EQ(customer::usageColour(69.9), QStringLiteral("green"));
    EXPECT_TRUE(customer::isCredit(QStringLiteral(" CR ")));
    EXPECT_FALSE(customer::isCredit(QStringLiteral("DB")));
    EXPECT_EQ(customer::contactTypeName(QJsonValue(QStringLiteral("W "))), QStringLiteral("WhatsApp"));
    EXPECT_EQ(customer::contactTypeName(QJsonValue()), QStringLiteral("Contato"));
    EXPECT_EQ(customer::addressTypeName(QJsonValue(QJsonValue::Undefined)), QStringLiteral("Endereço"));
    EXPECT_EQ(customer::addressTypeName(QJsonValue(QStringLiteral("C"))), QStringLiteral("Cobrança"));
    EXPECT_EQ(customer::addressTypeName(QJsonValue(QStringLiteral("Q"))), QStringLiteral("Q"));
    const QJsonObject full{{"endrco", "Rua A"},  {"numend", "10"}, {"compend", "ap 2"},
                           {"cidade", "Recife"}, {"uf", "PE"},     {"cep", "50000-000"}};
    EXPECT_EQ(customer::streetLine(full), QStringLiteral("Rua A, 10 - ap 2"));
    EXPECT_EQ(customer::cityLine(full), QStringLiteral("Recife / PE — CEP 50000-000"));
    const QJsonObject bare{{"endrco", "Rua B"}, {"uf", "PE"}};
    EXPECT_EQ(customer::streetLine(bare), QStringLiteral("Rua B"));
    EXPECT_EQ(customer::cityLine(bare), QStringLiteral("PE"));
}
