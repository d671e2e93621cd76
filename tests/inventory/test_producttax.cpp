// The Inventory tax rules screen against a scripted session: the paged
// list, the editor's defaults and normalisation, CFOPs typed as text, and
// what a failed load or save leaves on screen.

#include "tests/support/listfixture.h"
#include "ui/inventory/producttaxeditor.h"
#include "ui/inventory/producttaxview.h"
#include "ui/shell/widgets/taxrule.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace orvala;
using namespace orvala::test;
using namespace orvala::inventory;

namespace {

// Builds one row the way trib.listar answers it, with tribicms fixed at "40". Regime, cfop, icms
// and product count are QJsonValue so a case can pass null, 0 or a fraction such as 1.86.
QJsonObject row(int id, const char *nome, QJsonValue regime, QJsonValue cfop, QJsonValue icms, QJsonValue products)
{
    return QJsonObject{{"id", id},     {"nome", nome},     {"regime", regime},          {"cfop", cfop},
                       {"icms", icms}, {"tribicms", "40"}, {"total_produtos", products}};
}

// Each test starts with a ProductTaxView inside a shown 1200x800 host and a ToastHost. The view's
// first trib.listar request is made during SetUp, so a test can read its parameters at once
// without clicking anything.
class ProductTaxTest : public ListFixture
{
protected:
    void SetUp() override
    {
        host.resize(1200, 800);
        toasts = new ToastHost(&host);
        view = new ProductTaxView(h.catalogue, toasts, &host);
        view->resize(1200, 800);
        host.show();
        // Let the view's first load run before watchModels(view) begins watching it.
        settle();
        watchModels(view);
    }
    template <typename T>
    T *field(const char *key)
    {
        // Looks a field up by object name "field_" + key, so "cfop" finds "field_cfop". It returns
        // nullptr while no editor is open, which is why tests assert on the editor first.
        return view->editor() ? find<T>(view->editor(), QByteArray(QByteArray("field_") + key).constData()) : nullptr;
    }

    QWidget host;
    ToastHost *toasts = nullptr;
    ProductTaxView *view = nullptr;
};

// Regime 5 has no label and shows the raw number. A cfop or icms of 0 shows "—", icms 1.86 shows
// "1,86%", and a null product count shows "0". With a total of 45 at 20 per page there are 3
// pages, since 45/20 rounds up.
TEST_F(ProductTaxTest, ListPagesByTwentyWithBadgesCountsAndErrors)
{
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")), (QJsonObject{{"pagina", 1}, {"limite", 20}}));
    h.okLast(QStringLiteral("trib.listar"),
             {{"items", QJsonArray{row(1, "Simples", 0, 5102, 0, 14), row(2, "MEI", 3, 0, 18, QJsonValue()),
                                   row(3, "Outro", 5, QJsonValue(), 1.86, 2)}},
              {"total", 45}});
    PagedList *list = view->list();
    EXPECT_EQ(cell(list, 0, "regime"), QStringLiteral("Simples Nacional"));
    EXPECT_EQ(cell(list, 1, "regime"), QStringLiteral("Isento/MEI"));
    EXPECT_EQ(cell(list, 2, "regime"), QStringLiteral("5"));
    EXPECT_EQ(cell(list, 0, "cfop"), QStringLiteral("5102"));
    EXPECT_EQ(cell(list, 1, "cfop"), QStringLiteral("—")); // 0 is none
    EXPECT_EQ(cell(list, 0, "icms"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 2, "icms"), QStringLiteral("1,86%"));
    EXPECT_EQ(cell(list, 1, "total_produtos"), QStringLiteral("0"));
    EXPECT_EQ(list->pageCount(), 3);

    // Next asks for pagina 2 with the same limit of 20.
    find<QPushButton>(list, "listNext")->click();
    settle();
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")), (QJsonObject{{"pagina", 2}, {"limite", 20}}));
    // A failed load shows the error box and keeps the rows.
    h.refuse(h.indexOf(QStringLiteral("trib.listar")), QStringLiteral("Banco indisponível"));
    // The refusal's own message becomes the list's error text, and the three rows already shown
    // stay in the model.
    EXPECT_EQ(list->errorText(), QStringLiteral("Banco indisponível"));
    EXPECT_EQ(list->model()->rowCount(), 3);

    // The trailing blank of "simp " is dropped from busca, and a new search goes back to page 1.
    QTest::keyClicks(find<QLineEdit>(list, "listSearch"), QStringLiteral("simp "));
    settle();
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")),
              (QJsonObject{{"busca", "simp"}, {"pagina", 1}, {"limite", 20}}));
}

