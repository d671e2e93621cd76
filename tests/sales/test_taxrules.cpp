// The Sales tax screen against a scripted session: the code tables loaded
// once for the editor's selects, the rule list, the rule editor's values
// (nulls, rates, stored codes the tables lack) and the five code tables
// declared over ReferenceTable.

#include "tests/support/listfixture.h"
#include "ui/sales/taxruleeditor.h"
#include "ui/sales/taxrulesview.h"
#include "ui/shell/widgets/collapsiblesection.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/referencetable.h"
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
using namespace orvala::sales;

namespace {

// A stored rule as the list returns it. cfop 9999 and tribicms_st 99 match no entry in the lookups
// answered below, and tribicms_fs, cfop_st and cstipi are null. codemp and total_produtos are list
// keys that an edit does not send back.
QJsonObject ruleRow()
{
    return QJsonObject{{"id", 7},
                       {"codemp", 1},
                       {"total_produtos", 12},
                       {"nome", "Revenda"},
                       {"natop", "VENDAS"},
                       {"regime", 0},
                       {"tipo", 2},
                       {"orig", "0"},
                       {"tribicms", "102"},
                       {"tipicms", 0},
                       {"icms", 0},
                       {"subicms", 0},
                       {"bcicms", 100},
                       {"tribicms_st", "99"},
                       {"tribicms_fs", QJsonValue()},
                       {"cfop", 9999},
                       {"cfop_f", 6102},
                       {"cfop_st", QJsonValue()},
                       {"cfopaut", false},
                       {"cstipi", QJsonValue()},
                       {"ipi", 0},
                       {"cstpis", "07"},
                       {"pis", 0},
                       {"cstcofins", "07"},
                       {"cofins", 0},
                       {"iss", 0},
                       {"aliq_icms_cte", 0},
                       {"aliqcupom", "II"},
                       {"vl_fethab", 0},
                       {"vl_iago", 0}};
}

class TaxRulesTest : public ListFixture
{
protected:
    // Builds the view inside host. Construction sends trib.listar and the four code-table lists at
    // once; cfop.listar follows only after those four are answered.
    void SetUp() override
    {
        host.resize(1300, 800);
        toasts = new ToastHost(&host);
        view = new TaxRulesView(h.catalogue, toasts, &host);
        view->resize(1300, 800);
        host.show();
        settle();
        watchModels(view);
    }
    // Answers the four code tables with small lists, each using its own keys; cstipi carries its
    // code in id next to a numeric cod. With fail set, cstpiscofins is refused while the other
    // three still succeed.
    void answerLookups(bool fail = false)
    {
        h.okLast(QStringLiteral("csticms.listar"),
                 {{"items", QJsonArray{QJsonObject{{"id", 1}, {"codtrib", "00"}, {"nome", "Tributada"}},
                                       QJsonObject{{"id", 2}, {"codtrib", "102"}, {"nome", "Simples"}}}}});
        h.okLast(QStringLiteral("cstipi.listar"),
                 {{"items", QJsonArray{QJsonObject{{"cod", 1}, {"id", "53"}, {"nome", "Não tributada"}}}}});
        if (fail)
            h.refuse(h.indexOf(QStringLiteral("cstpiscofins.listar")), QStringLiteral("Falhou"));
        else
            h.okLast(QStringLiteral("cstpiscofins.listar"),
                     {{"items", QJsonArray{QJsonObject{{"id", "07"}, {"nome", "Isenta"}}}}});
        h.okLast(QStringLiteral("origemprd.listar"),
                 {{"items", QJsonArray{QJsonObject{{"id", 1}, {"codigo", "0"}, {"nome", "Nacional"}}}}});
    }
    // Two CFOPs, 5102 and 6102; the 9999 in ruleRow is not among them.
    void answerCfop()
    {
        h.okLast(QStringLiteral("cfop.listar"),
                 {{"items", QJsonArray{QJsonObject{{"id", 1}, {"codop", 5102}, {"nome", "Venda"}},
                                       QJsonObject{{"id", 2}, {"codop", 6102}, {"nome", "Venda fora"}}}}});
    }
    template <typename T>
    T *field(const char *key)
    {
        // Finds an editor field by the object name field_ plus its key, or returns null while no
        // editor is open.
        return view->editor() ? find<T>(view->editor(), QByteArray(QByteArray("field_") + key).constData()) : nullptr;
    }

