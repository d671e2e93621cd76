/*
 * Tests the shell frame that hosts one module: its menu, breadcrumb, sidebar labels, view
 * switching, selection colours and about box. Each test builds the sales module's descriptor from
 * a ModuleHarness context and often swaps every menu item's view factory for a stub, so it can see
 * when and how often views are made. One ThemeManager is passed into each frame, which is how a
 * later theme change reaches a frame that already exists. The timing tests run the event loop with
 * spinUntil, spinFor or settle, because the first view and each view swap finish on a later turn
 * of the loop.
 */
#include "core/version.h"
#include "tests/support/moduleharness.h"
#include "tests/support/spin.h"
#include "ui/sales/salesmodule.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/frame/placeholderview.h"
#include "ui/shell/theme/thememanager.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::ModuleHarness;

namespace {

// Searches every QLabel below root by object name. When none is found it returns "<missing>", so a
// failed lookup shows up as a readable mismatch instead of a null dereference.
QString labelText(const QWidget &root, const char *name)
{
    auto *label = root.findChild<QLabel *>(QLatin1StringView(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

TEST(ModuleFrame, OpensOnTheFirstItemAndShowsPlaceholdersForItemsWithoutAView)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    ModuleDescriptor sales = sales::salesModule(h.context());
    int rendered = 0;
    for (MenuItem &item : sales.items) {
        // Each factory counts its calls. Only the dashboard returns a widget; every other item
        // returns nullptr, which makes the frame fall back to a placeholder. The id is captured by
        // value so each lambda keeps its own item's id after the loop moves on.
        item.view = [&rendered, id = item.id](QWidget *) -> QWidget * {
            ++rendered;
            if (id != u"dashboard")
                return nullptr;
            auto *view = new QLabel(QStringLiteral("painel"));
            view->setObjectName(QStringLiteral("fakeDashboard"));
            return view;
        };
    }
    ModuleFrame frame(sales, QStringLiteral("Mercado Sol"), QStringLiteral("ana"), themes);
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("dashboard"));
    // Calling currentView() builds the pending first view at once, without a turn of the event
    // loop, so the dashboard factory has run exactly once by this point.
    EXPECT_EQ(frame.currentView()->objectName(), QStringLiteral("fakeDashboard"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Painel Comercial"));
    EXPECT_TRUE(frame.findChild<QPushButton *>(QStringLiteral("menu_dashboard"))->isChecked());

    // The impressao factory returns nullptr, so the frame shows a PlaceholderView with the "Em
    // desenvolvimento" title and the item's label, and unchecks the previous menu button.
    frame.findChild<QPushButton *>(QStringLiteral("menu_impressao"))->click();
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("impressao"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Impressão"));
    ASSERT_NE(qobject_cast<PlaceholderView *>(frame.currentView()), nullptr);
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderTitle"), QStringLiteral("Em desenvolvimento"));
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderLabel"), QStringLiteral("Impressão"));
    EXPECT_FALSE(frame.findChild<QPushButton *>(QStringLiteral("menu_dashboard"))->isChecked());

    // An id that matches no menu item still shows a placeholder. The breadcrumb falls back to the
    // module's own label and the placeholder shows the raw id.
    frame.selectItem(QStringLiteral("nao-existe"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Comercial"));
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderLabel"), QStringLiteral("nao-existe"));
    // The two calls are the dashboard's (at the first currentView) and impressao's.
    EXPECT_EQ(rendered, 2); // an unknown item has no factory to call
}

TEST(ModuleFrame, TheFirstViewComesWithTheEventLoopUnlessAnotherItemIsChosenFirst)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    ModuleDescriptor sales = sales::salesModule(h.context());
    QStringList made;
    for (MenuItem &item : sales.items) {
        // The factory records the order of the ids it was asked for, so the test can tell whether
        // a view was made and which one.
        item.view = [&made, id = item.id](QWidget *parent) -> QWidget * {
            made.append(id);
            auto *view = new QLabel(id, parent);
            view->setObjectName(u"view_" + id);
            return view;
        };
    }
    // The ids are read from the descriptor rather than written out, so the test follows whatever
    // the sales module lists first and last.
    const QString first = sales.items.first().id;
    const QString other = sales.items.last().id;

    // Left alone, the frame makes the first item's view by itself.
    {
        ModuleFrame frame(sales, QStringLiteral("Sol"), QStringLiteral("ana"), themes);
        EXPECT_EQ(frame.selectedItem(), first);
        EXPECT_TRUE(frame.findChild<QPushButton *>(u"menu_" + first)->isChecked());
        // The constructor only queues the first view. spinUntil keeps the event loop running until
        // that view appears as a child, and `made` then shows that the factory ran exactly once.
        ASSERT_TRUE(test::spinUntil([&] { return frame.findChild<QLabel *>(u"view_" + first) != nullptr; }));
        EXPECT_EQ(made, QStringList{first});
        EXPECT_EQ(frame.currentView()->objectName(), u"view_" + first);
    }

    // Another item chosen at once: the first view is never made, not even
    // later.
    made.clear();
    {
        ModuleFrame frame(sales, QStringLiteral("Sol"), QStringLiteral("ana"), themes);
        // This choice comes before any turn of the loop. spinFor(20) then gives the queued
        // first-view work time to run, so a late build of the first view would show up in `made`.
        frame.selectItem(other);
        test::spinFor(20);
        EXPECT_EQ(made, QStringList{other});
        EXPECT_EQ(frame.currentView()->objectName(), u"view_" + other);
        EXPECT_FALSE(frame.findChild<QPushButton *>(u"menu_" + first)->isChecked());
    }
}

TEST(ModuleFrame, AChosenViewShowsOnTheTurnAfterItIsBuiltAndOneReplacedBeforeThenNeverShows)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    ModuleDescriptor sales = sales::salesModule(h.context());
    for (MenuItem &item : sales.items) {
        item.view = [id = item.id](QWidget *parent) -> QWidget * {
            auto *view = new QLabel(id, parent);
            view->setObjectName(u"view_" + id);
            return view;
        };
    }
    QWidget window;
    // The frame is parented to a shown window so that isVisible() reports whether a view is really
    // on screen.
    auto *frame = new ModuleFrame(sales, QStringLiteral("Sol"), QStringLiteral("ana"), themes, &window);
    window.show();
    const QString first = sales.items.at(0).id, second = sales.items.at(1).id, third = sales.items.at(2).id;
    // Views are held through QPointer so the test can see each one get deleted.
    auto view = [&](const QString &id) -> QPointer<QWidget> { return frame->findChild<QLabel *>(u"view_" + id); };
    ASSERT_TRUE(test::spinUntil([&] { return view(first) && view(first)->isVisible(); }));
    QPointer<QWidget> shown = view(first);

    // Built now, on screen on the next turn; the old view stays until then.
    frame->selectItem(second);
    // selectItem builds the new view synchronously, so it can be found here, but keeps it hidden
    // until the next turn while the old view stays visible.
    QPointer<QWidget> next = view(second);
    ASSERT_TRUE(next);
    EXPECT_EQ(frame->selectedItem(), second);
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(shown->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return next->isVisible(); }));
    // The old view is removed with a deferred delete. Each round flushes the posted DeferredDelete
    // events so the deletion can be observed through the QPointer.
    ASSERT_TRUE(test::spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown.isNull();
    }));

    // Two choices in one turn: the first of them is never shown, and goes.
    frame->selectItem(third);
    // The third view is built and then displaced in the same turn. It is already gone (null)
    // without any spinning, and the second view stays on screen until the first item's view takes
    // over.
    QPointer<QWidget> skipped = view(third);
    frame->selectItem(first);
    QPointer<QWidget> last = view(first);
    EXPECT_TRUE(skipped.isNull());
    EXPECT_TRUE(next->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return last->isVisible(); }));
    EXPECT_TRUE(test::spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return next.isNull();
    }));

    // Asking for the view puts a pending one on screen at once.
    frame->selectItem(second);
    // As in the first test, currentView() puts the pending view on screen at once instead of
    // waiting for the next turn.
    EXPECT_TRUE(frame->currentView()->isVisible());
    EXPECT_EQ(frame->currentView()->objectName(), u"view_" + second);
}

