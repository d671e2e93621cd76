// List screens against the real demo server: the Customers list and the
// tabs of a customer's detail.

#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "tests/support/spin.h"
#include "ui/sales/customerdetailpanel.h"
#include "ui/sales/customersview.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/widgets/jsontext.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace orvala;
using orvala::test::spinUntil;

namespace {

template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(spinUntil([&] { return future.isFinished(); })) << "a future never finished";
    return future.result();
}

class EndToEndLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
        const Result<QString> connected =
            await(session.connectWithAuth(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("orvala_demo"),
                                          QStringLiteral("orvala"), QStringLiteral("orvala")));
        ASSERT_TRUE(connected.ok) << qPrintable(connected.error);
        const Result<QJsonValue> login =
            await(catalogue.login(QStringLiteral("admin"), QStringLiteral("admin"), QJsonValue(1)));
        ASSERT_TRUE(login.ok) << qPrintable(login.error);
        const QString token = login.value.toObject().value(u"data").toObject().value(u"token").toString();
        ASSERT_FALSE(token.isEmpty());
        session.setToken(token);
    }

    static QStringList texts(QWidget *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>()) {
            if (l->isVisibleTo(page))
                out << l->text();
        }
        return out;
    }

    test::DemoServerProcess server;
    NativeBridge bridge;
    ClientLog log;
    SessionManager session{bridge, log};
    CommandCatalogue catalogue{session};
};

} // namespace

TEST_F(EndToEndLists, CustomersListAndEveryTabOfACustomersDetailLoadFromTheServer)
{
    sales::CustomersView view(catalogue, nullptr);
    view.resize(1280, 800);
    PagedList *list = view.list();
    ASSERT_TRUE(spinUntil([&] { return !list->isLoading() && list->model()->rowsHeld() > 0; }))
        << list->errorText().toStdString();
    EXPECT_TRUE(list->errorText().isEmpty());
    EXPECT_EQ(list->model()->rowsHeld(), sales::CustomersView::kPageSize);
    EXPECT_GT(list->total(), sales::CustomersView::kPageSize);

    // The first customer with credit entries has something in every tab.
    list->toggleDetail(0);
    auto *panel = qobject_cast<sales::CustomerDetailPanel *>(list->detail());
    ASSERT_NE(panel, nullptr);
    for (int tab = sales::CustomerDetailPanel::Limite; tab < sales::CustomerDetailPanel::TabCount; ++tab) {
        panel->tabs()->setCurrentIndex(tab);
        ASSERT_TRUE(spinUntil([&] { return !texts(panel->page(tab)).contains(QStringLiteral("Carregando...")); }))
            << "tab " << tab;
        EXPECT_TRUE(panel->isLoaded(tab)) << "tab " << tab << ": " << texts(panel->page(tab)).join(u'|').toStdString();
        EXPECT_EQ(panel->page(tab)->findChild<QWidget *>(QStringLiteral("detailError")), nullptr) << "tab " << tab;
    }
}