    QWidget host;
    ToastHost *toasts = nullptr;
    TaxRulesView *view = nullptr;
};

TEST_F(TaxRulesTest, CodeTablesForTheSelectsLoadOnceFourTogetherThenCfop)
{
    // trib.listar is sent once with empty params at construction.
    EXPECT_EQ(h.count(QStringLiteral("trib.listar")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")), QJsonObject());
    for (const char *command : {"csticms.listar", "cstipi.listar", "cstpiscofins.listar", "origemprd.listar"}) {
        EXPECT_EQ(h.count(QLatin1String(command)), 1) << command;
        EXPECT_EQ(h.lastParams(QLatin1String(command)), QJsonObject()) << command;
    }
    EXPECT_EQ(h.count(QStringLiteral("cfop.listar")), 0); // after the four
    answerLookups();
    // Answering the four sends cfop.listar with a limit of 500.
    ASSERT_EQ(h.count(QStringLiteral("cfop.listar")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("cfop.listar")), (QJsonObject{{"limit", 500}}));
    answerCfop();
    EXPECT_EQ(view->lookups().csticms.size(), 2);
    EXPECT_EQ(view->lookups().cstpiscofins.size(), 1);
    EXPECT_EQ(view->lookups().cfop.size(), 2);
    EXPECT_TRUE(toasts->texts().isEmpty());
}

TEST_F(TaxRulesTest, OneFailedCodeTableLeavesAllFourEmptyAndSaysNothing)
{
    // The four are taken together: one refusal leaves all of them empty, even those answered. cfop
    // still loads its two rows, and no toast or list error appears.
    answerLookups(true);
    answerCfop();
    EXPECT_TRUE(view->lookups().csticms.isEmpty());
    EXPECT_TRUE(view->lookups().cstipi.isEmpty());
    EXPECT_TRUE(view->lookups().origemprd.isEmpty());
    EXPECT_EQ(view->lookups().cfop.size(), 2);
    EXPECT_TRUE(toasts->texts().isEmpty());
    EXPECT_TRUE(view->rules()->errorText().isEmpty());
}

TEST_F(TaxRulesTest, RuleListShowsLabelsDashesAndSearchesAsTyped)
{
    // Row 8 holds the odd values: an unknown regime 7, an empty natop, an ICMS rate of 12.5, and a
    // null cfop and product count. Row 9 has regime 3.
    QJsonObject odd = ruleRow();
    odd.insert("id", 8);
    odd.insert("regime", 7);
    odd.insert("natop", "");
    odd.insert("icms", 12.5);
    odd.insert("cfop", QJsonValue());
    odd.insert("total_produtos", QJsonValue());
    QJsonObject exempt = ruleRow();
    exempt.insert("id", 9);
    exempt.insert("regime", 3);
    h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray{ruleRow(), odd, exempt}}});
    PagedList *list = view->rules();
    // Regime 0 reads Simples Nacional, 3 reads Isento / Não contribuinte, and an unknown 7 shows
    // as stored. A zero rate and a null or empty value show a dash, while a nonzero rate shows
    // with a comma and %.
    EXPECT_EQ(cell(list, 0, "regime"), QStringLiteral("Simples Nacional"));
    EXPECT_EQ(cell(list, 0, "icms"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 0, "cfop"), QStringLiteral("9999"));
    EXPECT_EQ(cell(list, 0, "total_produtos"), QStringLiteral("12"));
    EXPECT_EQ(cell(list, 1, "regime"), QStringLiteral("7"));
    EXPECT_EQ(cell(list, 1, "natop"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 1, "icms"), QStringLiteral("12,5%"));
    EXPECT_EQ(cell(list, 1, "cfop"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 1, "total_produtos"), QStringLiteral("—"));
    EXPECT_EQ(cell(list, 2, "regime"), QStringLiteral("Isento / Não contribuinte"));

