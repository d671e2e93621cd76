/*
 * Checks that an AmountField reads operator-typed text through the pt-BR amount reader, keeps
 * malformed text with a reason instead of reading zero, and stops a form from submitting it.
 * AmountForm hosts one field in a FormDialog that is shown and active, so focus changes reach the
 * field. Its type() selects all first, so each entry replaces the one before.
 */
#include "ptbr/amountreader.h"
#include "ui/shell/widgets/amountfield.h"
#include "ui/shell/widgets/formdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvala;

namespace {

// A form with one amount field, as the cash register dialogs build theirs.
struct AmountForm
{
    // The window must be active before focus moves, because the message checks depend on focus
    // leaving the field.
    AmountForm() : dialog(QStringLiteral("Abrir Caixa"), {}, QStringLiteral("Abrir Caixa"), nullptr)
    {
        field = new AmountField(&dialog);
        field->setObjectName(QStringLiteral("openCash"));
        dialog.addField(QStringLiteral("Dinheiro"), field);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
    }

    void type(const char *text)
    {
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(text));
    }

    // The label is looked up by name on every call, so this returns null if the dialog has no such
    // label.
    QLabel *message() const { return dialog.findChild<QLabel *>(QStringLiteral("openCashMessage")); }

    FormDialog dialog;
    AmountField *field = nullptr;
};

} // namespace

TEST(AmountField, ReadsWhatTheOperatorTypesThroughThePtBrReader)
{
    AmountForm form;
    // With three digits after it, "1.500" reads the dot as a thousands separator and gives 1500,
    // while "12.5" reads it as a decimal point.
    const std::pair<const char *, double> cases[] = {
        {"1.500", 1500}, // once read as 1,50: a register opened with R$ 1,50
        {"1.234,56", 1234.56}, {"12.5", 12.5}, {"R$ 10", 10}, {"", 0},
    };
    for (const auto &[typed, value] : cases) {
        form.type(typed);
        // keyClicks of an empty string types nothing and leaves the old selected text, so the
        // field is cleared by hand to check that empty reads as 0.
        if (!*typed)
            form.field->clear();
        EXPECT_EQ(form.field->amount(), value) << typed;
        EXPECT_TRUE(form.field->hasAcceptableInput()) << typed;
    }
    // setValue writes two decimals after a comma and no thousands dot, as in "1234,50".
    form.field->setValue(1234.5);
    EXPECT_EQ(form.field->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(form.field->amount(), 1234.5);
}

TEST(AmountField, AMalformedAmountKeepsItsTextAndSaysWhyInsteadOfReadingZero)
{
    struct Case
    {
        const char *typed;
        QString why;
    };
    // The first three reasons come from the reader. The negative case is rejected by the field
    // itself unless setAllowNegative is set, as the end of this test shows.
    const Case cases[] = {
        {"1.23,4", QString::fromUtf16(ptbr::kAmountGrouping)},
        {",", QString::fromUtf16(ptbr::kAmountNotANumber)},
        {"12abc", QString::fromUtf16(ptbr::kAmountNotANumber)},
        {"-5", QStringLiteral("O valor não pode ser negativo.")},
    };
    for (const Case &c : cases) {
        // A fresh form for each case, so the signal spy sees only this case's changes.
        AmountForm form;
        QSignalSpy acceptable(form.field, &AmountField::acceptableChanged);
        form.type(c.typed);
        EXPECT_EQ(form.field->text(), QString::fromUtf8(c.typed)) << c.typed;
        EXPECT_EQ(form.field->amount(), std::nullopt) << c.typed;
        EXPECT_TRUE(std::isnan(form.field->value())) << c.typed;
        EXPECT_FALSE(form.field->hasAcceptableInput()) << c.typed;
        EXPECT_EQ(form.field->problem(), c.why) << c.typed;
        ASSERT_FALSE(acceptable.isEmpty()) << c.typed;
        EXPECT_FALSE(acceptable.last().at(0).toBool()) << c.typed;

        // While typing nothing is said; leaving the field shows the reason.
        ASSERT_NE(form.message(), nullptr);
        EXPECT_FALSE(form.message()->isVisible()) << c.typed;
        // Moving focus to the cancel button is what makes the field show its reason.
        form.dialog.cancelButton()->setFocus();
        EXPECT_TRUE(form.message()->isVisible()) << c.typed;
        EXPECT_EQ(form.message()->text(), c.why) << c.typed;
        EXPECT_EQ(form.message()->textFormat(), Qt::PlainText);
        EXPECT_EQ(form.field->toolTip(), c.why) << c.typed;
        EXPECT_TRUE(form.field->property("invalid").toBool()) << c.typed;
        EXPECT_EQ(form.field->text(), QString::fromUtf8(c.typed)) << c.typed; // never cleared

        // Mended, the message goes at once.
        form.field->setFocus();
        form.type("1.500");
        EXPECT_FALSE(form.message()->isVisible()) << c.typed;
        EXPECT_FALSE(form.field->property("invalid").toBool()) << c.typed;
        EXPECT_EQ(form.field->amount(), 1500.0) << c.typed;
    }

    // Outside a form, with negatives allowed, "-1.500,25" reads as -1500.25.
    AmountField negative;
    negative.setAllowNegative(true);
    negative.setText(QStringLiteral("-1.500,25"));
    EXPECT_EQ(negative.amount(), -1500.25);
}

TEST(AmountField, AFormDoesNotSubmitAMalformedAmount)
{
    AmountForm form;
    QSignalSpy submitted(&form.dialog, &FormDialog::submitted);
    form.type("1.23,4");
    // Leaving the field and coming back shows the message before the submit attempt.
    form.dialog.cancelButton()->setFocus();
    form.field->setFocus();
    form.dialog.submitButton()->click();
    EXPECT_EQ(submitted.count(), 0);
    EXPECT_TRUE(form.message()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form.field);

    // Enter in the field presses the default button: still nothing sent.
    QTest::keyClick(form.field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);

    // A valid amount then submits exactly once, and value() holds what the reader read.
    form.type("1.234,5");
    form.dialog.submitButton()->click();
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(form.field->value(), 1234.5);
}
