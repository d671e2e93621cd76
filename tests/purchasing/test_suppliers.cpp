/*
 * Checks the supplier list and its detail panel. The list pages 25 rows at a time, filters by kind
 * tab and trimmed search text, and formats names, kinds, documents, phones and cities. Clicking a
 * row unfolds a SupplierDetailPanel beneath it with Info, Contatos and Enderecos pages. Info needs
 * no request, while the other two pages fetch their data the first time they are shown after each
 * unfolding. A failed fetch shows its message and is asked again on the next showing, and an
 * answer that arrives after the panel has moved to another supplier is ignored. The supplier text
 * helpers are also tested directly.
 */
#include "tests/support/listfixture.h"
#include "ui/purchasing/supplierdetailpanel.h"
#include "ui/purchasing/suppliersview.h"
#include "ui/purchasing/suppliertexts.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;
using orvala::purchasing::SupplierDetailPanel;
using orvala::purchasing::SuppliersView;
namespace supplier = orvala::purchasing::supplier;

namespace {

const QString kListar = QStringLiteral("fornecedor.listar");
const QString kContatos = QStringLiteral("fornecedor.contatos");
const QString kEnderecos = QStringLiteral("fornecedor.enderecos");

// Every row carries both a cgc and a cpf, a padded fone and an all-blank fone2. The kind stafisjrd
// therefore decides which document is shown, and blank or padded phones exercise trimming.
QJsonObject row(int cod, const char *kind, const QString &name, const QString &trade = {})
{
    return QJsonObject{{"cod", cod},
                       {"stafisjrd", kind},
                       {"nome", name},
                       {"nomefnt", trade},
                       {"cgc", "11222333000181"},
                       {"cpf", "12345678909"},
                       {"fone", " 3333-4444 "},
                       {"fone2", "   "},
                       {"nomemun", "Recife"},
                       {"uf", "PE"},
                       {"email", "a@b.c"},
                       {"endrco", "Rua X"},
                       {"numend", ""},
                       {"bairro", ""},
                       {"cep", "50010123"}};
}

// Collects the non-empty texts of labels under page that would be visible if page were shown.
// isVisibleTo ignores labels hidden inside the page, and it works even though the test window is
// never shown.
QStringList texts(QWidget *page)
{
    QStringList out;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(page))
            out.append(label->text());
    }
    return out;
}

class SuppliersTest : public ListFixture
{
protected:
    void SetUp() override
    {
        view = std::make_unique<SuppliersView>(h.catalogue);
        watchModels(view.get());
    }
    PagedList *list() const { return view->list(); }
    // qobject_cast yields null when no detail is open or the detail is some other widget, which
    // lets tests assert that the panel exists.
    SupplierDetailPanel *panel() const { return qobject_cast<SupplierDetailPanel *>(list()->detail()); }
    // A click on the supplier rows()[source] (the open detail takes a row).
    void click(int source) const
    {
        // Converts the source row to a view row first, because an open detail occupies a row of
        // its own in the table. It then emits the table's clicked signal directly, as a user click
        // would.
        view->findChild<QTableView *>(QStringLiteral("listTable"))
            ->clicked(list()->model()->index(list()->model()->viewRow(source), 0));
    }

    std::unique_ptr<SuppliersView> view;
};

} // namespace

TEST_F(SuppliersTest, TabsSearchAndPagesSendTheirFields)
{
    // Suppliers page 25 rows at a time.
    EXPECT_EQ(h.params(0), obj(R"({"limite":25,"offset":0})"));
    QJsonArray rows;
    for (int i = 1; i <= 25; ++i)
        rows.append(row(i, "J", QStringLiteral("F%1").arg(i)));
    // A total of 26 at 25 per page gives two pages.
    h.ok(0, QJsonObject{{"items", rows}, {"total", 26}});
    EXPECT_EQ(label(view.get(), "listSummary"), QStringLiteral("1–25 de 26"));
    EXPECT_EQ(label(view.get(), "listPage"), QStringLiteral("Página 1 de 2"));
    find<QPushButton>(view.get(), "listNext")->click();
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":25,"offset":25})"));
    // The second page at offset 25 holds only row 26, so the range reads 26–26.
    h.okLast(kListar, QJsonObject{{"items", QJsonArray{row(26, "F", QStringLiteral("Z"))}}, {"total", 26}});
    EXPECT_EQ(label(view.get(), "listSummary"), QStringLiteral("26–26 de 26"));

    auto *tabs = find<QTabBar>(view.get(), "listTabs");
    // Tab 1 sends tipo J, tab 2 sends tipo F, and tab 0 sends no tipo. Every tab change restarts
    // at offset 0.
    const std::pair<int, const char *> cases[] = {{1, R"({"limite":25,"offset":0,"tipo":"J"})"},
                                                  {2, R"({"limite":25,"offset":0,"tipo":"F"})"},
                                                  {0, R"({"limite":25,"offset":0})"}};
    for (const auto &[tab, params] : cases) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(h.lastParams(kListar), obj(params)) << params;
    }
    auto *search = find<QLineEdit>(view.get(), "listSearch");
    // Search text is trimmed before it is sent as busca; text that trims to nothing drops busca
    // altogether.
    search->setText(QStringLiteral("  11.222  "));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":25,"offset":0,"busca":"11.222"})"));
    search->setText(QStringLiteral("   "));
    EXPECT_EQ(h.lastParams(kListar), obj(R"({"limite":25,"offset":0})"));
}

