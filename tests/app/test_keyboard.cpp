// The keyboard in the real shell, over every module: Tab reaches every
// control of each module's first screen, and the screen keys act there.

#include "app/allmodules.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/spin.h"
#include "tests/support/viewharness.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/widgets/formdialog.h"
#include "ui/shell/widgets/pagedlist.h"
#include "ui/shell/widgets/viewactions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

bool composite(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTabBar *>(w) || qobject_cast<const QCalendarWidget *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// A control the operator works with: a button, a field, a list, tabs. The
// parts of a composite control (a field's clear button, a table's headers)
// are its own business.
bool interactive(const QWidget *w, const QWidget *root)
{
    if (!composite(w) && !qobject_cast<const QAbstractButton *>(w))
        return false;
    // A table that only shows figures (no focus, nothing to select) is read
    // like a label.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(w);
        view && view->focusPolicy() == Qt::NoFocus && view->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (composite(p))
            return false;
    }
    return w->isVisible() && w->isEnabled();
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + QStringLiteral("(sem nome)")
                                     : w->objectName();
}

struct ShellKeys : ShellFixture
{
    ShellKeys()
    {
        PagedList::setSearchDelayForTesting(0);
        await(session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("db"), QStringLiteral("u"),
                                      QStringLiteral("p")));
        store.setSession(QStringLiteral("t"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}},
                         QJsonObject{{QStringLiteral("nome"), QStringLiteral("Mercado Sol")}});
        host.show();
        host.activateWindow();
        root = std::make_unique<RootView>(context(), allModules(ModuleContext{catalogue, toasts, store, themes}),
                                          dir.path(), &host);
        root->resize(host.size());
        root->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        settle();
    }
    ~ShellKeys() { PagedList::setSearchDelayForTesting(-1); }

    MainView *main() const { return qobject_cast<MainView *>(root->currentView()); }
    ModuleFrame *frame() const { return main() ? main()->frame() : nullptr; }
    int sends() const { return bridge.count(QStringLiteral("send"), {}); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : root.get();
        QTest::keyClick(target, key, modifiers);
        settle();
    }

    // Tabs from the first menu button round the whole frame; the controls
    // reached, by name, in order.
    QStringList tabRound()
    {
        auto *start = frame()->findChild<QWidget *>(QStringLiteral("sidebarHomeButton"));
        start->setFocus(Qt::TabFocusReason);
        QStringList reached;
        QSet<QWidget *> seen;
        for (int step = 0; step < 600; ++step) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || seen.contains(focus))
                break;
            seen.insert(focus);
            reached << nameOf(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return reached;
    }

    QStringList controls() const
    {
        QStringList names;
        for (QWidget *w : frame()->findChildren<QWidget *>()) {
            if (interactive(w, frame()))
                names << nameOf(w);
        }
        return names;
    }

    std::unique_ptr<RootView> root;
};

} // namespace

