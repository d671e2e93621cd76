#include "tests/support/moduleharness.h"
#include "ui/sales/salesmodule.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/frame/placeholderview.h"
#include "ui/shell/theme/thememanager.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::ModuleHarness;

namespace {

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
    EXPECT_EQ(frame.currentView()->objectName(), QStringLiteral("fakeDashboard"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Painel Comercial"));
    EXPECT_TRUE(frame.findChild<QPushButton *>(QStringLiteral("menu_dashboard"))->isChecked());

    frame.findChild<QPushButton *>(QStringLiteral("menu_impressao"))->click();
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("impressao"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Impressão"));
    ASSERT_NE(qobject_cast<PlaceholderView *>(frame.currentView()), nullptr);
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderTitle"), QStringLiteral("Em desenvolvimento"));
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderLabel"), QStringLiteral("Impressão"));
    EXPECT_FALSE(frame.findChild<QPushButton *>(QStringLiteral("menu_dashboard"))->isChecked());

    frame.selectItem(QStringLiteral("nao-existe"));
    EXPECT_EQ(labelText(frame, "breadcrumbItem"), QStringLiteral("Comercial"));
    EXPECT_EQ(labelText(*frame.currentView(), "placeholderLabel"), QStringLiteral("nao-existe"));
    EXPECT_EQ(rendered, 2); // an unknown item has no factory to call
}

TEST(ModuleFrame, SidebarShowsCompanyAndUserWithTheirFallbacks)
{
    struct Case
    {
        QString trade, legal, user, company, initial, userName;
    };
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
    EXPECT_EQ(home.count(), 2);
    EXPECT_EQ(logout.count(), 1);
    EXPECT_EQ(frame.findChild<QPushButton *>(QStringLiteral("logoutButton"))->toolTip(), QStringLiteral("Sair"));
    themes.apply(QStringLiteral("light")); // recolours without rebuilding
    EXPECT_EQ(frame.selectedItem(), QStringLiteral("dashboard"));
}
