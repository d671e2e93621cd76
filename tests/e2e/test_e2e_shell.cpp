// The real client stack in-process (core, services, shell) against the real
// demo server: connect with a saved profile, pick a company, log in, enter
// every module, log out.

#include "appstore.h"
#include "bridge/nativebridge.h"
#include "clientlog.h"
#include "commandcatalogue.h"
#include "demoserverprocess.h"
#include "frame/moduleframe.h"
#include "financemodule.h"
#include "inventorymodule.h"
#include "launcher/modulelauncher.h"
#include "login/loginview.h"
#include "memorysecretstore.h"
#include "purchasingmodule.h"
#include "root/mainview.h"
#include "root/rootview.h"
#include "salesmodule.h"
#include "sessionmanager.h"
#include "setupmodule.h"
#include "theme/thememanager.h"
#include "widgets/toasthost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../support/spin.h"

using namespace orvala;
using orvala::test::spinUntil;

TEST(EndToEndShell, LogsInThroughTheLoginViewAndOpensEveryModule)
{
    test::DemoServerProcess server;
    QString error;
    ASSERT_TRUE(server.start({}, &error)) << error.toStdString();

    QTemporaryDir dir;
    NativeBridge bridge;
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    MemorySecretStore secrets;
    AppStore store(secrets, dir.filePath(QStringLiteral("store.json")));
    theme::ThemeManager themes;
    QWidget window;
    window.resize(1280, 800);
    auto *toasts = new ToastHost(&window);
    window.show();

    ConnectionProfile profile;
    profile.nome = QStringLiteral("Demo local");
    profile.servidor = QStringLiteral("127.0.0.1");
    profile.porta = server.port();
    profile.database = QStringLiteral("orvala_demo");
    profile.usuario = QStringLiteral("orvala");
    profile.senha = QStringLiteral("orvala");
    store.addProfile(profile);

    const ShellContext context{bridge, log, session, catalogue, store, themes, toasts};
    const QList<ModuleDescriptor> modules{sales::salesModule(catalogue, toasts), purchasing::purchasingModule(),
                                          inventory::inventoryModule(), finance::financeModule(),
                                          setup::setupModule()};
    RootView root(context, modules, dir.path(), &window);
    root.resize(window.size());
    root.show();

    auto *login = qobject_cast<LoginView *>(root.currentView());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(spinUntil([&] { return login->body() == LoginView::Body::Connected && !login->companies().isEmpty(); }))
        << "body " << int(login->body());
    EXPECT_EQ(login->companies().size(), 3);
    login->findChild<QLineEdit *>(QStringLiteral("userField"))->setText(QStringLiteral("admin"));
    login->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("admin"));
    login->findChild<QPushButton *>(QStringLiteral("enterButton"))->click();
    ASSERT_TRUE(spinUntil([&] { return store.isAuthenticated(); })) << toasts->texts().join(u'|').toStdString();
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    ASSERT_TRUE(spinUntil([&] { return store.parametros().isObject(); }));
    EXPECT_EQ(store.usuario().toObject().value(QStringLiteral("login")).toString(), QStringLiteral("admin"));

    auto *main = qobject_cast<MainView *>(root.currentView());
    ASSERT_NE(main, nullptr);
    for (const ModuleDescriptor &m : modules) {
        main->enterModule(m.id);
        EXPECT_EQ(main->location(), m.id);
        auto *frame = main->findChild<ModuleFrame *>(u"moduleFrame_" + m.id);
        ASSERT_NE(frame, nullptr) << m.id.toStdString();
        for (const MenuItem &item : m.items) {
            frame->selectItem(item.id);
            EXPECT_NE(frame->currentView(), nullptr) << item.id.toStdString();
        }
        main->showHome();
        QCoreApplication::processEvents();
    }
    // The session is alive on the server all along.
    bool pinged = false;
    whenReady(&root, catalogue.send(QStringLiteral("auth"), QStringLiteral("ping")), [&](const Result<QJsonValue> &r) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NE(r.value[QStringLiteral("data")][QStringLiteral("valid")], QJsonValue(false));
        pinged = true;
    });
    ASSERT_TRUE(spinUntil([&] { return pinged; }));

    main->findChild<ModuleLauncher *>()->findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));
    EXPECT_FALSE(store.isAuthenticated());
}