TEST_F(SuppliersTest, RowsShowTradeNameOverLegalNameKindAndDocument)
{
    // Both this row's fone and its nomemun are blank, so each should fall back to "—".
    QJsonObject blankPhone = row(3, "J", QStringLiteral("Sem Fone Ltda"));
    blankPhone.insert("fone", "    ");
    blankPhone.insert("nomemun", "");
    h.ok(0, QJsonObject{{"items", QJsonArray{row(1, "J", QStringLiteral("Atacado Ltda"), QStringLiteral("Atacadão")),
                                             row(2, "F", QStringLiteral("<b>Ana</b>")), blankPhone}},
                        {"total", 3}});
    const JsonTableModel *m = list()->model();
    // When nomefnt is set it becomes the shown name, with nome as a bold-styled subtitle. Row 1
    // has no nomefnt, so nome is shown with no subtitle.
    EXPECT_EQ(cell(m, 0, "nome"), QStringLiteral("Atacadão"));
    EXPECT_EQ(m->data(m->index(0, 2), JsonTableModel::SubtitleRole).toString(), QStringLiteral("Atacado Ltda"));
    EXPECT_TRUE(m->data(m->index(0, 2), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(m, 1, "nome"), QStringLiteral("<b>Ana</b>"));
    EXPECT_EQ(m->data(m->index(1, 2), JsonTableModel::SubtitleRole).toString(), QString());
    // J is shown as PJ and F as PF.
    EXPECT_EQ(cell(m, 0, "stafisjrd"), QStringLiteral("PJ"));
    EXPECT_EQ(cell(m, 1, "stafisjrd"), QStringLiteral("PF"));
    // The same column shows the cgc for a J row and the cpf for an F row, each with its own
    // punctuation.
    EXPECT_EQ(cell(m, 0, "cgc"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(cell(m, 1, "cgc"), QStringLiteral("123.456.789-09"));
    // Padding around the phone is trimmed away.
    EXPECT_EQ(cell(m, 0, "fone"), QStringLiteral("3333-4444"));
    EXPECT_EQ(cell(m, 2, "fone"), QStringLiteral("—"));
    EXPECT_EQ(cell(m, 0, "nomemun"), QStringLiteral("Recife / PE"));
    // An empty nomemun yields "—" even though uf is present.
    EXPECT_EQ(cell(m, 2, "nomemun"), QStringLiteral("—"));

    // Opens supplier row 1, an F row.
    click(1);
    ASSERT_NE(panel(), nullptr);
    const QStringList info = texts(panel()->page(SupplierDetailPanel::Info));
    for (const char *expected : {"CPF", "123.456.789-09", "3333-4444", "Rua X", "50010-123"})
        EXPECT_TRUE(info.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(info.contains(QStringLiteral("CNPJ")));
    EXPECT_EQ(info.count(QStringLiteral("—")), 2); // the blank second telephone and the district
}

TEST_F(SuppliersTest, AddressAndContactTabsAskOnceWhileOpenAndShowTheirCards)
{
    h.ok(0, QJsonObject{{"items", QJsonArray{row(7, "J", QStringLiteral("A")), row(8, "J", QStringLiteral("B"))}},
                        {"total", 2}});
    click(0);
    ASSERT_NE(panel(), nullptr);
    // Opening the panel adds no request beyond the list load.
    EXPECT_EQ(h.sends().size(), 1); // "Informações" needs no request
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Contatos);
    EXPECT_EQ(h.lastParams(kContatos), obj(R"({"cod":7})"));
    // "W " with a trailing space maps to WhatsApp, and the unknown Q maps to "Contato". The ddd
    // and number are joined with a space.
    h.okLast(kContatos,
             QJsonObject{
                 {"contatos",
                  QJsonArray{QJsonObject{{"tpotel", "W "}, {"dddtel", "81"}, {"numtel", "99999-0000"}, {"cnt", "Rui"}},
                             QJsonObject{{"tpotel", "Q"}, {"cnt", "Ana"}}}}});
    const QStringList contacts = texts(panel()->page(SupplierDetailPanel::Contatos));
    for (const char *expected : {"WhatsApp", "81 99999-0000", "Rui", "Contato", "Ana"})
        EXPECT_TRUE(contacts.contains(QString::fromUtf8(expected))) << expected;
    // Going back to Info and returning to Contatos reuses the fetched contacts, so the count stays
    // at one.
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Info);
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Contatos);
    EXPECT_EQ(h.count(kContatos), 1);

    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Enderecos);
    // tpoend C reads "Cobrança". Street, number and complement are joined as "R. A, 100 - SALA 2",
    // and the CEP is punctuated on the city line.
    h.okLast(kEnderecos, QJsonObject{{"enderecos", QJsonArray{QJsonObject{{"tpoend", "C"},
                                                                          {"endrco", "R. A"},
                                                                          {"numend", "100"},
                                                                          {"compend", "SALA 2"},
                                                                          {"cidade", "Recife"},
                                                                          {"cep", "50010123"}}}}});
    const QStringList addresses = texts(panel()->page(SupplierDetailPanel::Enderecos));
    for (const char *expected : {"Cobrança", "R. A, 100 - SALA 2", "Recife — CEP 50010-123"})
        EXPECT_TRUE(addresses.contains(QString::fromUtf8(expected))) << expected;

    // Folding discards the tabs: unfolding again asks anew.
    click(0);
    // A second click on the open supplier folds its detail away.
    EXPECT_EQ(list()->detail(), nullptr);
    click(0);
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Contatos);
    EXPECT_EQ(h.count(kContatos), 2);
}

