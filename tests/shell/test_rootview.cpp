/*
 * Exercises RootView, which switches between the login, main and diagnostics views as the session
 * store and the connection change. RootFixture builds it with the sales module inside a shown
 * host, and authenticate stores a session. The tests cover startup logging and theme, the deferred
 * swap of views, and the connection banner with its reconnect button. They also cover session
 * expiry from a module and during an open form, where a relogin dialog keeps the form, plus the
 * return from diagnostics and the homologation band and window title.
 */
#include "tests/shell/draftform.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/viewharness.h"
#include "ui/sales/salesmodule.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/root/environmentband.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/relogindialog.h"
#include "ui/shell/root/rootview.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvala;
using namespace orvala::test;

namespace {

struct RootFixture : ShellFixture
{
    RootView &make()
    {
        // The host is shown first, so the root built inside it is visible once shown.
        host.show();
        root = std::make_unique<RootView>(
            context(), QList<ModuleDescriptor>{sales::salesModule({catalogue, toasts, store, themes})}, dir.path(),
            &host);
        root->resize(1280, 800);
        root->show();
        // spinFor lets the event loop run, because a view is put on screen only on a later turn of
        // the loop.
        spinFor(10);
        return *root;
    }
    void authenticate()
    {
        // The tests check shownView right after this call, without spinning, so the switch to the
        // main view follows at once.
        store.setSession(QStringLiteral("t"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}},
                         QJsonObject{{QStringLiteral("nome"), QStringLiteral("Sol Ltda")}});
    }
    std::unique_ptr<RootView> root;
};

} // namespace

TEST(RootView, StartsUpAndFollowsTheSession)
{
    RootFixture f;
    // The theme is stored before the root is built, and the root applies it on construction.
    f.store.setTheme(QStringLiteral("light"));
    RootView &root = f.make();
    EXPECT_EQ(f.themes.current().name(), QStringLiteral("light"));
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));
    // The test spins the loop until at least two entries are logged before reading them.
    ASSERT_TRUE(spinUntil([&] {
        const auto entries = f.log.getEntries();
        return entries.size() >= 2;
    }));
    QStringList messages;
    for (const LogEntry &e : f.log.getEntries())
        messages << e.level + u' ' + e.msg;
    EXPECT_TRUE(messages.contains(QStringLiteral("INFO OrvalaERP iniciado")));
    EXPECT_TRUE(messages.contains(u"INFO Log file: " + RootView::logFilePath(f.dir.path())));

    f.authenticate();
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    auto *main = qobject_cast<MainView *>(root.currentView());
    ASSERT_NE(main, nullptr);
    main->enterModule(QStringLiteral("comercial"));
    EXPECT_EQ(main->location(), QStringLiteral("comercial"));
    // "Sair" in the module frame closes the session and returns to login.
    root.currentView()->findChild<ModuleFrame *>()->findChild<QPushButton *>(QStringLiteral("logoutButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));
    EXPECT_FALSE(f.store.isAuthenticated());
    // Closing the session also sends at least one "disconnect" to the bridge.
    EXPECT_GE(f.bridge.count(QStringLiteral("disconnect")), 1);
    // A directory path that ends with a separator is joined without doubling it, giving
    // C:\dados\orvala-erp.log.
    EXPECT_EQ(RootView::logFilePath(QStringLiteral("C:\\dados\\")), QStringLiteral("C:\\dados\\orvala-erp.log"));
}

// A new view is built at once but put on screen on the next turn of the
// event loop, the old one staying until then; one replaced before its turn
// is dropped without ever being shown.
TEST(RootView, AViewShowsOnTheTurnAfterItIsBuiltAndOneReplacedBeforeThenNeverShows)
{
    RootFixture f;
    RootView &root = f.make();
    QPointer<QWidget> firstLogin = root.currentView();
    ASSERT_TRUE(firstLogin && firstLogin->isVisible());

    f.authenticate();
    QPointer<QWidget> main = root.currentView();
    ASSERT_TRUE(qobject_cast<MainView *>(main));
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    // Right after authenticate, the old login view is still on screen and the new main view is not
    // yet shown.
    EXPECT_TRUE(firstLogin->isVisible());
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(spinUntil([&] { return main->isVisible(); }));
    // Once the main view shows, the old login view is deleted.
    EXPECT_TRUE(spinUntil([&] { return firstLogin.isNull(); }));

    // Logged out and sent to the diagnostics in the same turn: the login
    // view built in between never shows, the main view stays until the
    // diagnostics take its place.
    f.store.logout();
    QPointer<QWidget> skipped = root.currentView();
    ASSERT_NE(skipped, main);
    ASSERT_TRUE(QMetaObject::invokeMethod(skipped, "logsRequested"));
    QPointer<QWidget> logs = root.currentView();
    EXPECT_EQ(root.shownView(), QStringLiteral("logs"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(skipped && skipped->isVisible());
    ASSERT_TRUE(spinUntil([&] { return logs->isVisible(); }));
    // (deleted later: this test calls from outside the event loop)
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return skipped.isNull() && main.isNull();
    }));
}

