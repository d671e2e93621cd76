/*
 * Tests LookupSelect, a combo that keeps a stored code even when it is missing from the loaded
 * options, loads options from a command and completes on any part of the text. It also tests
 * SearchPicker as configured by productSearch: debounced search requests, stale answers dropped,
 * and picking by keyboard or mouse. ViewHarness records the commands sent and lets a test answer
 * each one by index with ok or refuse, or answer the latest with okLast. SearchPickerTest cuts the
 * debounce to 5 ms, and pause() waits 30 ms so a search has gone out.
 */
#include "tests/support/viewharness.h"
#include "ui/shell/widgets/lookupselect.h"
#include "ui/shell/widgets/productsearch.h"
#include "ui/shell/widgets/searchpicker.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCompleter>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// One option has a numeric code and a sigla, shown as "sigla — nome". The other has the text code
// "2" and no sigla, shown by name alone, which exercises code normalisation.
QJsonArray tables()
{
    return {QJsonObject{{"cod", 1}, {"nome", "Varejo"}, {"sigla", "TAB1"}},
            QJsonObject{{"cod", "2"}, {"nome", "Atacado"}}};
}

} // namespace

TEST(LookupSelect, KeepsAStoredCodeThatIsNotAmongTheOptionsInsteadOfDroppingIt)
{
    LookupSelect select;
    // A value set before the options exist shows, once they arrive, as an extra "(não listado)"
    // entry and keeps its value.
    select.setValue(7); // before the options arrive
    select.setOptions(tables());
    EXPECT_EQ(select.currentText(), QStringLiteral("7 (não listado)"));
    EXPECT_TRUE(select.isUnlisted());
    EXPECT_EQ(select.value(), QJsonValue(7));

    // Reloading must not add the unlisted entry again. That leaves four entries: Nenhum, the two
    // options and the unlisted one.
    select.setOptions(tables()); // the options are reloaded
    EXPECT_EQ(select.value(), QJsonValue(7));
    EXPECT_EQ(select.count(), 4) << "Nenhum, two entries and the one not listed, once";

    QSignalSpy edited(&select, &LookupSelect::edited);
    // setCurrentIndex counts as an operator choice and emits edited. A value set with setValue
    // does not, which is why the count stays at 2.
    select.setCurrentIndex(2); // the operator picks "Atacado"
    EXPECT_EQ(select.value(), QJsonValue(2)) << "a numeric text code goes out as a number";
    EXPECT_EQ(edited.count(), 1);
    select.setCurrentIndex(3); // and goes back to the stored one
    EXPECT_EQ(select.value(), QJsonValue(7));

    // Code "1" matches the option with code 1, so the unlisted entry is removed and the count
    // falls to 3.
    select.setValue(QStringLiteral("1"));
    EXPECT_EQ(select.currentText(), QStringLiteral("TAB1 — Varejo")) << "\"1\" and 1 are the same code";
    EXPECT_FALSE(select.isUnlisted());
    EXPECT_EQ(select.count(), 3) << "the entry not listed goes with its value";
    select.setValue(0);
    EXPECT_EQ(select.currentText(), QStringLiteral("Nenhum"));
    EXPECT_EQ(edited.count(), 2) << "values set by the view are not the operator's choices";
}

TEST(LookupSelect, SearchesByAnyPartOfTheTextAndLoadsItsEntriesFromACommand)
{
    ViewHarness h;
    LookupSelect select;
    select.setValue(2);
    // load takes a function that sends the command and the key of the items array in the answer.
    // The refusal of request 0 shows its message on the slot and leaves the stored value in place.
    select.load([&h] { return h.catalogue.estoqueLocListar(); }, QStringLiteral("items"));
    h.refuse(0, QStringLiteral("Sem acesso aos locais"));
    EXPECT_EQ(select.slot()->errorText(), QStringLiteral("Sem acesso aos locais"));
    EXPECT_EQ(select.value(), QJsonValue(2)) << "a failed load keeps the value";
    // Retry sends request 1. Its answer selects Atacado, since the stored 2 now matches the option
    // with code "2".
    select.slot()->retry();
    h.ok(1, QJsonObject{{"items", tables()}});
    EXPECT_EQ(select.currentText(), QStringLiteral("Atacado"));

    QCompleter *completer = select.completer();
    // MatchContains lets "varej" find an option whose label merely contains it.
    EXPECT_EQ(completer->filterMode(), Qt::MatchContains);
    completer->setCompletionPrefix(QStringLiteral("varej"));
    ASSERT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("TAB1 — Varejo"));
    // A text that names no entry goes back to the chosen one.
    select.show();
    select.lineEdit()->setText(QStringLiteral("zzz"));
    // Emitting editingFinished with text that names no option restores the chosen entry and its
    // value.
    Q_EMIT select.lineEdit()->editingFinished();
    EXPECT_EQ(select.currentText(), QStringLiteral("Atacado"));
    EXPECT_EQ(select.value(), QJsonValue(2));
}

namespace {

class SearchPickerTest : public ::testing::Test
{
protected:
    // Builds a product picker with a limit of 10 and a 5 ms debounce, watched by a model tester.
    // It is shown and focused, since keyClicks goes to the focused edit, then settled before each
    // test.
    SearchPickerTest()
    {
        SearchPicker::Spec spec = productSearch(h.catalogue, 10);
        spec.debounceMs = 5;
        picker = std::make_unique<SearchPicker>(spec);
        tester = std::make_unique<QAbstractItemModelTester>(picker->matches());
        picker->resize(400, 30);
        picker->show();
        picker->edit()->setFocus();
        settle();
    }