TEST(ModuleFrame, SidebarShowsCompanyAndUserWithTheirFallbacks)
{
    struct Case
    {
        QString trade, legal, user, company, initial, userName;
    };
    // Case by case: a trade name wins over the legal name; an empty trade name falls back to the
    // legal name; if both are empty the company shows "—". The initial is the first character of
    // the user, uppercased ("maria" gives "M"), or "U" with the name "Usuário" when the user is
    // empty.
    const Case cases[] = {
        {QStringLiteral("Sol"), QStringLiteral("Sol Ltda"), QStringLiteral("maria"), QStringLiteral("Sol"),
         QStringLiteral("M"), QStringLiteral("maria")},
        {QString(), QStringLiteral("Sol Ltda"), QStringLiteral("<b>x</b>"), QStringLiteral("Sol Ltda"),
         QStringLiteral("<"), QStringLiteral("<b>x</b>")},
        {QString(), QString(), QString(), QStringLiteral("—"), QStringLiteral("U"), QStringLiteral("Usuário")},
    };
    theme::ThemeManager themes;
    ModuleHarness h;
    for (const Case &c : cases) {
        ModuleFrame frame(sales::salesModule(h.context()), ModuleFrame::companyLabel(c.trade, c.legal), c.user, themes);
        EXPECT_EQ(labelText(frame, "moduleCompany"), c.company);
        EXPECT_EQ(labelText(frame, "sidebarCompany"), c.company);
        EXPECT_EQ(labelText(frame, "userInitial"), c.initial);
        EXPECT_EQ(labelText(frame, "userName"), c.userName);
        // The user name is plain text, so "<b>x</b>" shows as typed and is not rendered as bold.
        EXPECT_EQ(frame.findChild<QLabel *>(QStringLiteral("userName"))->textFormat(), Qt::PlainText);
    }
}