TEST(RootView, BannerFollowsTheConnectionFlags)
{
    RootFixture f;
    RootView &root = f.make();
    EXPECT_FALSE(root.banner()->isVisible());
    // Each flag pair maps to a banner state. true/true shows "Reconectando" with no button,
    // true/false shows the lost-connection text with the reconnect button, and false/false hides
    // the banner.
    Q_EMIT f.session.statusChanged(true, true);
    EXPECT_TRUE(root.banner()->isVisible());
    EXPECT_EQ(root.banner()->text(), QStringLiteral("⟳  Reconectando e restaurando sessão..."));
    EXPECT_FALSE(root.reconnectButton()->isVisible());
    Q_EMIT f.session.statusChanged(true, false);
    EXPECT_EQ(root.banner()->text(), QStringLiteral("⚠  Conexão com o servidor perdida. Aguardando reconexão..."));
    EXPECT_TRUE(root.reconnectButton()->isVisible());
    EXPECT_EQ(root.reconnectButton()->text(), QStringLiteral("Reconectar agora"));
    Q_EMIT f.session.statusChanged(false, false);
    EXPECT_FALSE(root.banner()->isVisible());
}

// The chain waits between attempts; "Reconectar agora" runs the next one at
// once, and its success clears the banner.
TEST(RootView, ReconnectNowInTheBannerBringsTheSessionBack)
{
    RootFixture f;
    RootView &root = f.make();
    // The session must be connected first, so that a later failure can count as a lost connection.
    ASSERT_TRUE(await(f.session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("u"),
                                                QStringLiteral("p")))
                    .ok);
    SessionTimings timings;
    // One-hour waits keep the automatic chain from trying again during the test, so only the
    // button can start the next attempt.
    timings.reconnectWaitsMs = {3'600'000, 3'600'000, 3'600'000, 3'600'000};
    f.session.setTimings(timings);
    bool serverBack = false;
    f.bridge.onConnect = [&](const BridgeCall &) {
        return serverBack ? Result<QString>::success(QStringLiteral("t2"))
                          : Result<QString>::failure(QStringLiteral("Conexão recusada"), FailureKind::Refused);
    };
    // Every command times out, so the command below leaves the connection lost and the reconnect
    // button showing.
    f.bridge.onSend = [](const BridgeCall &) {
        return Result<QJsonValue>::failure(QStringLiteral("Tempo esgotado para conexão"), FailureKind::Timeout);
    };
    await(f.session.sendCommand(QStringLiteral("produto"), QStringLiteral("listar")));
    ASSERT_TRUE(root.reconnectButton()->isVisible());
    const int connects = f.bridge.count(QStringLiteral("connect"));

    serverBack = true;
    root.reconnectButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !root.banner()->isVisible(); }));
    // The click ran exactly one more connect, and the bridge answered it with success.
    EXPECT_EQ(f.bridge.count(QStringLiteral("connect")), connects + 1);
    EXPECT_TRUE(f.session.isConnected());
    f.session.disconnect();
}

