/*
 * Tests SettingsForm, which is built from a SettingsSpec of sections and fields and loads and
 * saves through the harness catalogue. The fixture builds the form, which sends its load request
 * at once; `loadRecord` answers that request with a record and a price-table list. The tests then
 * edit through the binder's editors and call `save` or click the buttons. Harness answers and
 * refusals decide the error texts, the field and section errors, the tab shown, the toasts and the
 * unsaved-changes state. One test without the fixture covers tabs, columns, notes, read-only
 * fields and a form that cannot be discarded.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/callout.h"
#include "ui/shell/widgets/collapsiblesection.h"
#include "ui/shell/widgets/loaderrorbox.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/settingsbinder.h"
#include "ui/shell/widgets/settingsform.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

using Kind = SettingsField::Kind;

// Each test starts with the form built and its single load request still waiting for an answer.
class SettingsFormTest : public ::testing::Test
{
protected:
    SettingsFormTest()
    {
        host.resize(900, 900);
        // The host owns the toast host; the form reports a successful save through it, so tests
        // can read `toasts->texts()`.
        toasts = new ToastHost(&host);
        SettingsField decimals =
            SettingsField::number(QStringLiteral("casasdecimais"), QStringLiteral("Casas Decimais Qtde"), 0, 6);
        // Used when the loaded record lacks the key: "casasdecimais" then shows "2".
        decimals.defaultValue = 2;
        SettingsSpec spec;
        spec.sections = {
            SettingsSection(
                QStringLiteral("venda"), QStringLiteral("Parâmetros de Venda"),
                {SettingsField::select(QStringLiteral("idtbprc"), QStringLiteral("Tabela de Preço Padrão"),
                                       QStringLiteral("tabelas_preco")),
                 SettingsField::number(QStringLiteral("dscmax"), QStringLiteral("Desconto Máximo"), 0, 100, 2,
                                       Kind::Percentage),
                 decimals,
                 SettingsField::number(QStringLiteral("vlrminimo"), QStringLiteral("Pedido Mínimo"), 0, 1e9, 2,
                                       Kind::Money),
                 SettingsField(QStringLiteral("frazeorc"), QStringLiteral("Frase do Orçamento / Rodapé")),
                 SettingsField::check(QStringLiteral("arredondar"), QStringLiteral("Arredondar Valores"),
                                      QStringLiteral("Arredonda preços calculados para 2 casas decimais"))}),
            SettingsSection(
                QStringLiteral("nfe"), QStringLiteral("NF-e"),
                {SettingsField::choice(QStringLiteral("tipmprnfce"), QStringLiteral("Tipo de Impressão NF-e"),
                                       {{0, QStringLiteral("Retrato")}, {1, QStringLiteral("Paisagem")}}),
                 SettingsField(QStringLiteral("validade"), QStringLiteral("Validade"), Kind::Date)},
                true),
        };
        // Called when the form is built and again by the retry button, so each call adds one
        // "parametros.obterConfig" request.
        spec.load = [this] { return h.catalogue.parametrosObterConfig(); };
        // The field of the load answer that holds the record being edited.
        spec.recordField = QStringLiteral("parametros");
        spec.save = [this](const QJsonObject &record) { return h.catalogue.parametrosSalvar(record); };
        spec.saveText = QStringLiteral("Salvar Configurações");
        form = new SettingsForm(spec, toasts, &host);
        form->resize(900, 900);
        host.show();
        form->show();
        settle();
    }

    // Looks up the binder's editor for `key` and casts it to T. A missing editor or one of another
    // type fails the test, naming the key, and returns null.
    template <typename T>
    T *editor(const char *key) const
    {
        auto *w = qobject_cast<T *>(form->binder()->editor(QLatin1StringView(key)));
        EXPECT_NE(w, nullptr) << key;
        return w;
    }
    // Answers the latest load request. "tabelas_preco" is the list the "idtbprc" select named for
    // its options: an entry with "sigla" shows as "TAB1 — Varejo", one without shows only its
    // name.
    void loadRecord(const QJsonObject &record)
    {
        h.okLast(
            QStringLiteral("parametros.obterConfig"),
            QJsonObject{{"parametros", record},
                        {"tabelas_preco", QJsonArray{QJsonObject{{"cod", 1}, {"nome", "Varejo"}, {"sigla", "TAB1"}},
                                                     QJsonObject{{"cod", 2}, {"nome", "Atacado"}}}}});
    }
    // Selecting all first makes the typed text replace the old value. Typing an empty string types
    // nothing, so a Backspace deletes the selection instead.
    void retype(const char *key, const QString &text)
    {
        QLineEdit *edit = editor<QLineEdit>(key);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QJsonObject lastSaved() const { return h.lastParams(QStringLiteral("parametros.salvar")); }

    QWidget host;
    ViewHarness h;
    ToastHost *toasts = nullptr;
    SettingsForm *form = nullptr;
};

// The record contains cases that saving must pass through unchanged. Code 99 is missing from the
// price tables, "nao_mostrado" has no field, and "arredondar" is the string "S" rather than a
// bool.
const QJsonObject kRecord{{"idtbprc", 99},     {"dscmax", 5.5},       {"arredondar", "S"},
                          {"frazeorc", "Olá"}, {"nao_mostrado", "x"}, {"tipmprnfce", 1}};

} // namespace

TEST_F(SettingsFormTest, LoadsOnceAndShowsEachKindWithDefaultsAndAnUnlistedChoiceKept)
{
    // Building the form already sent exactly one load request.
    ASSERT_EQ(h.count(QStringLiteral("parametros.obterConfig")), 1);
    auto *load = form->findChild<LoadErrorBox *>(QStringLiteral("settingsLoad"));
    EXPECT_EQ(load->findChild<QLabel *>(QStringLiteral("loadLoading"))->text(),
              QStringLiteral("Carregando configurações..."));
    // While loading there is nothing to save, so the save button is hidden.
    EXPECT_FALSE(form->saveButton()->isVisibleTo(form));
    loadRecord(kRecord);

    // The number 5.5 is shown with a comma as the decimal mark.
    EXPECT_EQ(editor<QLineEdit>("dscmax")->text(), QStringLiteral("5,5"));
    EXPECT_EQ(editor<QLineEdit>("casasdecimais")->text(), QStringLiteral("2")) << "absent: its default";
    EXPECT_EQ(editor<QLineEdit>("vlrminimo")->text(), QString()) << "absent without default: empty";
    EXPECT_TRUE(editor<QCheckBox>("arredondar")->isChecked());
    auto *table = editor<LookupSelect>("idtbprc");
    EXPECT_EQ(table->itemText(1), QStringLiteral("TAB1 — Varejo"));
    EXPECT_EQ(table->itemText(2), QStringLiteral("Atacado"));
    // An unknown code is kept and shown with the "(não listado)" suffix instead of being replaced
    // by a listed one.
    EXPECT_EQ(table->currentText(), QStringLiteral("99 (não listado)"));
    EXPECT_EQ(editor<LookupSelect>("tipmprnfce")->currentText(), QStringLiteral("Paisagem"));
    EXPECT_FALSE(form->section(QStringLiteral("nfe"))->isExpanded()) << "declared folded";
    EXPECT_EQ(form->statusText(), QStringLiteral("Sem alterações pendentes"));
    // Right after a load nothing has changed, so saving is disabled.
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Salvar Configurações"));
}

TEST_F(SettingsFormTest, RoundTripWithARefusalAtAFieldKeepsTheEditsAndSavesTheRestUntouched)
{
    loadRecord(kRecord);
    // 150,5 is above the field's maximum of 100, so the save below must be refused locally.
    retype("dscmax", QStringLiteral("150,5"));
    auto *round = editor<QCheckBox>("arredondar");
    round->click();
    round->click(); // changed and changed back still counts
    EXPECT_TRUE(form->hasUnsavedChanges());
    EXPECT_EQ(form->statusText(), QStringLiteral("● Alterações não salvas"));

    form->saveButton()->click();
    // Validation runs before anything is sent.
    EXPECT_EQ(h.count(QStringLiteral("parametros.salvar")), 0) << "out of range: nothing is sent";
    EXPECT_EQ(form->fieldError(QStringLiteral("dscmax")), QStringLiteral("Informe um valor entre 0 e 100"));

    retype("dscmax", QStringLiteral("12,5"));
    EXPECT_EQ(form->fieldError(QStringLiteral("dscmax")), QString());
    form->saveButton()->click();
    // The second click falls while the first save is still unanswered and must not send again.
    form->saveButton()->click();
    ASSERT_EQ(h.count(QStringLiteral("parametros.salvar")), 1) << "one save until the answer";
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Salvando..."));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    QJsonObject expected = kRecord;
    expected.insert(QStringLiteral("dscmax"), 12.5);
    EXPECT_EQ(lastSaved(), expected) << "unknown code kept, untouched default not added, type of S/N kept";

    // A refusal whose details carry "campo" puts the message on that field as well as in the
    // form's error text.
    h.refuse(h.indexOf(QStringLiteral("parametros.salvar")), QStringLiteral("Desconto acima do permitido"),
             QJsonObject{{"campo", "dscmax"}});
    EXPECT_EQ(form->errorText(), QStringLiteral("Desconto acima do permitido"));
    EXPECT_EQ(form->fieldError(QStringLiteral("dscmax")), QStringLiteral("Desconto acima do permitido"));
    // A refused save keeps the user's edits and the unsaved state, and the button is usable again.
    EXPECT_EQ(editor<QLineEdit>("dscmax")->text(), QStringLiteral("12,5"));
    EXPECT_TRUE(form->hasUnsavedChanges());
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Salvar Configurações"));

    retype("dscmax", QStringLiteral("10"));
    retype("casasdecimais", QString());
    form->saveButton()->click();
    expected.insert(QStringLiteral("dscmax"), 10);
    expected.insert(QStringLiteral("casasdecimais"), 0); // an emptied number stores 0
    EXPECT_EQ(lastSaved(), expected);
    // A successful answer shows the toast, clears the error and unsaved state, and makes the sent
    // values the new baseline.
    h.okLast(QStringLiteral("parametros.salvar"));
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Configurações salvas com sucesso!")});
    EXPECT_FALSE(form->hasUnsavedChanges());
    EXPECT_TRUE(form->errorText().isEmpty());
    EXPECT_EQ(form->statusText(), QStringLiteral("Sem alterações pendentes"));
}

TEST_F(SettingsFormTest, ARefusalNamingASectionOrSeveralFieldsShowsThereAndOpensTheSection)
{
    loadRecord(kRecord);
    // Index 0 is "Retrato" (code 0), which differs from the loaded 1, so the form now has a change
    // to save.
    editor<LookupSelect>("tipmprnfce")->setCurrentIndex(0);
    EXPECT_TRUE(form->hasUnsavedChanges());
    form->save();
    // An empty message with "secao" and "erros" details: the form falls back to "Erro ao salvar",
    // marks the section and opens it, and sets each named field's error.
    h.refuse(h.indexOf(QStringLiteral("parametros.salvar")), QString(),
             QJsonObject{{"secao", "nfe"}, {"erros", QJsonObject{{"validade", "Data obrigatória"}}}});
    EXPECT_EQ(form->errorText(), QStringLiteral("Erro ao salvar"));
    EXPECT_EQ(form->section(QStringLiteral("nfe"))->errorText(), QStringLiteral("Erro ao salvar"));
    EXPECT_TRUE(form->section(QStringLiteral("nfe"))->isExpanded());
    EXPECT_EQ(form->fieldError(QStringLiteral("validade")), QStringLiteral("Data obrigatória"));
}

TEST_F(SettingsFormTest, UnreadableNumbersAreReportedAndDiscardGoesBackToTheLoadedValues)
{
    loadRecord(kRecord);
    // Dot as the thousands separator and comma as the decimal mark: this reads as 1234.56 (checked
    // at the end).
    retype("vlrminimo", QStringLiteral("1.234,56"));
    retype("dscmax", QStringLiteral("doze"));
    form->save();
    EXPECT_EQ(form->fieldError(QStringLiteral("dscmax")), QStringLiteral("Número inválido"));
    // Only the unreadable field gets an error, even though the whole save is blocked.
    EXPECT_EQ(form->fieldError(QStringLiteral("vlrminimo")), QString());
    EXPECT_EQ(h.count(QStringLiteral("parametros.salvar")), 0);

    // Discarding restores the values from the last load and clears field errors and the unsaved
    // state.
    form->discardButton()->click();
    EXPECT_EQ(editor<QLineEdit>("dscmax")->text(), QStringLiteral("5,5"));
    EXPECT_EQ(editor<QLineEdit>("vlrminimo")->text(), QString());
    EXPECT_EQ(form->fieldError(QStringLiteral("dscmax")), QString());
    EXPECT_FALSE(form->hasUnsavedChanges());
    EXPECT_FALSE(form->saveButton()->isEnabled());

    retype("vlrminimo", QStringLiteral("1.234,56"));
    form->save();
    EXPECT_EQ(lastSaved().value(u"vlrminimo").toDouble(), 1234.56);
}

TEST_F(SettingsFormTest, AFailedLoadLeavesNothingToEditUntilTheRetryLoads)
{
    // Index 0 is the load request sent when the form was built; a refusal without a message shows
    // "Erro ao carregar".
    h.refuse(0, QString());
    auto *load = form->findChild<LoadErrorBox *>(QStringLiteral("settingsLoad"));
    EXPECT_EQ(load->errorText(), QStringLiteral("Erro ao carregar"));
    EXPECT_FALSE(form->findChild<QWidget *>(QStringLiteral("settingsScroll"))->isVisibleTo(form));
    EXPECT_FALSE(form->saveButton()->isVisibleTo(form));
    // The retry sends a new load, and `loadRecord` answers that latest one.
    load->retryButton()->click();
    loadRecord(kRecord);
    EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("settingsScroll"))->isVisibleTo(form));
    EXPECT_FALSE(load->isShowingError());
}

TEST(SettingsFormTabs, SectionsOnTabsWithColumnsANoteAReadOnlyFieldAndErrorsBroughtIntoView)
{
    QWidget host;
    host.resize(900, 700);
    ViewHarness h;
    // No lookup list is given, so the loaded code 9 can only show as not listed.
    SettingsField locked = SettingsField::select(QStringLiteral("idclientepadrao"), QStringLiteral("Cliente"), {});
    // A read-only field's editor is disabled, but its loaded value is still sent on save (checked
    // below).
    locked.readOnly = true;
    SettingsSection first(QStringLiteral("a"), QString(),
                          {locked, SettingsField::number(QStringLiteral("viasn"), QStringLiteral("Vias"), 1, 5),
                           SettingsField::check(QStringLiteral("mprdoc"), QStringLiteral("Imprimir"))});
    first.tab = QStringLiteral("Um");
    // Two columns place the first section's fields side by side; the row positions are compared
    // further down.
    first.columns = 2;
    SettingsSection second(QStringLiteral("b"), QStringLiteral("Grupo"),
                           {SettingsField::number(QStringLiteral("bxstq"), QStringLiteral("Baixa"), 0, 2)});
    second.tab = QStringLiteral("Dois");
    second.noteTitle = QStringLiteral("Nota");
    second.noteText = QStringLiteral("Texto da nota");
    SettingsSpec spec;
    spec.sections = {first, second};
    spec.load = [&h] { return h.catalogue.parametrosObterConfig(); };
    spec.recordField = QStringLiteral("parametros");
    spec.save = [&h](const QJsonObject &record) { return h.catalogue.parametrosSalvar(record); };
    // Without discard the discard button is hidden.
    spec.discardable = false;
    auto *form = new SettingsForm(spec, nullptr, &host);
    form->resize(900, 700);
    host.show();
    settle();
    h.okLast(QStringLiteral("parametros.obterConfig"),
             QJsonObject{{"parametros", QJsonObject{{"idclientepadrao", 9}, {"viasn", 1}, {"bxstq", 0}}}});

    ASSERT_NE(form->tabs(), nullptr);
    EXPECT_EQ(form->tabs()->count(), 2);
    EXPECT_EQ(form->tabs()->tabText(1), QStringLiteral("Dois"));
    // A section with an empty title gets no visible header.
    EXPECT_FALSE(form->section(QStringLiteral("a"))->header()->isVisibleTo(form)) << "untitled: no header";
    EXPECT_FALSE(form->discardButton()->isVisibleTo(form));
    auto *customer = qobject_cast<LookupSelect *>(form->binder()->editor(QStringLiteral("idclientepadrao")));
    EXPECT_FALSE(customer->isEnabled());
    EXPECT_EQ(customer->currentText(), QStringLiteral("9 (não listado)"));
    // The note's object name is "settingsNote_" followed by the section id.
    auto *note = form->findChild<Callout *>(QStringLiteral("settingsNote_b"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Texto da nota"));
    // Two columns: the second field sits beside the first.
    const QWidget *viasRow = form->binder()->editor(QStringLiteral("viasn"))->parentWidget();
    const QWidget *customerRow = customer->parentWidget();
    EXPECT_EQ(viasRow->mapTo(form, QPoint()).y(), customerRow->mapTo(form, QPoint()).y());
    EXPECT_GT(viasRow->mapTo(form, QPoint()).x(), customerRow->mapTo(form, QPoint()).x());

    // A wrong field on another tab brings its tab forward, before and after sending.
    auto *baixa = qobject_cast<QLineEdit *>(form->binder()->editor(QStringLiteral("bxstq")));
    // 3 is above the field's maximum of 2, so the save must fail locally.
    baixa->setText(QStringLiteral("3"));
    // Starting on the other tab shows that the failed check moves to the tab holding the wrong
    // field.
    form->tabs()->setCurrentIndex(0);
    form->save();
    EXPECT_EQ(form->tabs()->currentIndex(), 1);
    EXPECT_EQ(h.count(QStringLiteral("parametros.salvar")), 0);
    baixa->setText(QStringLiteral("2"));
    auto *vias = qobject_cast<QLineEdit *>(form->binder()->editor(QStringLiteral("viasn")));
    // 4 is within the field's 1 to 5 range, so this save is sent.
    vias->setText(QStringLiteral("4"));
    form->save();
    ASSERT_EQ(h.count(QStringLiteral("parametros.salvar")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("parametros.salvar")).value(u"idclientepadrao").toInt(), 9);
    h.refuse(h.indexOf(QStringLiteral("parametros.salvar")), QStringLiteral("Vias: fora"),
             QJsonObject{{"campo", "viasn"}});
    // A refusal naming a field on the first tab brings that tab forward again.
    EXPECT_EQ(form->tabs()->currentIndex(), 0);
    EXPECT_EQ(form->fieldError(QStringLiteral("viasn")), QStringLiteral("Vias: fora"));
}