    auto *search = find<QLineEdit>(list, "listSearch");
    // The search is trimmed before sending: a leading blank is dropped, and a text of only blanks
    // sends no busca key at all.
    QTest::keyClicks(search, QStringLiteral(" sim"));
    settle();
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")), (QJsonObject{{"busca", "sim"}}));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("   "));
    settle();
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.listar")), QJsonObject());
}

TEST_F(TaxRulesTest, NewRuleStartsFromTheDefaultsAndSendsNullsAndReadRates)
{
    answerLookups();
    answerCfop();
    view->openEditor();
    TaxRuleEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Nova Tributação"));
    EXPECT_EQ(editor->submitButton()->text(), QStringLiteral("Cadastrar"));
    const QList<CollapsibleSection *> sections = editor->sections();
    // Five collapsible sections, with only the first two open.
    ASSERT_EQ(sections.size(), 5);
    const bool open[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sections.at(i)->isExpanded(), open[i]) << i;

    // A name of blanks sends nothing.
    QTest::keyClicks(field<QLineEdit>("nome"), QStringLiteral("   "));
    editor->submitButton()->click();
    settle();
    EXPECT_EQ(h.count(QStringLiteral("trib.novo")), 0);
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Nome é obrigatório")));

    field<QLineEdit>("nome")->setText(QStringLiteral("ICMS 12%"));
    // Rates read with a comma decimal and dot thousands: 12,5 → 12.5 and 1.234,5 → 1234.5, while
    // the unreadable abc sends 0.
    field<QLineEdit>("icms")->setText(QStringLiteral("12,5"));
    field<QLineEdit>("ipi")->setText(QStringLiteral("abc"));
    field<QLineEdit>("pis")->setText(QStringLiteral("1.234,5"));
    field<LookupSelect>("cfop")->setCurrentIndex(1); // 5102
    // Choosing an entry and then going back to index 0, the none entry, sends null; so does
    // cfop_f, which was never touched.
    field<LookupSelect>("tribicms_st")->setCurrentIndex(2);
    field<LookupSelect>("tribicms_st")->setCurrentIndex(0); // back to "— nenhum —"
    editor->submitButton()->click();
    settle();
    ASSERT_EQ(h.count(QStringLiteral("trib.novo")), 1);
    const QJsonObject sent = h.lastParams(QStringLiteral("trib.novo"));
    EXPECT_EQ(sent.value("nome"), QStringLiteral("ICMS 12%"));
    EXPECT_EQ(sent.value("icms").toDouble(), 12.5);
    EXPECT_EQ(sent.value("ipi").toDouble(), 0); // not a number: 0
    EXPECT_EQ(sent.value("pis").toDouble(), 1234.5);
    EXPECT_EQ(sent.value("cfop"), QJsonValue(5102));
    EXPECT_TRUE(sent.value("tribicms_st").isNull());
    EXPECT_TRUE(sent.value("cfop_f").isNull());
    // Untouched code selects send the new rule's defaults, tribicms 00 and orig 0, and a new rule
    // sends no id.
    EXPECT_EQ(sent.value("tribicms"), QStringLiteral("00"));
    EXPECT_EQ(sent.value("orig"), QStringLiteral("0"));
    EXPECT_FALSE(sent.contains("id"));
    // While the create is pending, the submit button reads Salvando...
    EXPECT_EQ(editor->submitButton()->text(), QStringLiteral("Salvando..."));

    // A refusal keeps the editor and what was typed.
    h.refuse(h.indexOf(QStringLiteral("trib.novo")), QStringLiteral("Alíq. ICMS (%) deve estar entre 0 e 100"),
             {{"campo", "icms"}});
    ASSERT_TRUE(view->editor());
    EXPECT_EQ(field<QLineEdit>("icms")->text(), QStringLiteral("12,5"));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Alíq. ICMS (%) deve estar entre 0 e 100")));
    // The refusal's campo icms also puts an error on that field.
    EXPECT_FALSE(editor->fieldError(field<QLineEdit>("icms")).isEmpty());

    editor->submitButton()->click();
    settle();
    // The list count is taken before answering, so the success must add exactly one reload of
    // trib.listar.
    const int lists = h.count(QStringLiteral("trib.listar"));
    // Success closes the editor and raises the created toast.
    h.okLast(QStringLiteral("trib.novo"), {{"id", 40}});
    EXPECT_FALSE(view->editor());
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Tributação cadastrada!")));
    EXPECT_EQ(h.count(QStringLiteral("trib.listar")), lists + 1);
}