TEST(RootView, ExpiredSessionReturnsToLoginFromAModule)
{
    RootFixture f;
    RootView &root = f.make();
    f.authenticate();
    qobject_cast<MainView *>(root.currentView())->enterModule(QStringLiteral("comercial"));
    // The expiry signal is emitted directly. It must lead to one toast, a logout and a log line,
    // even from inside a module.
    Q_EMIT f.session.sessionExpired();
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));
    EXPECT_FALSE(f.store.isAuthenticated());
    EXPECT_EQ(f.toasts->texts(), QStringList{QStringLiteral("Sessão expirada. Faça login novamente.")});
    EXPECT_EQ(f.log.getEntries().last().msg, QStringLiteral("App: sessão expirada — redirecionando para login"));
}

// The session expires while a form is open: the automatic re-login is
// refused, the form stays with every field, the password is asked over it
// (a wrong one is said so), and after logging in again the form saves with
// the new session.
TEST(RootView, ExpiredSessionDuringAFormKeepsEveryFieldAndTheFormSavesAfterLoggingInAgain)
{
    RootFixture f;
    RootView &root = f.make();
    ASSERT_TRUE(await(f.session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("u"),
                                                QStringLiteral("p")))
                    .ok);
    // This login stores the user "ana" and company 1. The relogin dialog later sends both again
    // along with the new password.
    await(f.catalogue.login(QStringLiteral("ana"), QStringLiteral("antiga"), 1));
    f.authenticate();
    auto *main = qobject_cast<MainView *>(root.currentView());
    ASSERT_NE(main, nullptr);
    auto *form = new DraftTestForm(main);
    form->show();
    form->type();

    // The server no longer knows the password: the automatic re-login fails.
    f.answerRaw(QStringLiteral("auth.login"), envelope(QStringLiteral("error"), {}, QStringLiteral("Senha inválida")));
    await(f.session.doReconnect());
    settle();

    // Even though the re-login failed, the main view and the store's session stay, and the
    // password is asked in a dialog that is a child of the form.
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    EXPECT_EQ(root.currentView(), main);
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->values(), kTypedValues);
    auto *relogin = form->findChild<ReloginDialog *>();
    ASSERT_NE(relogin, nullptr);
    EXPECT_TRUE(relogin->isVisible());
    EXPECT_TRUE(f.store.isAuthenticated());

    // Esc does not end it; a wrong password is said so and nothing changes.
    QTest::keyClick(relogin, Qt::Key_Escape);
    EXPECT_TRUE(relogin->isVisible());
    QTest::keyClicks(relogin->passwordField(), QStringLiteral("errada"));
    relogin->enterButton()->click();
    settle();
    EXPECT_EQ(relogin->errorText(), QStringLiteral("Senha inválida"));
    EXPECT_TRUE(form->isVisible());

    // From here auth.login succeeds and returns the token "t-novo" for the next attempt.
    f.answer(QStringLiteral("auth.login"),
             QJsonObject{{QStringLiteral("token"), QStringLiteral("t-novo")},
                         {QStringLiteral("usuario"), QJsonObject{{QStringLiteral("login"), QStringLiteral("ana")}}}});
    QTest::keyClicks(relogin->passwordField(), QStringLiteral("nova"));
    relogin->enterButton()->click();
    settle();
    // The last bridge call is the login from the dialog: the new password plus the stored login
    // and company.
    const QJsonObject loginParams = ShellFixture::params(f.bridge.calls.last());
    EXPECT_EQ(loginParams.value(u"login").toString(), QStringLiteral("ana"));
    EXPECT_EQ(loginParams.value(u"senha").toString(), QStringLiteral("nova"));
    EXPECT_EQ(loginParams.value(u"empresa_cod").toInt(), 1);
    // A successful relogin removes the dialog, and the new token reaches both the session and the
    // store.
    EXPECT_FALSE(form->findChild<ReloginDialog *>());
    EXPECT_EQ(f.session.getToken(), QStringLiteral("t-novo"));
    EXPECT_EQ(f.store.erpToken(), QStringLiteral("t-novo"));
    EXPECT_EQ(form->values(), kTypedValues);

    // The operator saves again: sent with the new session, and done.
    form->save(f.catalogue.caixaNovo({{QStringLiteral("nome"), form->name->text()}}), QStringLiteral("Salvando..."),
               QStringLiteral("Erro"), {});
    settle();
    EXPECT_EQ(f.bridge.calls.last().command, QStringLiteral("caixa.novo"));
    EXPECT_EQ(f.bridge.calls.last().token, QStringLiteral("t-novo"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
}

TEST(RootView, DiagnosticsReturnsToWhereItWasOpened)
{
    RootFixture f;
    RootView &root = f.make();
    root.findChild<QPushButton *>(QStringLiteral("diagnosticsButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("logs"));
    root.currentView()->findChild<QPushButton *>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("login"));

    f.authenticate();
    root.currentView()
        ->findChild<ModuleLauncher *>()
        ->findChild<QPushButton *>(QStringLiteral("diagnosticsButton"))
        ->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("logs"));
    root.currentView()->findChild<QPushButton *>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(root.shownView(), QStringLiteral("main"));
    EXPECT_EQ(qobject_cast<MainView *>(root.currentView())->location(), QStringLiteral("home"));
}

// A session in homologation shows the band over every screen and marks the
// window's title; production shows nothing extra; closing the session takes
// both away.
TEST(RootView, TheHomologationBandAndTitleFollowTheSessionsEnvironment)
{
    struct Case
    {
        // 1 and 2 are the only environments checked: only 2 shows the band and adds the suffix to
        // the title.
        qint64 environment;
        bool band;
        QString title;
    };
    for (const Case &c :
         {Case{1, false, QStringLiteral("Orvala ERP")}, Case{2, true, QStringLiteral("Orvala ERP [HOMOLOGAÇÃO]")}}) {
        SCOPED_TRACE(c.environment);
        RootFixture f;
        // The plain title is set before the root is built, and the tests expect it back after
        // disconnect.
        f.host.setWindowTitle(QStringLiteral("Orvala ERP"));
        RootView &root = f.make();
        EXPECT_FALSE(root.environmentBand()->isVisible());
        ASSERT_TRUE(
            await(f.session.connectWithAuth(QStringLiteral("srv"), 9090, QStringLiteral("erp"), QStringLiteral("u"),
                                            QStringLiteral("p"), {}, 5432, {}, c.environment))
                .ok);
        EXPECT_EQ(root.environmentBand()->isVisible(), c.band);
        EXPECT_EQ(f.host.windowTitle(), c.title);
        f.authenticate(); // and on the main view as on the login view
        EXPECT_EQ(root.shownView(), QStringLiteral("main"));
        EXPECT_EQ(root.environmentBand()->isVisible(), c.band);
        EXPECT_EQ(f.host.windowTitle(), c.title);
        // Nothing on it closes it.
        EXPECT_TRUE(root.environmentBand()->findChildren<QWidget *>().isEmpty());
        if (c.band) {
            EXPECT_GT(root.environmentBand()->height(), 0);
            // When shown, the band has a height and spans the full width of the root.
            EXPECT_EQ(root.environmentBand()->width(), root.width());
        }

        // Disconnecting hides the band and puts back the plain title, whichever environment was
        // used.
        f.session.disconnect();
        EXPECT_FALSE(root.environmentBand()->isVisible());
        EXPECT_EQ(f.host.windowTitle(), QStringLiteral("Orvala ERP"));
    }
}