    void type(const QString &text) { QTest::keyClicks(picker->edit(), text); }
    // Waits out the debounce.
    void pause() { spinFor(30); }
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < picker->matches()->rowCount(); ++i)
            out.append(picker->matches()->index(i).data().toString());
        return out;
    }

    ViewHarness h;
    std::unique_ptr<SearchPicker> picker;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Café has a barcode and Chá an empty one, so their match texts differ.
const QJsonObject kCafe{{"cod", 10}, {"nome", "Café"}, {"codbrras", "789100"}};
const QJsonObject kCha{{"cod", 11}, {"nome", "Chá"}, {"codbrras", ""}};

} // namespace

// One character sends nothing. Keystrokes within the pause merge into a single search, carrying
// the text and the limit of 10. The production debounce stays at 300 ms.
TEST_F(SearchPickerTest, AsksOnceAfterThePauseFromTwoCharactersWithASmallLimit)
{
    type(QStringLiteral("c"));
    pause();
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 0) << "one character asks nothing";
    type(QStringLiteral("af"));
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 0) << "not before the pause";
    pause();
    ASSERT_EQ(h.count(QStringLiteral("produto.listar")), 1) << "keystrokes within the pause make one search";
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")), (QJsonObject{{"busca", "caf"}, {"limite", 10}}));
    EXPECT_EQ(SearchPicker::kDebounceMs, 300);
}

TEST(ProductSearchSpec, OneCharacterSearchesWhereAllowedButBlankNeverDoes)
{
    ViewHarness h;
    // The picker built between the two calls gets a zero debounce. Its third argument lowers the
    // minimum to one character, while a blank text still sends nothing.
    SearchPicker::setDebounceForTesting(0);
    SearchPicker picker(productSearch(h.catalogue, 20, 1));
    SearchPicker::setDebounceForTesting(-1);
    picker.show();
    QTest::keyClicks(picker.edit(), QStringLiteral("  "));
    spinFor(20);
    EXPECT_EQ(h.count(QStringLiteral("produto.listar")), 0) << "blank";
    picker.edit()->clear();
    QTest::keyClicks(picker.edit(), QStringLiteral("a"));
    spinFor(20);
    ASSERT_EQ(h.count(QStringLiteral("produto.listar")), 1);
    EXPECT_EQ(h.lastParams(QStringLiteral("produto.listar")), (QJsonObject{{"busca", "a"}, {"limite", 20}}));
    EXPECT_EQ(picker.edit()->placeholderText(), QStringLiteral("Buscar produto..."));
}

// Request 0 is for "ca" and request 1 for "caf". The late answer to request 0 must not replace the
// newer results.
TEST_F(SearchPickerTest, TheNewestSearchWinsAndAShortTextDropsTheAnswersOnTheirWay)
{
    type(QStringLiteral("ca"));
    pause();
    type(QStringLiteral("f"));
    pause();
    ASSERT_EQ(h.count(QStringLiteral("produto.listar")), 2);
    h.ok(1, QJsonObject{{"items", QJsonArray{kCafe}}});
    h.ok(0, QJsonObject{{"items", QJsonArray{kCafe, kCha}}}); // "ca", late
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Café · 789100")});

    // After "cafe" sends request 2, the text is replaced by the single "c", below the
    // two-character minimum, which empties the matches. The late answer to request 2 is then
    // dropped.
    type(QStringLiteral("e"));
    pause();
    QTest::keyClick(picker->edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(picker->edit(), Qt::Key_Backspace);
    type(QStringLiteral("c"));
    EXPECT_TRUE(shown().isEmpty());
    h.ok(2, QJsonObject{{"items", QJsonArray{kCafe}}});
    EXPECT_TRUE(shown().isEmpty()) << "the answer for a text no longer there is dropped";
}

TEST_F(SearchPickerTest, PicksWithTheKeyboardOrTheMouseAndEmptiesTheSearch)
{
    // Two Down presses select the second row (Chá, cod 11), and Return picks it. A pick emits
    // picked with the row's object, clears the edit and the matches, and hides the popup.
    QSignalSpy picked(picker.get(), &SearchPicker::picked);
    type(QStringLiteral("ch"));
    pause();
    h.okLast(QStringLiteral("produto.listar"), QJsonObject{{"items", QJsonArray{kCafe, kCha}}});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Café · 789100"), QStringLiteral("Chá")}));
    QAbstractItemView *popup = picker->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toJsonObject().value(u"cod").toInt(), 11);
    EXPECT_EQ(picker->edit()->text(), QString());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(popup->isVisible());

    type(QStringLiteral("ca"));
    pause();
    h.okLast(QStringLiteral("produto.listar"), QJsonObject{{"items", QJsonArray{kCafe, kCha}}});
    ASSERT_TRUE(popup->isVisible());
    // Clicking the first row's centre picks Café, and pickedRow keeps the last picked object.
    const QRect first = popup->visualRect(popup->model()->index(0, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(1).at(0).toJsonObject().value(u"cod").toInt(), 10);
    EXPECT_EQ(picker->pickedRow().value(u"nome").toString(), QStringLiteral("Café"));
}

// Name and barcode are joined with " · " only when the barcode is non-empty. A numeric barcode
// prints as text, and markup in the name is kept as is.
TEST(ProductSearch, AMatchReadsNameAndBarcodeOnlyWhenThereIsOne)
{
    EXPECT_EQ(productMatchText(kCafe), QStringLiteral("Café · 789100"));
    EXPECT_EQ(productMatchText(kCha), QStringLiteral("Chá"));
    EXPECT_EQ(productMatchText(QJsonObject{{"nome", "<b>X</b>"}, {"codbrras", 123}}), QStringLiteral("<b>X</b> · 123"));
}