TEST_F(TaxRulesTest, RenamingKeepsCodesTheTablesLackAndSendsTheLoadedId)
{
    answerLookups();
    answerCfop();
    h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray{ruleRow()}}});
    // The edit action on row 0 opens the editor filled from that row.
    ASSERT_TRUE(view->rules()->runAction(QStringLiteral("edit"), 0));
    TaxRuleEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar Tributação"));
    EXPECT_EQ(editor->submitButton()->text(), QStringLiteral("Salvar alterações"));
    // Codes the lookups lack stay selected, marked (não listado). 6102 is listed and shows as code
    // – name, and the null cstipi selects the none entry.
    EXPECT_EQ(field<LookupSelect>("cfop")->currentText(), QStringLiteral("9999 (não listado)"));
    EXPECT_EQ(field<LookupSelect>("tribicms_st")->currentText(), QStringLiteral("99 (não listado)"));
    EXPECT_EQ(field<LookupSelect>("cfop_f")->currentText(), QStringLiteral("6102 – Venda fora"));
    EXPECT_EQ(field<LookupSelect>("cstipi")->currentText(), QStringLiteral("— nenhum —"));

    field<QLineEdit>("nome")->setText(QStringLiteral("Revenda SP"));
    editor->submitButton()->click();
    settle();
    // Only the name changed, yet the update sends the loaded id 7 and every stored code, listed or
    // not, unchanged. codemp and total_produtos from the list row are left out.
    const QJsonObject sent = h.lastParams(QStringLiteral("trib.alterar"));
    EXPECT_EQ(sent.value("id"), QJsonValue(7));
    EXPECT_EQ(sent.value("nome"), QStringLiteral("Revenda SP"));
    EXPECT_EQ(sent.value("cfop"), QJsonValue(9999));
    EXPECT_EQ(sent.value("tribicms_st"), QStringLiteral("99"));
    EXPECT_EQ(sent.value("cstpis"), QStringLiteral("07"));
    EXPECT_EQ(sent.value("tipo"), QJsonValue(2)); // not on this screen: as loaded
    EXPECT_FALSE(sent.contains("codemp"));
    EXPECT_FALSE(sent.contains("total_produtos"));
    h.okLast(QStringLiteral("trib.alterar"));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Tributação atualizada!")));
}