// A new rule with only its name filled in sends 27 keys built from the editor's defaults. Blank
// CFOPs go as null, while a blank CST such as cstipi goes as an empty string.
TEST_F(ProductTaxTest, NewRuleSavedWithItsNameAloneSendsTheDefaults)
{
    view->openEditor();
    ProductTaxEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Nova Tributação"));
    EXPECT_EQ(editor->tabs()->count(), 4);
    // The editor opens with cfop prefilled as 5102. cfop_f is sent as 5202 without being typed.
    EXPECT_EQ(field<QLineEdit>("cfop")->text(), QStringLiteral("5102"));
    field<QLineEdit>("nome")->setText(QStringLiteral("Simples 5102"));
    editor->submitButton()->click();
    settle();
    ASSERT_EQ(h.count(QStringLiteral("trib.novo")), 1);
    const QJsonObject sent = h.lastParams(QStringLiteral("trib.novo"));
    // 27 is the same key count that taxrule::forInventory produces in the last test.
    EXPECT_EQ(sent.size(), 27);
    EXPECT_EQ(sent.value("cfop"), QJsonValue(5102));
    EXPECT_EQ(sent.value("cfop_f"), QJsonValue(5202));
    EXPECT_TRUE(sent.value("cfop_st").isNull());
    EXPECT_EQ(sent.value("tribicms"), QStringLiteral("40"));
    EXPECT_EQ(sent.value("bcicms").toDouble(), 100);
    EXPECT_EQ(sent.value("cstpis"), QStringLiteral("07"));
    EXPECT_EQ(sent.value("cstcofins"), QStringLiteral("07"));
    EXPECT_EQ(sent.value("cstipi"), QString()); // empty CSTs as empty text here
    EXPECT_EQ(sent.value("aliqcupom"), QStringLiteral("II"));
    EXPECT_EQ(sent.value("natop"), QStringLiteral("VENDAS"));
    EXPECT_EQ(sent.value("orig"), QStringLiteral("0"));
    EXPECT_EQ(sent.value("regime"), QJsonValue(0));
    EXPECT_EQ(sent.value("cfopaut"), QJsonValue(false));
    // Refused: the editor stays with the message.
    h.refuse(h.indexOf(QStringLiteral("trib.novo")), {});
    // A refusal with no message keeps the editor open with the generic text "Erro ao salvar".
    ASSERT_TRUE(view->editor());
    EXPECT_EQ(editor->errorText(), QStringLiteral("Erro ao salvar"));
    // Submitting again sends a second trib.novo, and okLast answers that latest one.
    editor->submitButton()->click();
    settle();
    // The list requests are counted first so that the reload after a successful save shows up as
    // one more request.
    const int lists = h.count(QStringLiteral("trib.listar"));
    h.okLast(QStringLiteral("trib.novo"), {{"id", 3}});
    // A successful save closes the editor and reloads the list from page 1.
    EXPECT_FALSE(view->editor());
    EXPECT_EQ(h.count(QStringLiteral("trib.listar")), lists + 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")).value("pagina"), QJsonValue(1));
}

// Each case opens a fresh editor, fills in the name and types one field. "51O2" has a letter O and
// is refused, and "5102000000" has ten digits. A blank cfop_st is sent as null, "abc" in icms is
// sent as 0, and "1.234,5" is read as 1234.5.
TEST_F(ProductTaxTest, TypedFieldsAreCheckedAtTheFieldNothingSent)
{
    const struct
    {
        const char *key;
        const char *typed;
        // An empty string marks a case where the save is expected to go out.
        const char *error; // "" when the save goes out
        const char *sentKey;
        QJsonValue sent;
    } cases[] = {
        {"cfop", "51O2", "CFOP Saída deve conter só números", "", {}},
        {"cfop_f", "5102000000", "CFOP Devolução deve ter 4 dígitos", "", {}},
        {"cfop_st", " ", "", "cfop_st", QJsonValue()},
        {"icms", "abc", "", "icms", 0},
        {"icms", "12,5", "", "icms", 12.5},
        {"vl_fethab", "1.234,5", "", "vl_fethab", 1234.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        view->openEditor();
        ProductTaxEditor *editor = view->editor();
        ASSERT_TRUE(editor);
        field<QLineEdit>("nome")->setText(QStringLiteral("Regra"));
        field<QLineEdit>(c.key)->setText(QLatin1String(c.typed));
        const int before = h.count(QStringLiteral("trib.novo"));
        editor->submitButton()->click();
        settle();
        // True when the error text is not empty, so this case must block the save.
        if (*c.error) {
            EXPECT_EQ(h.count(QStringLiteral("trib.novo")), before);
            EXPECT_EQ(editor->fieldError(field<QLineEdit>(c.key)), QString::fromUtf8(c.error));
            EXPECT_EQ(field<QLineEdit>(c.key)->text(), QLatin1String(c.typed)); // never erased
            // After a field error the editor shows its first tab.
            EXPECT_EQ(editor->tabs()->currentIndex(), 0);
        } else {
            ASSERT_EQ(h.count(QStringLiteral("trib.novo")), before + 1);
            EXPECT_EQ(h.lastParams(QStringLiteral("trib.novo")).value(QLatin1String(c.sentKey)), c.sent);
            // Answering both the save and the reload that follows closes the editor, and continue
            // skips the cleanup below.
            h.okLast(QStringLiteral("trib.novo"));
            h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray()}, {"total", 0}});
            EXPECT_FALSE(view->editor());
            continue;
        }
        // A refused case leaves its typed text in the editor. The editor is marked clean and
        // rejected so the next case opens a new one.
        editor->markClean();
        editor->reject();
        settle();
    }
    // A blank name is refused at the field.
    view->openEditor();
    view->editor()->submitButton()->click();
    settle();
    EXPECT_EQ(view->editor()->fieldError(field<QLineEdit>("nome")), QStringLiteral("Nome é obrigatório"));
}