TEST(ModuleFrame, HomeAndLogoutAreSignalled)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    ModuleFrame frame(sales::salesModule(h.context()), QStringLiteral("Sol"), QStringLiteral("ana"), themes);
    QSignalSpy home(&frame, &ModuleFrame::homeRequested);
    QSignalSpy logout(&frame, &ModuleFrame::logoutRequested);
    frame.findChild<QPushButton *>(QStringLiteral("sidebarHomeButton"))->click();
    frame.findChild<QPushButton *>(QStringLiteral("breadcrumbHome"))->click();
    frame.findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
    // Both the sidebar home button and the breadcrumb home button emit homeRequested, which is why
    // the count is two.
    EXPECT_EQ(home.count(), 2);
    EXPECT_EQ(logout.count(), 1);
    EXPECT_EQ(frame.findChild<QPushButton *>(QStringLiteral("logoutButton"))->toolTip(), QStringLiteral("Sair"));
    themes.apply(QStringLiteral("light")); // recolours without rebuilding
    // The selection is still the first item after the theme change, which is how the test sees
    // that the frame was not rebuilt.
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("dashboard"));
}

TEST(ModuleFrame, LongNamesInTheSidebarEndInAnEllipsisAndShowWholeInTheirToolTip)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    // The names include '&' and angle brackets so the test also checks that the tool tip escapes
    // them.
    const QString company = QStringLiteral("Comércio & Distribuição de Materiais <Elétricos> do Vale Ltda");
    const QString user = QStringLiteral("Administrador do Sistema de Gestão & Cia");
    ModuleFrame frame(sales::salesModule(h.context()), company, user, themes);
    // The frame is sized, shown and settled before checking, because elision depends on the
    // label's laid-out width.
    frame.resize(1280, 800);
    frame.show();
    orvala::test::settle();
    for (const auto &[name, whole] :
         {std::pair{"moduleCompany", company}, std::pair{"sidebarCompany", company}, std::pair{"userName", user}}) {
        SCOPED_TRACE(name);
        auto *label = frame.findChild<QLabel *>(QLatin1StringView(name));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().endsWith(u'…')) << label->text().toStdString();
        // Dropping the trailing ellipsis must leave a prefix of the full name, so the label cuts
        // the name rather than rewriting it.
        EXPECT_TRUE(whole.startsWith(label->text().chopped(1)));
        // The elided text must fit inside the label's contents rectangle in the label's own font.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        // The tool tip shows the name as typed (markup escaped, not read).
        EXPECT_TRUE(label->toolTip().contains(whole.toHtmlEscaped())) << label->toolTip().toStdString();
    }
    // A short name shows whole, without a tool tip.
    ModuleFrame shortNames(sales::salesModule(h.context()), QStringLiteral("Sol"), QStringLiteral("ana"), themes);
    shortNames.resize(1280, 800);
    shortNames.show();
    orvala::test::settle();
    // A name that fits is shown whole and gets no tool tip at all.
    EXPECT_EQ(labelText(shortNames, "sidebarCompany"), QStringLiteral("Sol"));
    EXPECT_TRUE(shortNames.findChild<QLabel *>(QStringLiteral("sidebarCompany"))->toolTip().isEmpty());
}

