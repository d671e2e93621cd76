/*
 * Drives SalesSettingsView, a SettingsForm over one parametros record, through a ViewHarness. The
 * view sends parametros.obterConfig once on construction; load answers it with the record and the
 * lookup lists, and saves go out as parametros.salvar. The tests read editors through the form's
 * binder by record key and type into line edits with real key events, so the binder takes each
 * change as a user edit. They cover the tab layout and lookups, a single save carrying edits from
 * every tab with the other fields as loaded, the saving and failure states, range checks that
 * block sending, and a failed load.
 */
#include "tests/support/viewharness.h"
#include "ui/sales/salessettingsview.h"
#include "ui/shell/widgets/callout.h"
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
using orvala::sales::SalesSettingsView;

namespace {

// The load is sent with empty params; the save's params are read back through saved().
const QString kLoad = QStringLiteral("parametros.obterConfig");
const QString kSave = QStringLiteral("parametros.salvar");

// A record as the server keeps it: `casasdecimais` absent, a stored location
// the list no longer has, booleans of two encodings and a field this view
// does not show.
const QJsonObject kRecord{{"empresa_cod", 1},    {"idclientepadrao", 42}, {"idtbprc", 1},      {"idlcstq", 77},
                          {"idtipvnd", 0},       {"dscmax", 10},          {"viasn", 2},        {"frazeorc", "Válido"},
                          {"arredondar", true},  {"mprdoc", "N"},         {"tipmprnfce", 1},   {"lcslvxml", ""},
                          {"trvtbpreco", false}, {"metragem", 1},         {"vlrminped", 50.5}, {"bxstq", 2},
                          {"dscpdv", 5}};

// Packs a list of objects into a JSON array for the lookup lists in load.
QJsonArray entries(std::initializer_list<QJsonObject> list)
{
    QJsonArray out;
    for (const QJsonObject &o : list)
        out.append(o);
    return out;
}

class SalesSettingsTest : public ::testing::Test
{
protected:
    SalesSettingsTest()
    {
        // The toast host and the view are children of window, so destroying window deletes both;
        // the window is shown so visibility checks such as isVisibleTo apply.
        window.resize(1100, 800);
        toasts = new ToastHost(&window);
        view = new SalesSettingsView(h.catalogue, toasts, &window);
        view->resize(1100, 800);
        window.show();
        settle();
    }
    SettingsForm *form() const { return view->form(); }
    template <typename T>
    T *editor(const char *key) const
    {
        // Fails the test without stopping it, and returns null, when the key has no editor or its
        // editor is of another type.
        auto *w = qobject_cast<T *>(form()->binder()->editor(QLatin1StringView(key)));
        EXPECT_NE(w, nullptr) << key;
        return w;
    }
    // Answers the latest load with the record plus lookups: two price tables (only the first with
    // a sigla), one stock location that is not 77, one sale type, and empty payment and CFOP
    // lists.
    void load(const QJsonObject &record = kRecord)
    {
        h.okLast(kLoad,
                 QJsonObject{{"parametros", record},
                             {"tabelas_preco", entries({QJsonObject{{"cod", 1}, {"nome", "Varejo"}, {"sigla", "TAB1"}},
                                                        QJsonObject{{"cod", 2}, {"nome", "Atacado"}}})},
                             {"locais_estoque", entries({QJsonObject{{"cod", 3}, {"nome", "Loja Matriz"}}})},
                             {"tipos_venda", entries({QJsonObject{{"cod", 5}, {"nome", "Balcão"}, {"sigla", "BAL"}}})},
                             {"formas_pgto", QJsonArray()},
                             {"prazos_pgto", QJsonArray()},
                             {"cfops", QJsonArray()}});
    }
    // Replaces the text with key events (select all, Delete, then typing) rather than setText, so
    // the form sees an edit.
    void retype(const char *key, const QString &text)
    {
        QLineEdit *edit = editor<QLineEdit>(key);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QJsonObject saved() const { return h.lastParams(kSave); }

    QWidget window;
    ViewHarness h;
    ToastHost *toasts = nullptr;
    SalesSettingsView *view = nullptr;
};

} // namespace

TEST_F(SalesSettingsTest, FourTabsWithTheirChoicesTheNoteAndNothingDirtyAfterLoading)
{
    // Construction alone sends one load with empty params.
    ASSERT_EQ(h.count(kLoad), 1);
    EXPECT_EQ(h.lastParams(kLoad), QJsonObject());
    load();
    QTabWidget *tabs = form()->tabs();
    ASSERT_NE(tabs, nullptr);
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    EXPECT_EQ(names, (QStringList{"Parâmetros de Venda", "NF-e", "Restrições", "Impressão"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The price table select starts with Nenhum, then shows sigla — nome where a sigla exists and
    // the bare name otherwise; idtbprc 1 selects Varejo.
    auto *table = editor<LookupSelect>("idtbprc");
    EXPECT_EQ(table->itemText(0), QStringLiteral("Nenhum"));
    EXPECT_EQ(table->itemText(1), QStringLiteral("TAB1 — Varejo"));
    EXPECT_EQ(table->itemText(2), QStringLiteral("Atacado"));
    EXPECT_EQ(table->currentText(), QStringLiteral("TAB1 — Varejo"));
    // A stored id missing from its list shows as the id with (não listado) instead of being
    // dropped, and idtipvnd 0 selects Nenhum.
    EXPECT_EQ(editor<LookupSelect>("idlcstq")->currentText(), QStringLiteral("77 (não listado)"));
    EXPECT_EQ(editor<LookupSelect>("idtipvnd")->currentText(), QStringLiteral("Nenhum"));
    auto *customer = editor<LookupSelect>("idclientepadrao");
    EXPECT_EQ(customer->itemText(0), QStringLiteral("Buscar cliente..."));
    EXPECT_FALSE(customer->isEnabled()) << "no customer search here: the stored one stays";
    // Coded values map to their labels: tipmprnfce 1 and bxstq 2 from the record.
    EXPECT_EQ(editor<LookupSelect>("tipmprnfce")->currentText(), QStringLiteral("Paisagem"));
    EXPECT_EQ(editor<LookupSelect>("bxstq")->currentText(), QStringLiteral("Baixar ao emitir NF-e"));
    EXPECT_EQ(editor<QLineEdit>("casasdecimais")->text(), QStringLiteral("2")) << "absent: 2";
    EXPECT_EQ(editor<QLineEdit>("dscmax")->text(), QStringLiteral("10"));
    // metragem 1 and mprdoc N show both boolean encodings read into check boxes.
    EXPECT_TRUE(editor<QCheckBox>("metragem")->isChecked());
    EXPECT_FALSE(editor<QCheckBox>("mprdoc")->isChecked());
    EXPECT_EQ(editor<QLineEdit>("frazeorc")->placeholderText(),
              QStringLiteral("Texto que aparece no rodapé do orçamento..."));
    auto *note = view->findChild<Callout *>(QStringLiteral("settingsNote_nfe"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->title(), QStringLiteral("Configurações de certificado digital e série"));
    EXPECT_EQ(note->text(), QStringLiteral("Para configurar certificado A1/A3, série e ambiente "
                                           "(produção/homologação), acesse o módulo Setup → Config NF-e."));

    EXPECT_FALSE(form()->hasUnsavedChanges()) << "loading sets no flag";
    EXPECT_EQ(form()->statusText(), QStringLiteral("Sem alterações pendentes"));
    // With no changes, save is disabled and discard is hidden.
    EXPECT_FALSE(form()->saveButton()->isEnabled());
    EXPECT_EQ(form()->saveButton()->text(), QStringLiteral("Salvar Configurações"));
    EXPECT_FALSE(form()->discardButton()->isVisibleTo(form()));
}

TEST_F(SalesSettingsTest, EditsOnEveryTabGoTogetherAndEverythingElseGoesBackAsLoaded)
{
    load();
    auto *round = editor<QCheckBox>("arredondar");
    // The flag follows edits, not differences: two clicks leave arredondar at its loaded true, yet
    // the form is dirty.
    round->click();
    round->click(); // changed and changed back still counts
    EXPECT_TRUE(form()->hasUnsavedChanges());
    EXPECT_EQ(form()->statusText(), QStringLiteral("● Alterações não salvas"));

    form()->tabs()->setCurrentIndex(2);
    editor<QCheckBox>("trvtbpreco")->click();
    retype("dscpdv", QString()); // an emptied number stores 0
    form()->tabs()->setCurrentIndex(3);
    editor<QCheckBox>("metragem")->click();
    form()->tabs()->setCurrentIndex(0);
    // Index 2 is Atacado, cod 2, after Nenhum and Varejo.
    editor<LookupSelect>("idtbprc")->setCurrentIndex(2);
    // A comma decimal reads as 12.5.
    retype("dscmax", QStringLiteral("12,5"));

    // One click sends a single save carrying the edits made on tabs 2, 3 and 0, along with the
    // rest of the record.
    form()->saveButton()->click();
    ASSERT_EQ(h.count(kSave), 1);
    QJsonObject expected = kRecord;
    expected.insert(QStringLiteral("trvtbpreco"), true);
    expected.insert(QStringLiteral("dscpdv"), 0);
    expected.insert(QStringLiteral("metragem"), 0); // in the type it came in
    expected.insert(QStringLiteral("idtbprc"), 2);
    expected.insert(QStringLiteral("dscmax"), 12.5);
    EXPECT_EQ(saved(), expected) << "the unlisted location, the customer, casasdecimais (absent) and vlrminped "
                                    "(not shown) go back exactly as loaded";
}

TEST_F(SalesSettingsTest, SaveStatesAndAFailedSaveKeepsTheEditsAndTheFlag)
{
    load();
    const struct
    {
        int kind; // 0 refused with message, 1 refused without, 2 call failed
        QString message;
        QString shown;
    } failures[] = {
        {0, QStringLiteral("Sem permissão para alterar configurações"),
         QStringLiteral("Sem permissão para alterar configurações")},
        {1, QString(), QStringLiteral("Erro ao salvar")},
        {2, QString(), kFailure},
    };
    // One edit is kept across all three failures.
    retype("viasn", QStringLiteral("3"));
    for (const auto &f : failures) {
        // Two clicks per round still send one save, because the button is disabled while a save is
        // pending; three rounds give three sends.
        form()->saveButton()->click();
        form()->saveButton()->click();
        ASSERT_EQ(form()->saveButton()->text(), QStringLiteral("Salvando..."));
        EXPECT_FALSE(form()->saveButton()->isEnabled());
        const int at = h.indexOf(kSave);
        // Kind 2 fails the call itself. The other kinds refuse it with or without a message, and
        // the empty one falls back to Erro ao salvar.
        if (f.kind == 2)
            h.fail(at);
        else
            h.refuse(at, f.message);
        // After each failure the error is shown, the typed 3 and the dirty flag stay, and the
        // button returns to its idle text and enabled state; no toast is raised.
        EXPECT_EQ(form()->errorText(), f.shown);
        EXPECT_EQ(editor<QLineEdit>("viasn")->text(), QStringLiteral("3"));
        EXPECT_TRUE(form()->hasUnsavedChanges());
        EXPECT_EQ(form()->statusText(), QStringLiteral("● Alterações não salvas"));
        EXPECT_TRUE(form()->saveButton()->isEnabled());
        EXPECT_EQ(form()->saveButton()->text(), QStringLiteral("Salvar Configurações"));
    }
    EXPECT_EQ(h.count(kSave), 3) << "one send per click until the answer";
    EXPECT_TRUE(toasts->texts().isEmpty());

    form()->saveButton()->click();
    EXPECT_EQ(saved().value(u"viasn").toDouble(), 3);
    // Only a success raises the toast, clears the flag and the error, and disables the button
    // again.
    h.okLast(kSave);
    EXPECT_EQ(toasts->texts(), QStringList{QStringLiteral("Configurações salvas com sucesso!")});
    EXPECT_FALSE(form()->hasUnsavedChanges());
    EXPECT_EQ(form()->errorText(), QString());
    EXPECT_EQ(form()->statusText(), QStringLiteral("Sem alterações pendentes"));
    EXPECT_FALSE(form()->saveButton()->isEnabled());
}

TEST_F(SalesSettingsTest, NumbersOutsideTheirRangesAreNotSentAndARefusedFieldComesIntoView)
{
    load();
    const struct
    {
        const char *key;
        QString typed;
        int tab;
        QString error;
    } cases[] = {
        {"dscmax", QStringLiteral("150"), 0, QStringLiteral("Informe um valor entre 0 e 100")},
        {"casasdecimais", QStringLiteral("7"), 0, QStringLiteral("Informe um valor entre 0 e 6")},
        {"viasn", QStringLiteral("0"), 0, QStringLiteral("Informe um valor entre 1 e 5")},
        {"dscpdv", QStringLiteral("100,5"), 2, QStringLiteral("Informe um valor entre 0 e 100")},
        {"dscmax", QStringLiteral("abc"), 0, QStringLiteral("Número inválido")},
    };
    // Each case starts on tab 3, types an out-of-range or unreadable value and saves. Nothing is
    // sent, the field gets its message, and the form moves to the field's tab: 0 for dscmax,
    // casasdecimais and viasn, and 2 for dscpdv.
    for (const auto &c : cases) {
        form()->tabs()->setCurrentIndex(3);
        retype(c.key, c.typed);
        form()->saveButton()->click();
        EXPECT_EQ(h.count(kSave), 0) << c.key;
        EXPECT_EQ(form()->fieldError(QLatin1StringView(c.key)), c.error) << c.key;
        EXPECT_EQ(form()->tabs()->currentIndex(), c.tab) << c.key;
        // Discarding restores the loaded values, so the next case sees only its own bad field.
        form()->binder()->discard();
    }

    // The server names a field of another tab.
    retype("viasn", QStringLiteral("4"));
    form()->tabs()->setCurrentIndex(0);
    form()->saveButton()->click();
    // The refusal's campo names bxstq, so the form moves to tab 2 where that field lives. The
    // server's message is attached to the field, and the edit stays pending.
    h.refuse(h.indexOf(kSave), QStringLiteral("Baixa de Estoque Automática: informe um valor entre 0 e 2"),
             QJsonObject{{"campo", "bxstq"}});
    EXPECT_EQ(form()->tabs()->currentIndex(), 2);
    EXPECT_EQ(form()->fieldError(QStringLiteral("bxstq")),
              QStringLiteral("Baixa de Estoque Automática: informe um valor entre 0 e 2"));
    EXPECT_TRUE(form()->hasUnsavedChanges());
}

TEST_F(SalesSettingsTest, AFailedLoadShowsOnlyTheErrorBox)
{
    // Refusing the construction-time load with no message shows Erro ao carregar and hides the
    // tabs and the save button.
    h.refuse(h.indexOf(kLoad), QString());
    auto *box = view->findChild<LoadErrorBox *>(QStringLiteral("settingsLoad"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->errorText(), QStringLiteral("Erro ao carregar"));
    EXPECT_FALSE(form()->tabs()->isVisibleTo(form()));
    EXPECT_FALSE(form()->saveButton()->isVisibleTo(form()));
}