// Opening a row asks trib.obter for that id. Save stays disabled until the record arrives.
TEST_F(ProductTaxTest, LoadedRuleIsNormalisedAndAFailedLoadLeavesOnlyCancel)
{
    h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray{row(9, "ST", 3, 0, 0, 4)}}, {"total", 1}});
    view->list()->openRow(0);
    ProductTaxEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Tributação #9"));
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.obter")), (QJsonObject{{"id", 9}}));
    EXPECT_FALSE(editor->submitButton()->isEnabled()); // nothing to save until it is here

    // A load refused without a message shows "Erro" and keeps save disabled while cancel works.
    // Clicking save then sends no trib.alterar.
    h.refuse(h.indexOf(QStringLiteral("trib.obter")), {});
    EXPECT_EQ(editor->errorText(), QStringLiteral("Erro"));
    EXPECT_FALSE(editor->submitButton()->isEnabled());
    EXPECT_TRUE(editor->cancelButton()->isEnabled());
    editor->submitButton()->click();
    settle();
    EXPECT_EQ(h.count(QStringLiteral("trib.alterar")), 0);

    // "Tentar novamente" loads it again.
    editor->errorActionButton()->click();
    settle();
    // The record holds nulls and a cfop of 0. The editor shows cfop empty, fills bcicms with 100
    // and natop with VENDAS, and names regime 3 "Isento/MEI" and tipicms 5 "ST isento".
    h.okLast(QStringLiteral("trib.obter"), {{"trib", QJsonObject{{"id", 9},
                                                                 {"nome", "ST"},
                                                                 {"regime", 3},
                                                                 {"tipicms", 5},
                                                                 {"cfop", 0},
                                                                 {"cfop_f", 5411},
                                                                 {"cfop_st", QJsonValue()},
                                                                 {"tribicms", "60"},
                                                                 {"cstipi", QJsonValue()},
                                                                 {"bcicms", QJsonValue()},
                                                                 {"natop", QJsonValue()},
                                                                 {"aliqcupom", QJsonValue()},
                                                                 {"codemp", 1},
                                                                 {"total_produtos", 4}}}});
    EXPECT_TRUE(editor->submitButton()->isEnabled());
    EXPECT_EQ(field<QComboBox>("regime")->currentText(), QStringLiteral("Isento/MEI"));
    EXPECT_EQ(field<QComboBox>("tipicms")->currentText(), QStringLiteral("ST isento"));
    EXPECT_EQ(field<QLineEdit>("cfop")->text(), QString()); // 0 is none
    EXPECT_EQ(field<QLineEdit>("cfop_f")->text(), QStringLiteral("5411"));
    EXPECT_EQ(field<QLineEdit>("bcicms")->text(), QStringLiteral("100"));
    EXPECT_EQ(field<QLineEdit>("natop")->text(), QStringLiteral("VENDAS"));
    // The header label shows the loaded name.
    EXPECT_EQ(find<QLabel>(editor, "taxRuleName")->text(), QStringLiteral("ST"));

    editor->submitButton()->click();
    settle();
    // The update carries the id and sends the empty cfop as null. It keeps cfop_f and tipicms and
    // leaves out codemp and total_produtos, which arrived only with the load.
    const QJsonObject sent = h.lastParams(QStringLiteral("trib.alterar"));
    EXPECT_EQ(sent.value("id"), QJsonValue(9));
    EXPECT_TRUE(sent.value("cfop").isNull());
    EXPECT_EQ(sent.value("cfop_f"), QJsonValue(5411));
    EXPECT_EQ(sent.value("tipicms"), QJsonValue(5));
    EXPECT_FALSE(sent.contains("codemp"));
    EXPECT_FALSE(sent.contains("total_produtos"));
}

