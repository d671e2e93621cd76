/*
 * Tests ReferenceTable through a CFOP table built from a ReferenceTableSpec. The fixture describes
 * four fields, the cfop commands and a delete question. It places the table under a host with a
 * ToastHost and shows it, which sends the first cfop.listar. Each test answers that list through
 * h. It then drives the add form, the edit form opened with Enter and the delete action. It checks
 * what is sent, what the form, error line and toasts show after success, a refusal or a failure,
 * and when the list is requested again. A last test builds its own spec for client-side filtering
 * and the custom form texts.
 */
#include "tests/support/listfixture.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/listcolumns.h"
#include "ui/shell/widgets/referencetable.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orvala;
using namespace orvala::test;

namespace {

// Combines module and command with a dot, the form in which the harness counts and answers
// requests.
const QString kList = QStringLiteral("cfop.listar");

// Builds a row with all five columns. id is what edit and delete send, and codop is what the
// delete question names.
QJsonObject cfop(int id, int codop, const QString &nome, const QString &tipo, bool ativo)
{
    return QJsonObject{{"id", id}, {"codop", codop}, {"nome", nome}, {"tipo", tipo}, {"ativo", ativo}};
}

class ReferenceTableTest : public ListFixture
{
protected:
    ReferenceTableTest()
    {
        host.resize(1000, 700);
        toasts = new ToastHost(&host);

        ReferenceTableSpec s;
        s.title = QStringLiteral("CFOP");
        s.noneText = QStringLiteral("Nenhum CFOP");
        s.emptyText = QStringLiteral("Nenhum CFOP cadastrado");
        s.errorFallback = QStringLiteral("Erro ao carregar CFOP");
        s.columns = {col::code(QStringLiteral("CFOP"), QStringLiteral("codop")),
                     col::name(QStringLiteral("Descrição"), QStringLiteral("nome"))};
        s.fields = {ReferenceField::number(QStringLiteral("codop"), QStringLiteral("Código")),
                    ReferenceField::text(QStringLiteral("nome"), QStringLiteral("Descrição")),
                    ReferenceField::select(QStringLiteral("tipo"), QStringLiteral("Tipo"),
                                           {{QStringLiteral("E"), QStringLiteral("Entrada")},
                                            {QStringLiteral("S"), QStringLiteral("Saída")}}),
                    ReferenceField::check(QStringLiteral("ativo"), QStringLiteral("Ativo"))};
        // fields[3] is ativo, and its default of true is the state a new form's check box starts
        // in.
        s.fields[3].defaultValue = true;
        s.list = [](CommandCatalogue &c, const QJsonObject &p) {
            return c.send(QStringLiteral("cfop"), QStringLiteral("listar"), p);
        };
        s.create = [](CommandCatalogue &c, const QJsonObject &values) {
            return c.send(QStringLiteral("cfop"), QStringLiteral("novo"), values);
        };
        // Sends the form's values plus the row's id, so a save of row 7 goes out as its values
        // with id 7 added.
        s.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &values) {
            QJsonObject params = values;
            params.insert(QStringLiteral("id"), id);
            return c.send(QStringLiteral("cfop"), QStringLiteral("alterar"), params);
        };
        s.remove = [](CommandCatalogue &c, const QJsonValue &id) {
            return c.send(QStringLiteral("cfop"), QStringLiteral("excluir"), QJsonObject{{"id", id}});
        };
        // The question names the row by codop, not id, so deleting id 8 asks about 6102.
        s.confirmation = [](const QJsonObject &row) {
            return QStringLiteral("Excluir o CFOP \"%1\"?").arg(row.value(u"codop").toInt());
        };
        table = new ReferenceTable(h.catalogue, s, toasts, &host);
        table->resize(1000, 700);
        watchModels(table);
        host.show();
        table->show();
        settle();
    }

    void answerList(const QJsonArray &items) { h.okLast(kList, QJsonObject{{"items", items}}); }
    FormDialog *form() const { return table->form(); }
    QLineEdit *line(const char *name) const { return find<QLineEdit>(form(), name); }
    // selectAll before the key event makes the new text replace the old value instead of being
    // inserted into it.
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = line(name);
        edit->setFocus();
        edit->selectAll();
        // One key event carrying the whole text: typed, accents included.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    }
    void save() { QTest::mouseClick(form()->submitButton(), Qt::LeftButton); }

    QWidget host;
    ToastHost *toasts = nullptr;
    ReferenceTable *table = nullptr;
};

} // namespace