// The selected item reads well in every accent a module may take, on every
// theme, and a grey accent still stands apart from the other items.
TEST(ModuleFrame, TheSelectedItemIsReadableInEveryAccent)
{
    const QStringList accents{QStringLiteral("indigo"), QStringLiteral("blue"),   QStringLiteral("emerald"),
                              QStringLiteral("zinc"),   QStringLiteral("amber"),  QStringLiteral("rose"),
                              QStringLiteral("cyan"),   QStringLiteral("violet"), QStringLiteral("gray")};
    for (const QString &name : {QStringLiteral("dark"), QStringLiteral("slate"), QStringLiteral("light")}) {
        const theme::Theme t = theme::Theme::named(name);
        const QColor surface = t.color(theme::Token::BgSurface);
        for (const QString &accent : accents) {
            SCOPED_TRACE(QString(name + u'/' + accent).toStdString());
            const ModuleFrame::SelectionColours c = ModuleFrame::selectionColours(t, accent);
            // The selection background may be translucent, so it is composited over the theme's
            // surface colour before the contrast is measured; 4.5:1 is the WCAG AA minimum for
            // normal text.
            const QColor background = theme::over(c.background, surface);
            EXPECT_GE(theme::contrastRatio(c.text, background), 4.5);
            EXPECT_NE(c.text, t.color(theme::Token::TextSecondary)); // not the other items' colour
        }
    }
    const theme::Theme dark = theme::Theme::named(QStringLiteral("dark"));
    // A grey accent like zinc on the dark theme takes the primary text colour, while indigo takes
    // the theme's own indigo shade.
    EXPECT_EQ(ModuleFrame::selectionColours(dark, QStringLiteral("zinc")).text, dark.color(theme::Token::TextPrimary));
    EXPECT_EQ(ModuleFrame::selectionColours(dark, QStringLiteral("indigo")).text, dark.shade(QStringLiteral("indigo")));
}

TEST(ModuleFrame, AboutShowsTheVersionEveryProgramReportsAndQts)
{
    theme::ThemeManager themes;
    ModuleHarness h;
    ModuleFrame frame(sales::salesModule(h.context()), QStringLiteral("Sol"), QStringLiteral("ana"), themes);
    // The click returns before the box is closed, so the box is not run with a blocking exec(). It
    // can be found because it is a named child of the frame.
    frame.findChild<QPushButton *>(QStringLiteral("aboutButton"))->click();
    auto *box = frame.findChild<QMessageBox *>(QStringLiteral("aboutDialog"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              QStringLiteral("Orvala ERP\nVersão " ORVALA_VERSION "\nQt ") + QString::fromLatin1(qVersion()));
    box->close();
}
