/*
 * Tests FormDialog and DetailDialog through ViewHarness: dirty tracking and the discard question,
 * errors shown under fields, loading a record with retry, the outcomes of a save, and detail
 * actions that hold the dialog open while their answer is awaited. Each fixture parents its dialog
 * to a shown host, opens it and settles events before the test runs. Answers are given by send
 * index, where 0 is the first send and 1 is the retry that follows it.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/detaildialog.h"
#include "ui/shell/widgets/detailsection.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/loaderrorbox.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

class FormDialogTest : public ::testing::Test
{
protected:
    FormDialogTest()
    {
        host.resize(800, 600);
        host.show();
        // The host is shown first so the dialog and its confirmation questions have a visible
        // parent.
        dialog = new FormDialog(QStringLiteral("Editar Local"), {}, QStringLiteral("Salvar"), &host);
        dialog->addSection(QStringLiteral("Identificação"));
        name = new QLineEdit(dialog);
        name->setObjectName(QStringLiteral("nome"));
        name->setText(QStringLiteral("Depósito")); // set before it is added: not a change
        dialog->addField(QStringLiteral("Nome *"), name);
        // A compound field: its children are watched.
        auto *box = new QWidget(dialog);
        active = new QCheckBox(QStringLiteral("Ativo"), box);
        active->setObjectName(QStringLiteral("ativo"));
        kind = new QComboBox(box);
        kind->setObjectName(QStringLiteral("tipo"));
        kind->addItems({QStringLiteral("Loja"), QStringLiteral("Depósito")});
        dialog->addField(QStringLiteral("Situação"), box);
        compound = box;
        // Fields are added before open, and settle runs the queued events so the dialog is fully
        // shown.
        dialog->open();
        settle();
    }

    // A QPointer becomes null if the dialog is deleted, so this reports closed instead of touching
    // a dangling pointer.
    bool open() const { return dialog && dialog->isVisible(); }

    QWidget host;
    ViewHarness h;
    QPointer<FormDialog> dialog;
    QLineEdit *name = nullptr;
    QCheckBox *active = nullptr;
    QComboBox *kind = nullptr;
    QWidget *compound = nullptr;
};

} // namespace

TEST_F(FormDialogTest, ClosingWithUnsavedChangesAsksFirstAndNoKeepsTheDialog)
{
    EXPECT_FALSE(dialog->isDirty());
    // Typed keys are the operator's input and mark the form dirty.
    QTest::keyClicks(name, QStringLiteral(" Central"));
    EXPECT_TRUE(dialog->isDirty());

    dialog->cancelButton()->click();
    QString question;
    // Answers the discard question with "Não" and captures its text.
    ASSERT_TRUE(answerConfirmation(&host, false, &question));
    EXPECT_EQ(question, QStringLiteral("Descartar as alterações não salvas?"));
    EXPECT_TRUE(open()) << "\"Não\" keeps the form and what was typed";
    EXPECT_EQ(name->text(), QStringLiteral("Depósito Central"));

    // Escape goes through the same question; "Sim" closes the form.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(answerConfirmation(&host, true));
    EXPECT_FALSE(open());
}

TEST_F(FormDialogTest, AnUntouchedFormClosesAtOnceAndAChangeInsideACompoundFieldCounts)
{
    // Values set through code, not by the operator, must leave the form clean.
    name->setText(QStringLiteral("Preenchido pela tela"));
    kind->setCurrentIndex(1);
    active->setChecked(true);
    EXPECT_FALSE(dialog->isDirty()) << "values the view sets are not the operator's changes";
    // Each edit starts from a clean form, so each widget in the compound field is shown to mark it
    // dirty alone. Up moves the combo from index 1 to 0.
    for (QWidget *edit : QList<QWidget *>{active, kind}) {
        dialog->markClean();
        if (edit == active) {
            active->click();
        } else {
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Up);
        }
        EXPECT_TRUE(dialog->isDirty()) << edit->objectName().toStdString();
    }
    dialog->markClean();
    dialog->cancelButton()->click();
    // A clean form closes without any question, so there is nothing to answer.
    EXPECT_FALSE(answerConfirmation(&host, true)) << "nothing to discard, nothing asked";
    EXPECT_FALSE(open());
}

TEST_F(FormDialogTest, AFieldErrorShowsUnderItsFieldUntilTheFieldChanges)
{
    dialog->setFieldError(name, QStringLiteral("Nome já usado por outro local"));
    dialog->setFieldError(compound, QStringLiteral("Escolha o tipo"));
    EXPECT_EQ(dialog->fieldError(name), QStringLiteral("Nome já usado por outro local"));
    EXPECT_TRUE(name->property("invalid").toBool());
    // Collects the visible labels whose role is fieldError; each error gets its own label under
    // its field.
    const QList<QLabel *> shown = [&] {
        QList<QLabel *> out;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->property("role") == QStringLiteral("fieldError") && l->isVisibleTo(dialog))
                out.append(l);
        return out;
    }();
    EXPECT_EQ(shown.size(), 2);

    // Typing into name clears only its own error and its invalid property.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(dialog->fieldError(name), QString());
    EXPECT_FALSE(name->property("invalid").toBool());
    EXPECT_EQ(dialog->fieldError(compound), QStringLiteral("Escolha o tipo")) << "only the edited field clears";
    kind->setFocus();
    // Down moves the combo inside the compound field from 0 to 1, which clears the compound
    // field's error.
    QTest::keyClick(kind, Qt::Key_Down);
    EXPECT_EQ(dialog->fieldError(compound), QString());
}

TEST_F(FormDialogTest, ARecordThatFailedToLoadCannotBeSavedUntilARetryLoadsIt)
{
    QSignalSpy submitted(dialog.data(), &FormDialog::submitted);
    // The request is a builder so a retry can send it again.
    auto request = [this] { return h.catalogue.send(QStringLiteral("local"), QStringLiteral("obter"), {{"cod", 7}}); };
    auto apply = [this](const ServerAnswer &a) { name->setText(a.data().value(u"nome").toString()); };
    // While the record loads, the loading label shows and submit stays disabled.
    dialog->loadRecord(request, apply);
    auto *loading = dialog->findChild<QLabel *>(QStringLiteral("dialogLoading"));
    EXPECT_TRUE(loading->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->submitButton()->isEnabled()) << "nothing to save before the record is here";

    // After a refusal of the first send, submit stays disabled and clicking it emits nothing,
    // while cancel still works.
    h.refuse(0, QStringLiteral("Local não encontrado"));
    EXPECT_FALSE(loading->isVisibleTo(dialog));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Local não encontrado"));
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    dialog->submitButton()->click();
    EXPECT_EQ(submitted.count(), 0);

    ASSERT_TRUE(dialog->errorActionButton()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->errorActionButton()->text(), QStringLiteral("Tentar novamente"));
    dialog->errorActionButton()->click();
    ASSERT_EQ(h.count(QStringLiteral("local.obter")), 2);
    // Index 1 is the retry's send.
    h.ok(1, QJsonObject{{"nome", "Loja 2"}});
    EXPECT_EQ(name->text(), QStringLiteral("Loja 2"));
    // Values applied from the loaded record leave the form clean.
    EXPECT_FALSE(dialog->isDirty()) << "the loaded values are not the operator's changes";
    EXPECT_TRUE(dialog->errorText().isEmpty());
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
    dialog->submitButton()->click();
    EXPECT_EQ(submitted.count(), 1);
}

namespace {

// A form that knows which field edits `nome`.
class NamedForm : public FormDialog
{
public:
    using FormDialog::FormDialog;
    // Maps a field key in a refusal to its widget; any other key gives nullptr.
    QWidget *fieldFor(const QString &key) const override { return key == u"nome" ? name : nullptr; }
    QLineEdit *name = nullptr;
};

} // namespace

TEST(FormDialogSave, ARefusalOrFailureKeepsTheFormAndSaysWhySuccessClosesIt)
{
    struct Case
    {
        const char *name;
        std::function<void(ViewHarness &)> answer;
        QString error;      // in the red box; empty: saved
        bool underTheField; // the refusal named `nome`
    };
    // The first case refuses with campo nome, so the error must also show under the name field.
    const QList<Case> cases{
        {"refused naming the field",
         [](ViewHarness &h) {
             h.refuse(0, QStringLiteral("Nome já cadastrado"), {{"campo", "nome"}});
         },
         QStringLiteral("Nome já cadastrado"), true},
        {"refused without a message", [](ViewHarness &h) { h.refuse(0, {}); }, QStringLiteral("Erro ao salvar"), false},
        {"failed call", [](ViewHarness &h) { h.fail(0); }, kFailure, false},
        {"saved", [](ViewHarness &h) { h.ok(0); }, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and harness for each case, so send index 0 is always this case's save.
        QWidget host;
        host.show();
        ViewHarness h;
        QPointer<NamedForm> form = new NamedForm(QStringLiteral("Novo Local"), {}, QStringLiteral("Salvar"), &host);
        form->name = new QLineEdit(form);
        form->addField(QStringLiteral("Nome *"), form->name);
        form->open();
        QTest::keyClicks(form->name, QStringLiteral("Loja Centro"));
        int saved = 0, refused = 0;
        // Arguments are the request, the busy text of the submit button, the fallback error text,
        // then the callbacks for success and for a refusal. A failed call also runs the second
        // callback, as each failing case expects refused == 1.
        form->save(
            h.catalogue.send(QStringLiteral("local"), QStringLiteral("novo"), {{"nome", "Loja Centro"}}),
            QStringLiteral("Salvando..."), QStringLiteral("Erro ao salvar"), [&](const ServerAnswer &) { ++saved; },
            [&](const ServerAnswer &) { ++refused; });
        EXPECT_TRUE(form->isBusy());
        EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Salvando..."));
        c.answer(h);
        // A successful save hides the form but must not delete it, so the QPointer is still set.
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->isBusy());
        if (c.error.isEmpty()) {
            EXPECT_EQ(saved, 1);
            EXPECT_FALSE(form->isVisible());
            EXPECT_FALSE(form->isDirty());
            // A saved form is hidden and clean, so the failure checks do not apply.
            continue;
        }
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(saved, 0);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->errorText(), c.error);
        EXPECT_EQ(form->name->text(), QStringLiteral("Loja Centro")) << "nothing typed is lost";
        // After a refusal or failure, the typed text and the dirty state stay as they were.
        EXPECT_TRUE(form->isDirty());
        EXPECT_EQ(form->fieldError(form->name), c.underTheField ? c.error : QString());
    }
}

namespace {

class DetailDialogTest : public ::testing::Test
{
protected:
    DetailDialogTest()
    {
        host.resize(900, 700);
        host.show();
        dialog = new DetailDialog(QStringLiteral("Documento #12"), &host);
        header = dialog->addSection(QStringLiteral("Emitente"));
        // Each column pairs a header with the JSON key it reads from each row.
        model = new JsonTableModel({JsonColumn(QStringLiteral("Produto"), QStringLiteral("nome")),
                                    JsonColumn(QStringLiteral("Qtde"), QStringLiteral("qtd"))});
        // Checks the model through every setRows. The tester is destroyed before host, which is
        // declared first and owns the dialog.
        tester = std::make_unique<QAbstractItemModelTester>(model);
        dialog->setItems(model, QStringLiteral("Itens"));
        // The action button starts disabled until the record has loaded.
        finalize = dialog->addAction(QStringLiteral("Finalizar"), QStringLiteral("detailFinalize"), "primary");
        dialog->open();
        // The apply callback fills the subtitle, the status, the header pairs and the item rows
        // from the documento object.
        dialog->load(
            [this] {
                return h.catalogue.send(QStringLiteral("doc"), QStringLiteral("buscar"), {{"id", 12}});
            },
            [this](const ServerAnswer &a) {
                const QJsonObject doc = a.data().value(u"documento").toObject();
                dialog->setSubtitle(doc.value(u"xnome").toString());
                dialog->setStatus(QStringLiteral("Aberto"), Tone::Info);
                header->setPairs({{QStringLiteral("Emitente"), doc.value(u"xnome").toString()},
                                  {QStringLiteral("Protocolo"), doc.value(u"protocolo").toString()}});
                model->setRows(doc.value(u"itens").toArray());
            });
        settle();
    }

    QWidget host;
    ViewHarness h;
    DetailDialog *dialog = nullptr;
    DetailSection *header = nullptr;
    JsonTableModel *model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QPushButton *finalize = nullptr;
};

} // namespace

TEST_F(DetailDialogTest, ShowsTheRecordOnlyAfterItLoadedAndARefusalOffersRetryAndClose)
{
    auto *load = dialog->findChild<LoadErrorBox *>(QStringLiteral("detailLoad"));
    EXPECT_EQ(load->findChild<QLabel *>(QStringLiteral("loadLoading"))->text(), QStringLiteral("Carregando..."));
    EXPECT_FALSE(finalize->isEnabled());
    EXPECT_TRUE(dialog->closeButton()->isEnabled());

    // A refusal with an empty message falls back to "Erro ao carregar" and keeps the content
    // hidden.
    h.refuse(0, QString());
    EXPECT_EQ(load->errorText(), QStringLiteral("Erro ao carregar"));
    EXPECT_FALSE(finalize->isEnabled()) << "no action on a record that is not here";
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("detailContent"))->isVisibleTo(dialog));

    load->retryButton()->click();
    // Index 1 answers the retry's send.
    h.ok(1, QJsonObject{{"documento", QJsonObject{{"xnome", "<i>ACME</i> Ltda"},
                                                  {"protocolo", ""},
                                                  {"itens", QJsonArray{QJsonObject{{"nome", "Café"}, {"qtd", 2}}}}}}});
    EXPECT_FALSE(load->isShowingError());
    EXPECT_EQ(dialog->statusText(), QStringLiteral("Aberto"));
    EXPECT_EQ(header->value(QStringLiteral("Emitente")), QStringLiteral("<i>ACME</i> Ltda"));
    // An empty value is shown as a dash.
    EXPECT_EQ(header->value(QStringLiteral("Protocolo")), QStringLiteral("—"));
    // Every label is plain text, so the markup in xnome appears as written.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(dialog->items()->model()->rowCount(), 1);
    EXPECT_TRUE(finalize->isEnabled());
}

TEST_F(DetailDialogTest, AnActionRunsOnceUntilItsAnswerAndTheDialogWaitsForIt)
{
    // Loads the record first so the action is enabled.
    h.ok(0, QJsonObject{{"documento", QJsonObject{{"xnome", "ACME"}}}});
    int answers = 0;
    // The dialog is the connection's context, so the handler is dropped with the dialog.
    QObject::connect(finalize, &QPushButton::clicked, dialog, [&] {
        dialog->run(finalize, h.catalogue.send(QStringLiteral("doc"), QStringLiteral("finalizar"), {{"id", 12}}),
                    QStringLiteral("Finalizando..."), [&](const Result<QJsonValue> &) { ++answers; });
    });
    finalize->click();
    // A second click while the answer is pending sends nothing more.
    finalize->click();
    EXPECT_EQ(h.count(QStringLiteral("doc.finalizar")), 1);
    EXPECT_EQ(finalize->text(), QStringLiteral("Finalizando..."));
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    // Rejecting while an action awaits its answer keeps the dialog open.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible()) << "not closed while the answer is awaited";

    // The answer runs the callback once and restores the button's text and enabled state.
    h.okLast(QStringLiteral("doc.finalizar"));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(finalize->text(), QStringLiteral("Finalizar"));
    EXPECT_TRUE(finalize->isEnabled());
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
}