TEST_F(ReferenceTableTest, CreateChecksTheFieldsSendsTheTypedValuesThenClosesToastsAndReloads)
{
    // Showing the table in the fixture already sent one cfop.listar. Every reload expected later
    // is counted on top of that one.
    ASSERT_EQ(h.count(kList), 1); // the first show loads the list
    answerList({cfop(1, 5102, QStringLiteral("Venda de mercadoria"), QStringLiteral("S"), true)});

    QTest::mouseClick(find<QPushButton>(table, "listAction"), Qt::LeftButton);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Novo registro"));
    EXPECT_TRUE(find<QCheckBox>(form(), "field_ativo")->isChecked()); // its default

    // Blank required fields and a code that is not a whole number stay in
    // the form, marked, and nothing goes out.
    save();
    EXPECT_EQ(form()->fieldError(line("field_codop")), QStringLiteral("Campo obrigatório."));
    EXPECT_EQ(form()->fieldError(line("field_nome")), QStringLiteral("Campo obrigatório."));
    // "51,5" is not a whole number, so the code field gets its own error even though the field is
    // now filled.
    type("field_codop", QStringLiteral("51,5"));
    // The padded name passes the required check, and it is sent trimmed, as "Compra para revenda".
    type("field_nome", QStringLiteral("  Compra para revenda  "));
    save();
    EXPECT_EQ(form()->fieldError(line("field_codop")), QStringLiteral("Informe um número inteiro."));
    EXPECT_TRUE(form()->fieldError(line("field_nome")).isEmpty());
    EXPECT_EQ(h.count(QStringLiteral("cfop.novo")), 0);

    type("field_codop", QStringLiteral("1102"));
    auto *tipo = find<QComboBox>(form(), "field_tipo");
    // Index 0 is the first option, E (Entrada), so the request carries "E".
    tipo->setCurrentIndex(0);
    find<QCheckBox>(form(), "field_ativo")->setChecked(false);
    save();
    ASSERT_EQ(h.count(QStringLiteral("cfop.novo")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("cfop.novo")),
              (QJsonObject{{"codop", 1102}, {"nome", "Compra para revenda"}, {"tipo", "E"}, {"ativo", false}}));
    // The submit button shows the busy text while the request is pending, and further clicks send
    // nothing.
    EXPECT_EQ(form()->submitButton()->text(), QStringLiteral("Salvando..."));
    save(); // a second click while busy sends nothing more
    EXPECT_EQ(h.count(QStringLiteral("cfop.novo")), 1);

    h.okLast(QStringLiteral("cfop.novo"));
    // Success closes the form, shows the saved toast and reloads, bringing the list count to 2.
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Registro salvo")});
    EXPECT_EQ(h.count(kList), 2);
}

TEST_F(ReferenceTableTest, EditFillsTheRowSendsItsIdAndARefusedSaveKeepsWhatWasTyped)
{
    // "X" is no longer offered: the form keeps it rather than dropping it.
    answerList({cfop(7, 5102, QStringLiteral("Venda"), QStringLiteral("X"), true),
                cfop(8, 6102, QStringLiteral("Venda fora do estado"), QStringLiteral("S"), false)});

    table->list()->table()->setFocus();
    table->list()->table()->setCurrentIndex(table->list()->model()->index(0, 1));
    // Enter on row 0 opens the edit form filled from id 7.
    QTest::keyClick(table->list()->table(), Qt::Key_Return); // Enter edits
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Editar registro"));
    EXPECT_EQ(line("field_codop")->text(), QStringLiteral("5102"));
    EXPECT_EQ(line("field_nome")->text(), QStringLiteral("Venda"));
    // The value X is not among the options. The combo keeps it with a "(não listado)" note, and it
    // is sent back unchanged as "X".
    EXPECT_EQ(find<QComboBox>(form(), "field_tipo")->currentText(), QStringLiteral("X (não listado)"));
    EXPECT_TRUE(find<QCheckBox>(form(), "field_ativo")->isChecked());

    type("field_codop", QStringLiteral("6102"));
    type("field_nome", QStringLiteral("Venda de produção"));
    save();
    EXPECT_EQ(h.lastParams(QStringLiteral("cfop.alterar")),
              (QJsonObject{{"id", 7}, {"codop", 6102}, {"nome", "Venda de produção"}, {"tipo", "X"}, {"ativo", true}}));

    // The refusal names the field codop, so its message appears both as the form's error and on
    // that field.
    h.refuse(h.indexOf(QStringLiteral("cfop.alterar")), QStringLiteral("CFOP 6102 já cadastrado"),
             QJsonObject{{"campo", "codop"}});
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->errorText(), QStringLiteral("CFOP 6102 já cadastrado"));
    EXPECT_EQ(form()->fieldError(line("field_codop")), QStringLiteral("CFOP 6102 já cadastrado"));
    EXPECT_EQ(line("field_codop")->text(), QStringLiteral("6102"));
    EXPECT_EQ(line("field_nome")->text(), QStringLiteral("Venda de produção"));
    EXPECT_TRUE(form()->submitButton()->isEnabled());
    EXPECT_TRUE(toasts->texts().isEmpty());
    // A refused save keeps the form open with what was typed, shows no toast and does not reload,
    // so the list is still counted once.
    EXPECT_EQ(h.count(kList), 1);

    // A failed call shows its own text; the next try goes through.
    save();
    // A failed call shows its own failure text in the form. The next try then goes through with
    // the retyped code, 5103.
    h.fail(h.indexOf(QStringLiteral("cfop.alterar")));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->errorText(), kFailure);
    type("field_codop", QStringLiteral("5103"));
    save();
    EXPECT_EQ(h.lastParams(QStringLiteral("cfop.alterar")).value(u"codop").toInt(), 5103);
    h.okLast(QStringLiteral("cfop.alterar"));
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Registro salvo")});
    EXPECT_EQ(h.count(kList), 2);
}

