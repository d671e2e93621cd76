/*
 * Checks three keyboard behaviours of the shell widgets in a real, active window. Each control
 * must look different when it gains tab focus, in every theme. A FormDialog submits on Ctrl+S and
 * asks before Esc drops typed changes. viewactions sends Search and Refresh to the carrier nearest
 * the focus. Tests that need focus first wait for the window to become active, because hasFocus
 * does not report focus set on an inactive window.
 */
#include "tests/support/moduleharness.h"
#include "tests/support/spin.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/viewactions.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

// Runs the event loop briefly before grabbing so the repaint queued by a focus change is drawn;
// otherwise the image could still show the old look.
QImage grabbed(QWidget *w)
{
    spinFor(5);
    return w->grab().toImage();
}

} // namespace

// Every kind of control shows where the keyboard is, in each theme: the
// same control focused and unfocused must not look the same.
TEST(Keyboard, FocusRingShowsOnEveryControlInEveryTheme)
{
    theme::ThemeManager themes;
    for (const char *name : {"dark", "slate", "light"}) {
        themes.apply(QString::fromLatin1(name));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Focus moves here before each capture, so every control is grabbed unfocused first,
        // whatever the previous iteration left focused.
        auto *other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(other);
        QList<QWidget *> controls;
        const auto button = [&](const char *variant) {
            auto *b = new QPushButton(QStringLiteral("Salvar"), &window);
            b->setObjectName(QString::fromLatin1(variant));
            // The empty variant leaves the property unset and gives the plain button. Its object
            // name is then empty, which is why the failure message also prints the class name.
            if (*variant)
                b->setProperty("variant", QString::fromLatin1(variant));
            controls.append(b);
        };
        for (const char *variant : {"", "primary", "ghost", "menu", "link", "danger"})
            button(variant);
        controls.append(new QLineEdit(QStringLiteral("texto"), &window));
        controls.append(new QCheckBox(QStringLiteral("Ativo"), &window));
        controls.append(new QTableView(&window));
        auto *tabs = new QTabBar(&window);
        tabs->addTab(QStringLiteral("Ativos"));
        tabs->addTab(QStringLiteral("Inativos"));
        controls.append(tabs);
        for (QWidget *c : std::as_const(controls)) {
            // StrongFocus makes setFocus with the tab reason take on every control, so hasFocus
            // below tests the theme and not a default focus policy.
            c->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(c);
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (QWidget *c : std::as_const(controls)) {
            other->setFocus();
            const QImage before = grabbed(c);
            const QSize size = c->size();
            c->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(c->hasFocus());
            const QImage after = grabbed(c);
            EXPECT_NE(before, after) << name << ' ' << c->metaObject()->className() << ' '
                                     << c->objectName().toStdString();
            // The ring must be drawn inside the control's existing geometry; a size change would
            // shift the layout each time focus moves.
            EXPECT_EQ(c->size(), size) << "the ring moves " << c->metaObject()->className();
        }
    }
    // The loop ends on light, so dark is put back for later tests in the same process.
    themes.apply(QStringLiteral("dark"));
}

TEST(Keyboard, CtrlSSavesTheOpenFormAndEscAsksBeforeDroppingChanges)
{
    QWidget parent;
    parent.show();
    // The dialog is parented to a shown widget and opened with open(), so it can become active and
    // receive the key clicks.
    auto *dialog = new FormDialog(QStringLiteral("Novo Caixa"), {}, QStringLiteral("Salvar"), &parent);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("nameField"));
    dialog->addField(QStringLiteral("Nome"), name);
    QSignalSpy submitted(dialog, &FormDialog::submitted);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Caixa 1"));
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(submitted.count(), 1);
    // While the save runs, Ctrl+S does nothing.
    dialog->setBusy(true, QStringLiteral("Salvando..."));
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(submitted.count(), 1);
    dialog->setBusy(false);

    // Esc with typed changes asks; "Não" keeps the dialog and what was typed.
    QTest::keyClick(name, Qt::Key_Escape);
    ASSERT_TRUE(answerConfirmation(dialog, false));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Caixa 1"));
    QTest::keyClick(name, Qt::Key_Escape);
    // A second Esc asks again; accepting this time closes the dialog.
    ASSERT_TRUE(answerConfirmation(dialog, true));
    EXPECT_FALSE(dialog->isVisible());

    // A clean form closes at once.
    dialog->markClean();
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("confirmDialog")), nullptr);
}

TEST(Keyboard, ViewActionsFollowTheFocusAndSkipHiddenCarriers)
{
    QWidget view;
    auto *layout = new QVBoxLayout(&view);
    QList<QPushButton *> refresh;
    QList<QLineEdit *> search;
    // There is one counter per box. The lambdas capture it by reference and use view as their
    // context, so the connections end with view.
    QList<int> clicks{0, 0};
    for (int i = 0; i < 2; ++i) {
        auto *box = new QWidget(&view);
        auto *row = new QVBoxLayout(box);
        search.append(new QLineEdit(box));
        refresh.append(new QPushButton(QStringLiteral("Atualizar %1").arg(i), box));
        viewactions::mark(search.last(), ViewActionKind::Search);
        viewactions::mark(refresh.last(), ViewActionKind::Refresh);
        QObject::connect(refresh.last(), &QPushButton::clicked, &view, [&clicks, i] { ++clicks[i]; });
        row->addWidget(search.last());
        row->addWidget(refresh.last());
        layout->addWidget(box);
    }
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // No focus: the first one.
    EXPECT_TRUE(viewactions::trigger(&view, ViewActionKind::Refresh));
    EXPECT_EQ(clicks, (QList<int>{1, 0}));
    // Focus in the second box: its own.
    search[1]->setText(QStringLiteral("abc"));
    refresh[1]->setFocus();
    EXPECT_TRUE(viewactions::trigger(&view, ViewActionKind::Search));
    EXPECT_TRUE(search[1]->hasFocus());
    EXPECT_EQ(search[1]->selectedText(), QStringLiteral("abc"));
    EXPECT_TRUE(viewactions::trigger(&view, ViewActionKind::Refresh));
    EXPECT_EQ(clicks, (QList<int>{1, 1}));
    // Hidden or disabled carriers do not count; without any, nothing runs.
    refresh[1]->setEnabled(false);
    EXPECT_TRUE(viewactions::trigger(&view, ViewActionKind::Refresh));
    EXPECT_EQ(clicks, (QList<int>{2, 1}));
    // Box 0's button is hidden and box 1's is disabled, so no Refresh carrier is left and trigger
    // returns false.
    refresh[0]->hide();
    EXPECT_FALSE(viewactions::trigger(&view, ViewActionKind::Refresh));
    EXPECT_FALSE(viewactions::trigger(&view, ViewActionKind::Print));
    // available lists only kinds that still have a usable carrier, which leaves Search with its
    // label and Ctrl+F shortcut.
    const QList<ViewAction> offered = viewactions::available(&view);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().kind, ViewActionKind::Search);
    EXPECT_EQ(offered.first().label, QStringLiteral("Pesquisar"));
    EXPECT_EQ(offered.first().shortcut, QKeySequence(Qt::CTRL | Qt::Key_F));
}