TEST(ShellKeyboard, EveryModulesFirstScreenIsReachedByTabAndRefreshesOnF5)
{
    ShellKeys f;
    ASSERT_NE(f.main(), nullptr);
    // Each module in the launcher's order, and whether its first screen has
    // something to refresh (the Setup panel loads once, with no button).
    const std::pair<const char *, bool> modules[] = {
        {"comercial", true}, {"compras", true}, {"estoque", true}, {"financeiro", true}, {"setup", false},
    };
    for (int i = 0; i < 5; ++i) {
        const QString id = QString::fromLatin1(modules[i].first);
        const bool refreshes = modules[i].second;
        SCOPED_TRACE(id.toStdString());
        // Alt+1…5 open the modules in the launcher's order.
        f.press(static_cast<Qt::Key>(Qt::Key_1 + i), Qt::AltModifier);
        ASSERT_EQ(f.main()->location(), id);
        ASSERT_NE(f.frame(), nullptr);
        EXPECT_EQ(f.frame()->selectedItem(), f.frame()->module().items.first().id);

        const QStringList reached = f.tabRound();
        QStringList missed;
        for (const QString &name : f.controls()) {
            if (!reached.contains(name))
                missed << name;
        }
        EXPECT_TRUE(missed.isEmpty()) << "not reached by Tab: " << missed.join(u", ").toStdString();
        // Reading order: the menu from top to bottom, then the header, then
        // the screen.
        const ModuleDescriptor &module = f.frame()->module();
        int previous = -1;
        for (const MenuItem &item : module.items) {
            const int at = reached.indexOf(u"menu_" + item.id);
            EXPECT_GT(at, previous) << item.id.toStdString();
            previous = at;
        }
        const int header = reached.indexOf(QStringLiteral("paletteButton"));
        EXPECT_GT(header, previous);
        for (QWidget *w : f.frame()->currentView()->findChildren<QWidget *>()) {
            if (interactive(w, f.frame())) {
                EXPECT_GT(reached.indexOf(nameOf(w)), header) << nameOf(w).toStdString();
            }
        }

        // F5 sends the screen's commands again (and nothing where there is
        // nothing to refresh).
        EXPECT_EQ(viewactions::find(f.main()->currentScreen(), ViewActionKind::Refresh) != nullptr, refreshes);
        const int before = f.sends();
        f.press(Qt::Key_F5);
        if (refreshes)
            EXPECT_GT(f.sends(), before);
        else
            EXPECT_EQ(f.sends(), before);
    }
}

TEST(ShellKeyboard, ListKeysRefreshSearchNewAndEscOnTheForm)
{
    ShellKeys f;
    const QJsonArray rules{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("nome"), QStringLiteral("Venda SP")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("nome"), QStringLiteral("Venda RJ")}}};
    f.answer(QStringLiteral("trib.listar"), QJsonObject{{QStringLiteral("items"), rules}});
    f.main()->openItem(QStringLiteral("comercial"), QStringLiteral("tributacao"));
    settle();
    auto *list = f.frame()->currentView()->findChild<PagedList *>(QStringLiteral("taxRulesList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowsHeld(), 2);

    // F5 sends the list command again.
    const int before = f.bridge.count(QStringLiteral("send"), QStringLiteral("trib.listar"));
    f.press(Qt::Key_F5);
    EXPECT_EQ(f.bridge.count(QStringLiteral("send"), QStringLiteral("trib.listar")), before + 1);

    // Ctrl+F focuses the search field.
    f.frame()->findChild<QWidget *>(QStringLiteral("sidebarHomeButton"))->setFocus();
    f.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), list->findChild<QLineEdit *>(QStringLiteral("listSearch")));

    // Tab leaves a table full of rows (it does not walk its cells).
    list->table()->setFocus(Qt::TabFocusReason);
    f.press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), list->table());

    // Enter on a row opens it; Esc closes the form at once while nothing
    // was typed.
    list->table()->setFocus(Qt::TabFocusReason);
    list->table()->setCurrentIndex(list->model()->index(0, 0));
    f.press(Qt::Key_Return);
    // A closed form may be deleted at once: watched through a guard.
    QPointer<FormDialog> form = f.frame()->currentView()->findChild<FormDialog *>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    f.press(Qt::Key_Escape);
    EXPECT_TRUE(form.isNull() || !form->isVisible());

    // Ctrl+N opens the new form; Esc with a typed field asks first.
    f.host.activateWindow(); // the window system gives it back when a dialog closes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
    f.frame()->findChild<QWidget *>(QStringLiteral("sidebarHomeButton"))->setFocus();
    f.press(Qt::Key_N, Qt::ControlModifier);
    QPointer<FormDialog> created;
    for (FormDialog *d : f.frame()->currentView()->findChildren<FormDialog *>()) {
        if (d->isVisible())
            created = d;
    }
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->windowTitle(), QStringLiteral("Nova Tributação"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(created));
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!field)
        field = created->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Nova regra"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(created->isVisible());
    ASSERT_TRUE(answerConfirmation(created, false));
    EXPECT_TRUE(created->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Nova regra"));
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(answerConfirmation(created, true));
    EXPECT_TRUE(created.isNull() || !created->isVisible());
}
