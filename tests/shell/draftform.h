/*
 * Builds a dialog form with one widget of each field kind a draft stores, two secret fields a
 * draft must leave out, and a row list held outside any field, and fills it the way an operator
 * would. The constructor adds every field and then calls keepDraft. type() fills each field and
 * adds two rows. values() reads the stored fields back in the order of kTypedValues, so a restored
 * form can be compared against that list directly.
 */
#pragma once

// A form with one field of every kind a draft keeps (and two it must not),
// plus rows kept outside its fields, and the typing that fills it: shared by
// the draft tests and the child process they kill.

#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/datefield.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/passwordfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace orvala::test {

// Types `text` key by key, letters with accents included.
inline void typeText(QWidget *widget, const QString &text)
{
    // A character below 128 goes through keyClick with its Latin-1 byte. Any other character, such
    // as ç or é, is sent as a key event with Qt::Key_unknown carrying it as text, so the widget
    // still inserts it.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Ten widgets are added in a fixed order, and all but `unnamed` get an object name through
// named(); the rows list travels through the draftState and restoreDraft overrides instead of a
// field.
class DraftTestForm : public FormDialog
{
public:
    explicit DraftTestForm(QWidget *parent, const QString &record = QStringLiteral("novo"))
        : FormDialog(QStringLiteral("Novo Cliente"), {}, QStringLiteral("Salvar"), parent)
    {
        setObjectName(QStringLiteral("draftTestForm"));
        name = named(new QLineEdit(this), "name");
        addField(QStringLiteral("Nome"), name);
        limit = named(new AmountField(this), "limit");
        addField(QStringLiteral("Limite"), limit);
        since = named(new DateField(this), "since");
        addField(QStringLiteral("Cliente desde"), since);
        kind = named(new QComboBox(this), "kind");
        kind->addItems({QStringLiteral("Pessoa Física"), QStringLiteral("Pessoa Jurídica")});
        addField(QStringLiteral("Tipo"), kind);
        group = named(new LookupSelect(this), "group");
        group->setChoices({{1, QStringLiteral("Varejo")}, {2, QStringLiteral("Atacado")}});
        addField(QStringLiteral("Grupo"), group);
        active = named(new QCheckBox(QStringLiteral("Ativo"), this), "active");
        addField({}, active);
        notes = named(new QPlainTextEdit(this), "notes");
        addField(QStringLiteral("Observações"), notes);
        unnamed = new QLineEdit(this); // no name: kept by its position
        addField(QStringLiteral("Apelido"), unnamed);
        password = named(new PasswordField(this), "password");
        addField(QStringLiteral("Senha"), password);
        token = named(new QLineEdit(this), "token");
        // The token is a plain QLineEdit, so markSecret is the only thing that sets it apart,
        // beside the PasswordField, as a field a draft must not keep.
        markSecret(token);
        addField(QStringLiteral("Chave"), token);
        // keepDraft is called only after all ten fields have been added; `record` defaults to
        // "novo".
        keepDraft(record);
    }

    void addRow(const QString &item)
    {
        rows.append(item);
        // rows lives outside any field, so markDirty is what reports the change.
        markDirty();
    }
    // restoreDraft reads the same "rows" key back; a missing key gives an empty array, leaving
    // rows empty.
    QJsonObject draftState() const override { return {{QStringLiteral("rows"), rows}}; }
    void restoreDraft(const QJsonObject &state) override { rows = state.value(u"rows").toArray(); }

    // Types into every field as the operator would.
    void type()
    {
        typeText(name, QStringLiteral("Açougue Boa Vista"));
        limit->selectAll(); // typing replaces what the field shows
        typeText(limit, QStringLiteral("1.234,56"));
        since->setIso(QStringLiteral("2026-03-05"));
        kind->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the
        // signal is emitted by hand as a click would.
        Q_EMIT kind->activated(1);
        group->setValue(2);
        // edited is emitted by hand after setValue, in the same way as activated for kind above.
        Q_EMIT group->edited(2);
        active->click();
        typeText(notes, QStringLiteral("entregar às 7h"));
        typeText(unnamed, QStringLiteral("Zé"));
        typeText(password, QStringLiteral("s3nha-secreta"));
        password->setRevealed(true); // shown on screen, still never kept
        typeText(token, QStringLiteral("chave-privada-123"));
        // Two rows are added so values() can join rows 0 and 1 with '|'.
        addRow(QStringLiteral("parafuso 3/8"));
        addRow(QStringLiteral("porca"));
    }

    // Every kept field as type() leaves it (empty when the form is fresh).
    QStringList values() const
    {
        // The order matches kTypedValues, and neither secret field appears. The last entry is
        // empty when rows is empty; otherwise it is rows 0 and 1 joined by '|', which gives
        // "parafuso 3/8|porca" after type().
        return {name->text(),
                limit->text(),
                since->iso(),
                kind->currentText(),
                group->currentText(),
                active->isChecked() ? QStringLiteral("ativo") : QStringLiteral("inativo"),
                notes->toPlainText(),
                unnamed->text(),
                rows.toVariantList().isEmpty() ? QString() : rows.at(0).toString() + u'|' + rows.at(1).toString()};
    }

    QLineEdit *name = nullptr;
    AmountField *limit = nullptr;
    DateField *since = nullptr;
    QComboBox *kind = nullptr;
    LookupSelect *group = nullptr;
    QCheckBox *active = nullptr;
    QPlainTextEdit *notes = nullptr;
    QLineEdit *unnamed = nullptr;
    PasswordField *password = nullptr;
    QLineEdit *token = nullptr;
    QJsonArray rows;

private:
    // Sets the object name and returns the same pointer, so each member is created, named and
    // stored in one line.
    template <typename W>
    static W *named(W *widget, const char *objectName)
    {
        widget->setObjectName(QLatin1StringView(objectName));
        return widget;
    }
};

// What values() returns after type(): the amount comes back as the text typed, and the checkbox as
// "ativo".
inline const QStringList kTypedValues{
    QStringLiteral("Açougue Boa Vista"), QStringLiteral("1.234,56"), QStringLiteral("2026-03-05"),
    QStringLiteral("Pessoa Jurídica"),   QStringLiteral("Atacado"),  QStringLiteral("ativo"),
    QStringLiteral("entregar às 7h"),    QStringLiteral("Zé"),       QStringLiteral("parafuso 3/8|porca")};

} // namespace orvala::test
