// The real client stack in-process (core, services, shell) against the real
// demo server: connect with a saved profile, pick a company, log in, enter
// every module, log out.

#include "app/allmodules.h"
#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/login/loginview.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tests/support/spin.h"

using namespace orvala;
using orvala::test::spinUntil;

TEST(EndToEndShell, LogsInThroughTheLoginViewAndOpensEveryModule)
{
    test::DemoServerProcess server;
    QString error;
    ASSERT_TRUE(server.start({}, &error)) << error.toStdString();

    // The temporary directory holds the store file and is also the path handed to RootView.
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
    // The toast host is a child of the window, so the window owns it and deletes it.
    auto *toasts = new ToastHost(&window);
    window.show();

    // The profile is saved before RootView exists. The login view then reaches Connected with no
    // input at all, so this saved profile is what it connects with.
    ConnectionProfile profile;
    profile.nome = QStringLiteral("Demo local");
    profile.servidor = QStringLiteral("127.0.0.1");
    profile.porta = server.port();
    profile.database = QStringLiteral("orvala_demo");
    profile.usuario = QStringLiteral("orvala");
    profile.senha = QStringLiteral("orvala");
    store.addProfile(profile);

    const ShellContext context{bridge, log, session, catalogue, store, themes, toasts};
    // One module list feeds both the RootView and the loop below, so the test enters every module
    // the shell was built with.
    const QList<ModuleDescriptor> modules = allModules({catalogue, toasts, store, themes});
    RootView root(context, modules, dir.path(), &window);
    root.resize(window.size());
    root.show();

    // The root opens on the login view.
    auto *login = qobject_cast<LoginView *>(root.currentView());
    ASSERT_NE(login, nullptr);
    // The wait ends once the login view is connected and has its company list, which holds three
    // companies on the demo server. On failure, the current body state is printed as a number.
    ASSERT_TRUE(spinUntil([&] { return login->body() == LoginView::Body::Connected && !login->companies().isEmpty(); }))
        << "body " << int(login->body());
    EXPECT_EQ(login->companies().size(), 3);
    login->findChild<QLineEdit *>(QStringLiteral("userField"))->setText(QStringLiteral("admin"));
    login->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("admin"));
    login->findChild<QPushButton *>(QStringLiteral("enterButton"))->click();
    // Clicking enter starts the login. If it never authenticates, the toast texts joined by '|'
    // show why.
    ASSERT_TRUE(spinUntil([&] { return store.isAuthenticated(); })) << toasts->texts().join(u'|').toStdString();
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    // The parameters arrive after authentication, so the test waits for them before checking the
    // user.
    ASSERT_TRUE(spinUntil([&] { return store.parametros().isObject(); }));
    EXPECT_EQ(store.usuario().toObject().value(QStringLiteral("login")).toString(), QStringLiteral("admin"));

    auto *main = qobject_cast<MainView *>(root.currentView());
    ASSERT_NE(main, nullptr);
    // For each module, the test enters it, finds its frame by the name moduleFrame_ plus the
    // module id, and selects every menu item, each of which must produce a view. It then returns
    // home and lets pending events run before the next module.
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
    // The ping callback runs through whenReady tied to the root. `valid` fails only when it is
    // exactly false, so an answer without it passes.
    whenReady(&root, catalogue.send(QStringLiteral("auth"), QStringLiteral("ping")), [&](const Result<QJsonValue> &r) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NE(r.value[QStringLiteral("data")][QStringLiteral("valid")], QJsonValue(false));
        pinged = true;
    });
    ASSERT_TRUE(spinUntil([&] { return pinged; }));

    // Logging out takes effect at once: the checks right after the click do no waiting.
    main->findChild<ModuleLauncher *>()->findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));
    EXPECT_FALSE(store.isAuthenticated());
}