TEST_F(SuppliersTest, AFailedFetchShowsItsMessageAndIsAskedAgainAndALateAnswerIsDropped)
{
    h.ok(0, QJsonObject{{"items", QJsonArray{row(7, "J", QStringLiteral("A")), row(8, "J", QStringLiteral("B"))}},
                        {"total", 2}});
    click(0);
    // Each case gives one way to answer the address request and the text that must then be shown.
    struct Case
    {
        const char *name;
        std::function<void(int)> answer;
        QString shown;
    };
    const Case cases[] = {
        {"refusal", [this](int i) { h.refuse(i, QStringLiteral("Fornecedor 7 não encontrado")); },
         QStringLiteral("Fornecedor 7 não encontrado")},
        {"refusal without message", [this](int i) { h.refuse(i, QString()); }, QStringLiteral("Erro ao carregar")},
        {"failed call", [this](int i) { h.fail(i); }, kFailure},
    };
    int asked = 0;
    for (const Case &c : cases) {
        panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Enderecos);
        // Every pass sends one more request, because a failed fetch is not kept as loaded.
        EXPECT_EQ(h.count(kEnderecos), ++asked) << c.name;
        c.answer(h.indexOf(kEnderecos));
        const QStringList shown = texts(panel()->page(SupplierDetailPanel::Enderecos));
        EXPECT_TRUE(shown.contains(c.shown)) << c.name;
        // An error must never fall through to the empty-list text.
        EXPECT_FALSE(shown.contains(QStringLiteral("Nenhum endereço adicional."))) << c.name;
        panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Info); // the next opening asks again
    }

    // An answer for a supplier folded meanwhile is dropped.
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Contatos);
    click(1); // moves the panel to the other supplier
    // This answers the contacts request made for supplier 7 after the panel has already moved to
    // supplier 8.
    h.ok(h.indexOf(kContatos), QJsonObject{{"contatos", QJsonArray{QJsonObject{{"tpotel", "F"}, {"cnt", "Velho"}}}}});
    ASSERT_NE(panel(), nullptr);
    panel()->tabs()->setCurrentIndex(SupplierDetailPanel::Contatos);
    // The newly opened panel makes its own request for cod 8; the late answer for 7 must not show
    // up there.
    EXPECT_EQ(h.lastParams(kContatos), obj(R"({"cod":8})"));
    EXPECT_FALSE(texts(panel()->page(SupplierDetailPanel::Contatos)).contains(QStringLiteral("Velho")));
}

TEST(SupplierTexts, KindsAndLines)
{
    // Kind codes are matched after trimming. Unknown or missing codes fall back to "Contato" for
    // contacts and "Endereço" for addresses.
    EXPECT_EQ(supplier::contactKind(QJsonValue(QStringLiteral("W "))), QStringLiteral("WhatsApp"));
    EXPECT_EQ(supplier::contactKind(QJsonValue(QStringLiteral("X"))), QStringLiteral("Contato"));
    EXPECT_EQ(supplier::contactKind(QJsonValue()), QStringLiteral("Contato"));
    EXPECT_EQ(supplier::addressKind(QJsonValue(QStringLiteral("E"))), QStringLiteral("Entrega"));
    EXPECT_EQ(supplier::addressKind(QJsonValue(QStringLiteral("R"))), QStringLiteral("Endereço"));
    // A city line with only uf is just the uf, and a phone line without dddtel is just the number.
    // An address with only numend and no endrco is "—".
    EXPECT_EQ(supplier::cityLine(QJsonObject{{"uf", "SP"}}), QStringLiteral("SP"));
    EXPECT_EQ(supplier::phoneLine(QJsonObject{{"numtel", "1234"}}), QStringLiteral("1234"));
    EXPECT_EQ(supplier::addressOf(QJsonObject{{"numend", "10"}}), QStringLiteral("—"));
}