TEST_F(TaxRulesTest, DeleteAsksNamingTheRuleAndShowsARefusal)
{
    h.okLast(QStringLiteral("trib.listar"), {{"items", QJsonArray{ruleRow()}}});
    // Deleting asks first: the question names the rule, and the yes answer sends its id alone.
    view->rules()->deleteRow(0);
    QString question;
    ASSERT_TRUE(answerConfirmation(view, true, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir Revenda?\nEsta ação não pode ser desfeita."));
    EXPECT_EQ(h.lastParams(QStringLiteral("trib.excluir")), (QJsonObject{{"id", 7}}));
    EXPECT_FALSE(view->rules()->runAction(QStringLiteral("delete"), 0)); // busy while on its way
    // The refusal's message appears as a toast, and the row stays in the list.
    h.refuse(h.indexOf(QStringLiteral("trib.excluir")), QStringLiteral("Tributação usada por 12 produto(s)"));
    EXPECT_TRUE(toasts->texts().contains(QStringLiteral("Tributação usada por 12 produto(s)")));
    EXPECT_EQ(view->rules()->model()->rowCount(), 1);
}

// The five code tables, one row each: the tab, the rows a search keeps, the
// form's refusals and what create, change and delete send.
struct CodeTableCase
{
    // Index of the view's tab; code tables start at tab 1, so codeTables().at(tab - 1) is this
    // case's table.
    int tab;
    // Command prefix, under which listar, novo, alterar and excluir are sent.
    const char *list;
    QJsonArray rows;
    // Text typed into the table's search; kept is how many of rows remain after the local filter.
    const char *search;
    int kept;
    QList<std::pair<QString, QString>> badCodes; // typed code → nothing sent
    // Record key of the code editor: codop, codtrib, id or codigo.
    const char *codeField;
    QString newCode;
    QJsonObject created; // params of novo
    QJsonObject changed; // params of alterar, the first row renamed "Nova descrição"
    // Params of excluir: the row's key alone, cod for cstipi and id for the others.
    QJsonObject deleted;
    // The confirmation text, which names the table's label and the row's code.
    QString question;
};

TEST_F(TaxRulesTest, CodeTablesSearchValidateAndSendTheirKeys)
{
    answerLookups();
    answerCfop();
    const QString name = QStringLiteral("Nova descrição");
    // cfop, csticms and origemprd address rows by a numeric id. cstipi uses cod while its code is
    // the string id, and cstpiscofins uses id, which is its code. Only CFOP sends its code as a
    // number.
    const CodeTableCase cases[] = {
        {1,
         "cfop",
         QJsonArray{QJsonObject{{"id", 3}, {"codop", 5102}, {"nome", "Venda"}},
                    QJsonObject{{"id", 4}, {"codop", 1949}, {"nome", "Outra entrada 51"}},
                    QJsonObject{{"id", 5}, {"codop", 6102}, {"nome", "Venda fora"}}},
         "51",
         2,
         {{"0", ""}, {"abc", ""}, {"", ""}},
         "codop",
         "5405",
         QJsonObject{{"codop", 5405}, {"nome", name}},
         QJsonObject{{"id", 3}, {"codop", 5102}, {"nome", name}},
         QJsonObject{{"id", 3}},
         QStringLiteral("Excluir CFOP 5102?\nEsta ação não pode ser desfeita.")},
        {2,
         "csticms",
         QJsonArray{QJsonObject{{"id", 8}, {"codtrib", "00"}, {"nome", "Tributada"}},
                    QJsonObject{{"id", 9}, {"codtrib", "40"}, {"nome", "ISENTA"}}},
         "isen",
         1,
         {{"", ""}},
         "codtrib",
         "41",
         QJsonObject{{"codtrib", "41"}, {"nome", name}},
         QJsonObject{{"id", 8}, {"codtrib", "00"}, {"nome", name}},
         QJsonObject{{"id", 8}},
         QStringLiteral("Excluir CST 00?\nEsta ação não pode ser desfeita.")},
        {3,
         "cstipi",
         QJsonArray{QJsonObject{{"cod", 21}, {"id", "53"}, {"nome", "Saída não tributada"}},
                    QJsonObject{{"cod", 22}, {"id", "99"}, {"nome", "Outras"}}},
         "5",
         1,
         {{"", ""}},
         "id",
         "50",
         QJsonObject{{"id", "50"}, {"nome", name}},
         QJsonObject{{"cod", 21}, {"id", "53"}, {"nome", name}},
         QJsonObject{{"cod", 21}},
         QStringLiteral("Excluir CST IPI 53?\nEsta ação não pode ser desfeita.")},
        {4,
         "cstpiscofins",
         QJsonArray{QJsonObject{{"id", "07"}, {"nome", "Isenta"}}, QJsonObject{{"id", "01"}, {"nome", "Básica"}}},
         "0",
         2,
         {{"", ""}},
         "id",
         "49",
         QJsonObject{{"id", "49"}, {"nome", name}},
         QJsonObject{{"id", "07"}, {"nome", name}},
         QJsonObject{{"id", "07"}},
         QStringLiteral("Excluir CST PIS/COFINS 07?\nEsta ação não pode ser desfeita.")},
        {5,
         "origemprd",
         QJsonArray{QJsonObject{{"id", 31}, {"codigo", "0"}, {"nome", "Nacional"}},
                    QJsonObject{{"id", 32}, {"codigo", "1"}, {"nome", "Estrangeira"}}},
         "EST",
         1,
         {{"", ""}},
         "codigo",
         "2",
         QJsonObject{{"codigo", "2"}, {"nome", name}},
         QJsonObject{{"id", 31}, {"codigo", "0"}, {"nome", name}},
         QJsonObject{{"id", 31}},
         QStringLiteral("Excluir Origem 0?\nEsta ação não pode ser desfeita.")},
    };
    for (const CodeTableCase &c : cases) {
        SCOPED_TRACE(c.list);
        const QString module = QLatin1String(c.list);
        view->tabs()->setCurrentIndex(c.tab);
        settle();
        ReferenceTable *table = view->codeTables().at(c.tab - 1);
        ASSERT_EQ(h.count(module + QStringLiteral(".listar")), 2); // the selects' load, then the tab
        h.okLast(module + QStringLiteral(".listar"), {{"items", c.rows}});
        EXPECT_EQ(table->list()->model()->rowCount(), c.rows.size());

        // The server searches, and the rows are filtered here too.
        auto *search = find<QLineEdit>(table, "listSearch");
        QTest::keyClicks(search, QLatin1String(c.search));
        settle();
        // The search is sent as busca, and the answer is filtered here as well. With the full rows
        // returned, 51 keeps CFOP 5102 by code and Outra entrada 51 by name but drops 6102, and
        // isen matches ISENTA whatever the case.
        EXPECT_EQ(h.lastParams(module + QStringLiteral(".listar")).value("busca").toString(), QLatin1String(c.search));
        h.okLast(module + QStringLiteral(".listar"), {{"items", c.rows}});
        EXPECT_EQ(table->list()->model()->rowCount(), c.kept);
        // Clearing the search reloads the list, which is answered with the full rows.
        search->clear();
        settle();
        h.okLast(module + QStringLiteral(".listar"), {{"items", c.rows}});

        // A blank or unreadable code is refused here.
        table->openCreate();
        ASSERT_TRUE(table->form());
        // Each bad code is refused before sending, with the same toast; for CFOP, 0 and abc are
        // refused too, not only a blank.
        for (const auto &[code, unused] : c.badCodes) {
            auto *codeEdit = qobject_cast<QLineEdit *>(table->editor(QLatin1String(c.codeField)));
            codeEdit->setText(code);
            qobject_cast<QLineEdit *>(table->editor("nome"))->setText(name);
            table->form()->submitButton()->click();
            settle();
            EXPECT_EQ(h.count(module + QStringLiteral(".novo")), 0) << qPrintable(code);
            EXPECT_EQ(toasts->texts().last(), QStringLiteral("Preencha código e nome")) << qPrintable(code);
        }
        qobject_cast<QLineEdit *>(table->editor(QLatin1String(c.codeField)))->setText(c.newCode);
        table->form()->submitButton()->click();
        settle();
        // A valid code creates the row with code and name only, CFOP's code as the number 5405.
        EXPECT_EQ(h.lastParams(module + QStringLiteral(".novo")), c.created);
        h.okLast(module + QStringLiteral(".novo"));
        // Success closes the form and reloads the list, answered here.
        EXPECT_FALSE(table->form());
        h.okLast(module + QStringLiteral(".listar"), {{"items", c.rows}});

        // A change names the row by its key; the PIS/COFINS code is its key
        // and cannot be changed.
        table->openEdit(c.rows.first().toObject());
        ASSERT_TRUE(table->form());
        // In an edit the code editor stays enabled, except for cstpiscofins, whose code is its
        // key.
        EXPECT_EQ(table->editor(QLatin1String(c.codeField))->isEnabled(), module != u"cstpiscofins");
        qobject_cast<QLineEdit *>(table->editor("nome"))->setText(name);
        table->form()->submitButton()->click();
        settle();
        // The change sends the row's key, its code as loaded and the new name.
        EXPECT_EQ(h.lastParams(module + QStringLiteral(".alterar")), c.changed);
        h.okLast(module + QStringLiteral(".alterar"));
        h.okLast(module + QStringLiteral(".listar"), {{"items", c.rows}});

        // Delete asks for confirmation, sends the row's key, and shows the server's refusal as the
        // latest toast.
        table->list()->deleteRow(0);
        QString question;
        ASSERT_TRUE(answerConfirmation(view, true, &question));
        EXPECT_EQ(question, c.question);
        EXPECT_EQ(h.lastParams(module + QStringLiteral(".excluir")), c.deleted);
        h.refuse(h.indexOf(module + QStringLiteral(".excluir")), QStringLiteral("Em uso"));
        EXPECT_EQ(toasts->texts().last(), QStringLiteral("Em uso"));
    }
}

} // namespace