TEST_F(ReferenceTableTest, DeleteAsksNamingTheRowARefusalShowsItsMessageAndKeepsTheRow)
{
    answerList({cfop(7, 5102, QStringLiteral("Venda"), QStringLiteral("S"), true),
                cfop(8, 6102, QStringLiteral("Venda fora do estado"), QStringLiteral("S"), true)});

    // Row 1 is id 8 with codop 6102. runAction returning true means the delete action exists for
    // that row.
    ASSERT_TRUE(table->list()->runAction(QStringLiteral("delete"), 1));
    QString question;
    ASSERT_TRUE(answerConfirmation(table->list(), false, &question));
    EXPECT_EQ(question, QStringLiteral("Excluir o CFOP \"6102\"?"));
    // Answering "Não" sends nothing.
    EXPECT_EQ(h.count(QStringLiteral("cfop.excluir")), 0); // "Não"

    table->list()->runAction(QStringLiteral("delete"), 1);
    ASSERT_TRUE(answerConfirmation(table->list(), true));
    ASSERT_EQ(h.count(QStringLiteral("cfop.excluir")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("cfop.excluir")), (QJsonObject{{"id", 8}}));
    h.refuse(h.indexOf(QStringLiteral("cfop.excluir")), QStringLiteral("CFOP em uso por 3 regras fiscais"));
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("CFOP em uso por 3 regras fiscais")});
    // After a refusal the row stays and the list is not reloaded. The message goes to a toast
    // because this table has a ToastHost.
    EXPECT_EQ(table->list()->model()->rowCount(), 2);
    EXPECT_EQ(cell(table->list(), 1, QStringLiteral("codop")), QStringLiteral("6102"));
    EXPECT_EQ(h.count(kList), 1);

    // A failed call says why; a delete that goes through reloads the list.
    table->list()->runAction(QStringLiteral("delete"), 1);
    ASSERT_TRUE(answerConfirmation(table->list(), true));
    h.fail(h.indexOf(QStringLiteral("cfop.excluir")));
    EXPECT_EQ(toasts->texts().last(), kFailure);
    // A failed delete toasts the failure text and does not reload either.
    EXPECT_EQ(h.count(kList), 1);

    table->list()->runAction(QStringLiteral("delete"), 1);
    ASSERT_TRUE(answerConfirmation(table->list(), true));
    h.okLast(QStringLiteral("cfop.excluir"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Registro excluído"));
    // Only a successful delete reloads. The new answer, holding one row, replaces the model's two.
    ASSERT_EQ(h.count(kList), 2);
    answerList({cfop(7, 5102, QStringLiteral("Venda"), QStringLiteral("S"), true)});
    EXPECT_EQ(table->list()->model()->rowCount(), 1);
}

TEST_F(ReferenceTableTest, WithoutAToastHostARefusedDeleteShowsItsMessageInTheErrorLine)
{
    // Built with a null ToastHost from the fixture's spec. Here delete messages must go to the
    // table's own error line.
    auto *bare = new ReferenceTable(h.catalogue, table->spec(), nullptr, &host);
    bare->show();
    settle();
    answerList({cfop(7, 5102, QStringLiteral("Venda"), QStringLiteral("S"), true)});

    bare->list()->runAction(QStringLiteral("delete"), 0);
    ASSERT_TRUE(answerConfirmation(bare->list(), true));
    // An empty refusal message falls back to the fixed text checked next.
    h.refuse(h.indexOf(QStringLiteral("cfop.excluir")), {}); // no message: the fallback
    EXPECT_EQ(bare->errorText(), QStringLiteral("Não foi possível excluir o registro."));
    EXPECT_TRUE(shown(bare, "referenceError"));
    EXPECT_EQ(bare->list()->model()->rowCount(), 1);
}

// A code table searched on the server as typed and filtered here as well,
// whose code must be a non-zero number and whose refusals and saves have
// texts of their own.
TEST_F(ListFixture, ReferenceTableFiltersRowsHereAndSaysWhatItsFormNeeds)
{
    QWidget host;
    host.resize(900, 600);
    auto *toasts = new ToastHost(&host);
    ReferenceTableSpec s;
    s.columns = {col::code(QStringLiteral("Código"), QStringLiteral("codop")),
                 col::name(QStringLiteral("Descrição"), QStringLiteral("nome"))};
    s.fields = {ReferenceField::number(QStringLiteral("codop"), QStringLiteral("Código")),
                ReferenceField::text(QStringLiteral("nome"), QStringLiteral("Descrição"))};
    // nonZero makes a code of 0 fail the same check as a blank code.
    s.fields[0].nonZero = true;
    s.search = ListSpec::Search::Trimmed;
    s.searchOnKeystroke = true;
    // Keeps rows whose codop, written in decimal, contains the search text. For "51", 5102 stays
    // and 1949 goes. So the server answer with both rows still leaves a single row.
    s.clientFilter = [](const QJsonObject &row, const QString &search) {
        return QString::number(row.value(u"codop").toInt()).contains(search);
    };
    s.requiredText = QStringLiteral("Preencha código e nome");
    s.savedText = QStringLiteral("Criado");
    s.updatedText = QStringLiteral("Atualizado");
    s.list = [](CommandCatalogue &c, const QJsonObject &p) {
        return c.send(QStringLiteral("cfop"), QStringLiteral("listar"), p);
    };
    s.create = [](CommandCatalogue &c, const QJsonObject &v) {
        return c.send(QStringLiteral("cfop"), QStringLiteral("novo"), v);
    };
    s.edit = [](CommandCatalogue &c, const QJsonValue &id, const QJsonObject &v) {
        QJsonObject p = v;
        p.insert(QStringLiteral("id"), id);
        return c.send(QStringLiteral("cfop"), QStringLiteral("alterar"), p);
    };
    s.remove = [](CommandCatalogue &c, const QJsonValue &id) {
        return c.send(QStringLiteral("cfop"), QStringLiteral("excluir"), QJsonObject{{"id", id}});
    };
    auto *table = new ReferenceTable(h.catalogue, s, toasts, &host);
    host.show();
    settle();
    const QJsonArray rows{cfop(1, 5102, QStringLiteral("Venda"), {}, true),
                          cfop(2, 1949, QStringLiteral("Outra"), {}, true)};
    h.okLast(kList, {{"items", rows}});
    EXPECT_EQ(table->list()->model()->rowCount(), 2);

    QTest::keyClicks(find<QLineEdit>(table, "listSearch"), QStringLiteral("51"));
    settle();
    // Typing sends the search as busca on each keystroke, with no button press.
    EXPECT_EQ(h.lastParams(kList), (QJsonObject{{"busca", "51"}}));
    h.okLast(kList, {{"items", rows}}); // the server's answer, filtered here
    ASSERT_EQ(table->list()->model()->rowCount(), 1);
    EXPECT_EQ(table->list()->model()->rowAt(0).value(u"codop").toInt(), 5102);

    table->openCreate();
    auto *code = find<QLineEdit>(table->form(), "field_codop");
    find<QLineEdit>(table->form(), "field_nome")->setText(QStringLiteral("Nova"));
    // "0" fails nonZero, "abc" is not a number and "" is blank. Each stops the save and shows
    // requiredText both in the form and as a toast.
    for (const char *typed : {"0", "abc", ""}) {
        code->setText(QLatin1String(typed));
        table->form()->submitButton()->click();
        settle();
        EXPECT_EQ(h.count(QStringLiteral("cfop.novo")), 0) << typed;
        EXPECT_EQ(table->form()->errorText(), QStringLiteral("Preencha código e nome")) << typed;
        EXPECT_EQ(toasts->texts().last(), QStringLiteral("Preencha código e nome")) << typed;
    }
    code->setText(QStringLiteral("5405"));
    table->form()->submitButton()->click();
    settle();
    h.okLast(QStringLiteral("cfop.novo"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Criado"));
    h.okLast(kList, {{"items", rows}});
    // Editing an unchanged row and saving it shows updatedText. Creating showed savedText, so the
    // two outcomes report different messages.
    table->openEdit(rows.first().toObject());
    table->form()->submitButton()->click();
    settle();
    h.okLast(QStringLiteral("cfop.alterar"));
    EXPECT_EQ(toasts->texts().last(), QStringLiteral("Atualizado"));
}
