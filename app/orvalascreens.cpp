// orvala-screens: renders every screen of the client with the demo data into
// PNG files, once per theme, for visual review.
//
// It starts the demo server on a free loopback port (or uses one already
// running, --server-port), builds the whole client stack in this process on
// the offscreen platform, logs in through the login view as the demo
// administrator, and saves the login view, the connections screen, the
// launcher, the log viewer and every menu item of every module (or those
// --theme and --view name), and lists the images in index.tsv beside them.

#include "app/allmodules.h"
#include "app/countingbridge.h"
#include "app/mainwindow.h"
#include "app/screenshot.h"
#include "app/screensoptions.h"
#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/frame/placeholderview.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/login/loginview.h"
#include "ui/shell/palette/commandpalette.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/shellcontext.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

using namespace orvala;

namespace {

constexpr int kTimeoutMs = 30000;

// The screens outside the modules, as --view names them ("shell/login").
const QString kShell = QStringLiteral("shell");
struct ShellScreen
{
    QString id;
    QString title;
};
const QList<ShellScreen> kShellScreens{
    {QStringLiteral("connections"), QStringLiteral("Configurar Conexões")},
    {QStringLiteral("login"), QStringLiteral("Login")},
    {QStringLiteral("launcher"), QStringLiteral("Início")},
    {QStringLiteral("logs"), QStringLiteral("Diagnóstico — Logs OrvalaERP")},
};

QString viewName(const QString &module, const QString &item)
{
    return module + u'/' + item;
}

QString shellTitle(const QString &id)
{
    for (const ShellScreen &screen : kShellScreens) {
        if (screen.id == id)
            return screen.title;
    }
    return id;
}

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
void complain(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = kTimeoutMs)
{
    // Sleeps in the event loop between checks; the ticker wakes it up when
    // nothing else does.
    QTimer ticker;
    ticker.start(10);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Outside exec() nothing deletes the views replaced by deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Shows the keyboard on the screen before it is saved: the focus on the
// control asked for (its ring), or the command palette with a text typed.
void showKeyboard(QWidget &window, MainView &main, const ScreensOptions &options)
{
    window.activateWindow();
    spinUntil([&] { return window.isActiveWindow(); }, 2000);
    if (!options.focus.isEmpty()) {
        if (auto *control = main.findChild<QWidget *>(options.focus); control && control->isVisible())
            control->setFocus(Qt::TabFocusReason);
        else
            complain(QStringLiteral("aviso: controle %1 não está na tela").arg(options.focus));
    }
    if (options.palette) {
        main.openPalette();
        main.palette()->field()->setText(*options.palette);
    }
}

// What one run needs between its steps.
struct Run
{
    QWidget &window;
    CountingBridge &bridge;
    RootView &root;
    QDir out;
    int settleMs = 300;
    int failed = 0;
    QList<ScreenShot> shots{}; // the images written, for index.tsv

    // Waits until no bridge call is in flight and none has started for the
    // settle time, so that what a screen loads on show is on it.
    void settle()
    {
        QElapsedTimer quiet;
        quiet.start();
        quint64 calls = bridge.calls();
        const bool settled = spinUntil([&] {
            if (bridge.pending() > 0 || bridge.calls() != calls) {
                calls = bridge.calls();
                quiet.restart();
            }
            return quiet.elapsed() >= settleMs;
        });
        if (!settled)
            complain(QStringLiteral("aviso: ainda havia comandos em andamento (%1)").arg(bridge.pending()));
    }

    // Saves the window as `<theme>/<name>.png` and records it for the index.
    void save(const QString &theme, const QString &name, const QString &module, const QString &item,
              const QString &title, bool ownView = true)
    {
        settle();
        const QString relative = theme + u'/' + name + QStringLiteral(".png");
        const QString file = out.filePath(relative);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !window.grab().save(file, "PNG")) {
            complain(QStringLiteral("erro: não foi possível gravar %1").arg(file));
            ++failed;
            return;
        }
        say(file);
        shots.append({theme, module, item, title, relative, ownView});
    }

    void saveShell(const QString &theme, const QString &id) { save(theme, id, kShell, id, shellTitle(id)); }

    // index.tsv beside the images, replaced whole.
    bool writeIndex()
    {
        QSaveFile index(out.filePath(QStringLiteral("index.tsv")));
        if (!QDir().mkpath(out.absolutePath()) || !index.open(QIODevice::WriteOnly)
            || index.write(ScreenShot::index(shots)) < 0 || !index.commit()) {
            complain(QStringLiteral("erro: não foi possível gravar %1: %2").arg(index.fileName(), index.errorString()));
            return false;
        }
        say(index.fileName());
        return true;
    }

    template <typename View>
    View *current() const
    {
        return qobject_cast<View *>(root.currentView());
    }

    bool click(QWidget *within, const QString &name)
    {
        auto *button = within ? within->findChild<QPushButton *>(name) : nullptr;
        if (!button) {
            complain(QStringLiteral("aviso: botão %1 não encontrado").arg(name));
            return false;
        }
        button->click();
        QCoreApplication::processEvents();
        return true;
    }

    // Closes the toasts on screen, so that one left by an earlier step (the
    // welcome after login) does not cover a part of the next images or not,
    // depending on how fast the run is.
    void dismissToasts()
    {
        for (auto *close : window.findChildren<QPushButton *>(QStringLiteral("toastClose")))
            close->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The login view on screen once it is connected and lists the companies.
    LoginView *connectedLogin()
    {
        LoginView *login = nullptr;
        const bool ok = spinUntil([&] {
            login = current<LoginView>();
            return login && login->body() == LoginView::Body::Connected && !login->companies().isEmpty();
        });
        if (!ok) {
            complain(QStringLiteral("erro: a tela de login não conectou (visão %1)").arg(root.shownView()));
            return nullptr;
        }
        return login;
    }

    // The launcher on screen once its figures have loaded.
    ModuleLauncher *loadedLauncher()
    {
        ModuleLauncher *launcher = nullptr;
        const bool ok = spinUntil([&] {
            auto *main = current<MainView>();
            launcher = nullptr;
            if (main && main->location() == u"home") {
                for (auto *candidate : main->findChildren<ModuleLauncher *>()) {
                    if (candidate->isVisible())
                        launcher = candidate;
                }
            }
            return launcher && !launcher->isLoading();
        });
        if (!ok)
            complain(QStringLiteral("aviso: o painel inicial não terminou de carregar"));
        return launcher;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scale is Qt's own (QT_SCALE_FACTOR), so it must be set before the
    // application object; a bad value is reported by the parser below.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        if (const std::optional<double> scale = ScreensOptions::scaleFrom(ScreensOptions::scaleArgument(arguments)))
            qputenv("QT_SCALE_FACTOR", QByteArray::number(*scale));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvala-screens"));

    // The client stack as the desktop client wires it, with a bridge that
    // counts the calls in flight and a secret store in memory.
    QTemporaryDir dataDir;
    NativeBridge native;
    CountingBridge bridge(native);
    ClientLog log;
    SessionManager session(bridge, log);
    CommandCatalogue catalogue(session);
    MemorySecretStore secrets;
    AppStore store(secrets, QDir(dataDir.path()).filePath(AppStore::fileName()));
    theme::ThemeManager themes;
    MainWindow window;
    auto *toasts = new ToastHost(&window);
    const QList<ModuleDescriptor> modules = allModules({catalogue, toasts, store, themes});

    // What --theme and --view accept.
    QStringList knownThemes;
    for (const theme::ThemePreset &preset : theme::Theme::presets())
        knownThemes.append(preset.value);
    QStringList knownViews;
    for (const ShellScreen &screen : kShellScreens)
        knownViews.append(viewName(kShell, screen.id));
    for (const ModuleDescriptor &module : modules) {
        for (const MenuItem &item : module.items)
            knownViews.append(viewName(module.id, item.id));
    }
    const ScreensOptions options = ScreensOptions::parse(QCoreApplication::arguments(), knownThemes, knownViews);
    if (!options.error.isEmpty()) {
        complain(QStringLiteral("erro: ") + options.error);
        complain(QStringLiteral("Use --help para ver as opções."));
        return 2;
    }
    if (options.help) {
        say(options.helpText.trimmed());
        return 0;
    }
    if (options.listViews) {
        for (const ShellScreen &screen : kShellScreens)
            say(viewName(kShell, screen.id) + u'\t' + screen.title);
        for (const ModuleDescriptor &module : modules) {
            for (const MenuItem &item : module.items) {
                say(viewName(module.id, item.id) + u'\t' + item.label
                    + (item.view ? QString() : QStringLiteral("\t(em desenvolvimento)")));
            }
        }
        return 0;
    }
    const auto wantsShell = [&](const char *id) { return options.wants(viewName(kShell, QLatin1StringView(id))); };
    const auto wantsModule = [&](const ModuleDescriptor &module) {
        for (const MenuItem &item : module.items) {
            if (options.wants(viewName(module.id, item.id)))
                return true;
        }
        return false;
    };
    bool afterLogin = wantsShell("launcher") || wantsShell("logs");
    for (const ModuleDescriptor &module : modules)
        afterLogin = afterLogin || wantsModule(module);

    quint16 port = options.serverPort;
    std::optional<test::DemoServerProcess> server;
    if (port == 0) {
        server.emplace();
        QString error;
        if (!server->start({}, &error)) {
            complain(QStringLiteral("erro: o servidor de demonstração não iniciou: ") + error);
            return 1;
        }
        port = server->port();
        say(QStringLiteral("servidor de demonstração em 127.0.0.1:%1").arg(port));
    }

    ConnectionProfile profile;
    profile.nome = QStringLiteral("Demo local");
    profile.servidor = QStringLiteral("127.0.0.1");
    profile.porta = port;
    profile.database = envOr("ORVALA_DEMO_DB_NAME", QStringLiteral("orvala_demo"));
    profile.usuario = envOr("ORVALA_DEMO_DB_USER", QStringLiteral("orvala"));
    profile.senha = envOr("ORVALA_DEMO_DB_PASSWORD", QStringLiteral("orvala"));
    store.addProfile(profile);

    const ShellContext context{bridge, log, session, catalogue, store, themes, toasts};
    auto *root = new RootView(context, modules, dataDir.path(), &window);
    window.setCentralWidget(root);
    window.resize(options.size);
    window.show();
    toasts->raise();

    Run run{window, bridge, *root, QDir(options.outDir), options.settleMs};

    // Every screen asked for, in each theme asked for; false when the run
    // could not go on (no connection, a refused login, a lost session).
    const auto render = [&]() -> bool {
        // Before login: the connections screen and the login view, each
        // made afresh in each theme (going back to the login view builds a
        // new one).
        if (!run.connectedLogin())
            return false;
        for (const QString &theme : options.themes) {
            store.setTheme(theme);
            if (wantsShell("connections") && run.click(run.current<LoginView>(), QStringLiteral("manageButton"))) {
                if (root->shownView() == u"connections")
                    run.saveShell(theme, QStringLiteral("connections"));
                run.click(root->currentView(), QStringLiteral("backButton"));
            }
            if (!run.connectedLogin())
                return false;
            if (wantsShell("login"))
                run.saveShell(theme, QStringLiteral("login"));
        }
        if (!afterLogin)
            return true;

        // Log in as the demo administrator with the first company.
        LoginView *login = run.current<LoginView>();
        run.click(login, QStringLiteral("companyCard_0"));
        login->findChild<QLineEdit *>(QStringLiteral("userField"))->setText(QStringLiteral("admin"));
        login->findChild<QLineEdit *>(QStringLiteral("passwordField"))
            ->setText(envOr("ORVALA_DEMO_ADMIN_PASSWORD", QStringLiteral("admin")));
        run.click(login, QStringLiteral("enterButton"));
        // A refused login shows as a toast and leaves the session closed.
        spinUntil([&] {
            return (store.isAuthenticated() && store.parametros().isObject())
                   || (!store.isAuthenticated() && !toasts->texts().isEmpty());
        });
        if (!store.isAuthenticated() || !store.parametros().isObject()) {
            complain(QStringLiteral("erro: o login falhou: ") + toasts->texts().join(QStringLiteral(" | ")));
            return false;
        }
        say(QStringLiteral("login como admin na empresa %1")
                .arg(store.empresa().toObject().value(QStringLiteral("fantazia")).toString()));
        run.dismissToasts();

        for (const QString &theme : options.themes) {
            store.setTheme(theme);
            auto *main = run.current<MainView>();
            if (!main) {
                complain(QStringLiteral("erro: a sessão terminou (visão %1)").arg(root->shownView()));
                return false;
            }
            main->showHome();
            if (wantsShell("launcher")) {
                run.loadedLauncher();
                run.saveShell(theme, QStringLiteral("launcher"));
            }

            for (const ModuleDescriptor &module : modules) {
                if (!wantsModule(module))
                    continue;
                main->enterModule(module.id);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the page it replaced
                auto *frame = main->findChild<ModuleFrame *>(u"moduleFrame_" + module.id);
                if (!frame) {
                    complain(QStringLiteral("aviso: módulo %1 não abriu").arg(module.id));
                    ++run.failed;
                    continue;
                }
                for (const MenuItem &item : module.items) {
                    if (!options.wants(viewName(module.id, item.id)))
                        continue;
                    run.dismissToasts(); // what an earlier screen left; this one's own stay
                    frame->selectItem(item.id);
                    const bool ownView = !qobject_cast<PlaceholderView *>(frame->currentView());
                    if (!options.focus.isEmpty() || options.palette) {
                        run.settle();
                        showKeyboard(window, *main, options);
                    }
                    run.save(theme, module.id + u'-' + item.id, module.id, item.id, item.label, ownView);
                }
            }

            // The log viewer, through the launcher's button; back makes a
            // new main view at home.
            main->showHome();
            if (wantsShell("logs")) {
                if (auto *launcher = run.loadedLauncher();
                    run.click(launcher, QStringLiteral("diagnosticsButton")) && root->shownView() == u"logs") {
                    run.saveShell(theme, QStringLiteral("logs"));
                    run.click(root->currentView(), QStringLiteral("backButton"));
                }
            }
            run.settle();
        }
        return true;
    };

    const bool completed = render();
    const bool indexed = run.writeIndex();
    session.disconnect();
    say(QStringLiteral("%1 imagens gravadas em %2").arg(run.shots.size()).arg(QDir(options.outDir).absolutePath()));
    return completed && indexed && run.failed == 0 ? 0 : 1;
}