// Deleting quotes the rule's name in the confirmation, and saying yes sends trib.excluir with the
// id. While that request is pending, runAction("delete") on the same row returns false.
TEST_F(ProductTaxTest, DeleteSpinsTheRowAndShowsARefusal)
{
    h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray{row(4, "Usada", 0, 5102, 0, 3)}}, {"total", 1}});
    view->list()->deleteRow(0);
    QString question;
    ASSERT_TRUE(answerConfirmation(view, true, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir a tributação \"Usada\"?"));
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.excluir")), (QJsonObject{{"id", 4}}));
    EXPECT_FALSE(view->list()->runAction(QStringLiteral("delete"), 0));
    // The refusal's message goes to a toast, the row stays, and the row is no longer busy.
    h.refuse(h.indexOf(QStringLiteral("trib.excluir")), QStringLiteral("Tributação usada por 3 produto(s)"));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Tributação usada por 3 produto(s)")));
    EXPECT_EQ(view->list()->model()->rowCount(), 1);
    // No longer busy: it can be asked again.
    EXPECT_TRUE(view->list()->runAction(QStringLiteral("delete"), 0));
    // Answering no closes the second confirmation.
    EXPECT_TRUE(answerConfirmation(view, false));
}

// forInventory fills in all 27 keys. It turns the number 5102.0 into the text "5102", and turns
// "0" or a missing CFOP into empty text. readCfop accepts blank as null and trims blanks, but
// refuses points, five digits and a minus sign. readNumber reads a comma decimal and gives 0 for
// unreadable text.
TEST(TaxRuleRecord, InventoryNormalisationAndCfopReading)
{
    const QJsonObject normal = taxrule::forInventory(QJsonObject{{"cfop", 5102.0}, {"cfop_st", "0"}, {"icms", 7}});
    EXPECT_EQ(normal.value("cfop"), QStringLiteral("5102"));
    EXPECT_EQ(normal.value("cfop_f"), QString());
    EXPECT_EQ(normal.value("cfop_st"), QString());
    EXPECT_EQ(normal.value("icms").toDouble(), 7);
    EXPECT_EQ(normal.value("bcicms").toDouble(), 100);
    EXPECT_EQ(normal.value("tribicms"), QString());
    EXPECT_EQ(normal.value("aliqcupom"), QStringLiteral("II"));
    EXPECT_EQ(normal.size(), 27);
    const struct
    {
        const char *typed;
        bool ok;
        QJsonValue value;
    } cfops[] = {{"", true, QJsonValue()},
                 {" 5102 ", true, 5102},
                 {"5.102", false, {}},
                 {"51020", false, {}},
                 {"-510", false, {}}};
    for (const auto &c : cfops) {
        const taxrule::CfopReading r = taxrule::readCfop(QLatin1String(c.typed));
        EXPECT_EQ(r.ok, c.ok) << c.typed;
        EXPECT_EQ(r.value, c.value) << c.typed;
    }
    EXPECT_EQ(taxrule::readNumber(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(taxrule::readNumber(QStringLiteral("garbage")), 0);
}

} // namespace
