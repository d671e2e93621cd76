// orvala-screens: renders every screen of the client with the demo data into
// PNG files, once per theme, for visual review.
//
// It starts the demo server on a free loopback port (or uses one already
// running, --server-port), builds the whole client stack in this process on
// the offscreen platform, logs in through the login view as the demo
// administrator, and saves the login view, the connections screen, the
// launcher, the log viewer and every menu item of every module (--theme for
// one theme, --size for another window size).

#include "app/countingbridge.h"
#include "app/mainwindow.h"
#include "core/bridge/nativebridge.h"
#include "tests/e2e/demoserverprocess.h"
#include "ui/finance/financemodule.h"
#include "ui/inventory/inventorymodule.h"
#include "ui/purchasing/purchasingmodule.h"
#include "ui/sales/salesmodule.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/memorysecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/setup/setupmodule.h"
#include "ui/shell/frame/moduleframe.h"
#include "ui/shell/launcher/modulelauncher.h"
#include "ui/shell/login/loginview.h"
#include "ui/shell/root/mainview.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/shellcontext.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

using namespace orvala;

namespace {

constexpr int kTimeoutMs = 30000;
const QStringList kThemes{QStringLiteral("dark"), QStringLiteral("slate"), QStringLiteral("light")};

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

// What one run needs between its steps.
struct Run
{
    QWidget &window;
    CountingBridge &bridge;
    RootView &root;
    QDir out;
    int settleMs = 300;
    int written = 0;
    int failed = 0;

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

    void save(const QString &theme, const QString &name)
    {
        settle();
        const QString file = out.filePath(theme + u'/' + name + QStringLiteral(".png"));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !window.grab().save(file, "PNG")) {
            complain(QStringLiteral("erro: não foi possível gravar %1").arg(file));
            ++failed;
            return;
        }
        say(file);
        ++written;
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvala-screens"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Grava cada tela do cliente com os dados de demonstração, em cada tema, como PNG."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Pasta de saída (build/screens)."),
                                       QStringLiteral("DIR"), QStringLiteral("build/screens"));
    const QCommandLineOption portOption(QStringLiteral("server-port"),
                                        QStringLiteral("Usa o servidor de demonstração já ativo em 127.0.0.1:N."),
                                        QStringLiteral("N"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
                                          QStringLiteral("Milissegundos sem comandos antes de cada imagem (300)."),
                                          QStringLiteral("MS"), QStringLiteral("300"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Tamanho da janela, LARGURAxALTURA (1440x900)."),
                                        QStringLiteral("WxH"), QStringLiteral("1440x900"));
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("Só este tema (dark, slate ou light); todos sem a opção."),
                                         QStringLiteral("TEMA"));
    parser.addOptions({outOption, portOption, settleOption, sizeOption, themeOption});
    parser.process(app);

    const QStringList sizeParts = parser.value(sizeOption).split(u'x');
    const QSize windowSize = sizeParts.size() == 2 ? QSize(sizeParts[0].toInt(), sizeParts[1].toInt()) : QSize();
    if (windowSize.width() < 320 || windowSize.height() < 240) {
        complain(QStringLiteral("erro: tamanho inválido: %1").arg(parser.value(sizeOption)));
        return 2;
    }
    QStringList themes = kThemes;
    if (parser.isSet(themeOption)) {
        if (!kThemes.contains(parser.value(themeOption))) {
            complain(QStringLiteral("erro: tema desconhecido: %1").arg(parser.value(themeOption)));
            return 2;
        }
        themes = {parser.value(themeOption)};
    }

    bool settleOk = false;
    const int settleMs = parser.value(settleOption).toInt(&settleOk);
    quint16 port = 0;
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint value = parser.value(portOption).toUInt(&ok);
        if (!ok || value == 0 || value > 65535) {
            complain(QStringLiteral("erro: porta inválida: %1").arg(parser.value(portOption)));
            return 2;
        }
        port = static_cast<quint16>(value);
    }
    if (!settleOk || settleMs < 0) {
        complain(QStringLiteral("erro: tempo inválido: %1").arg(parser.value(settleOption)));
        return 2;
    }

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
    theme::ThemeManager themeManager;

    ConnectionProfile profile;
    profile.nome = QStringLiteral("Demo local");
    profile.servidor = QStringLiteral("127.0.0.1");
    profile.porta = port;
    profile.database = envOr("ORVALA_DEMO_DB_NAME", QStringLiteral("orvala_demo"));
    profile.usuario = envOr("ORVALA_DEMO_DB_USER", QStringLiteral("orvala"));
    profile.senha = envOr("ORVALA_DEMO_DB_PASSWORD", QStringLiteral("orvala"));
    store.addProfile(profile);

    MainWindow window;
    auto *toasts = new ToastHost(&window);
    const ShellContext context{bridge, log, session, catalogue, store, themeManager, toasts};
    const QList<ModuleDescriptor> modules{sales::salesModule(catalogue, toasts), purchasing::purchasingModule(),
                                          inventory::inventoryModule(), finance::financeModule(), setup::setupModule()};
    auto *root = new RootView(context, modules, dataDir.path(), &window);
    window.setCentralWidget(root);
    window.resize(windowSize);
    window.show();
    toasts->raise();

    Run run{window, bridge, *root, QDir(parser.value(outOption)), settleMs};

    // Before login: the connections screen and the login view, each made
    // afresh in each theme (going back to the login view builds a new one).
    if (!run.connectedLogin())
        return 1;
    for (const QString &theme : std::as_const(themes)) {
        store.setTheme(theme);
        if (run.click(run.current<LoginView>(), QStringLiteral("manageButton"))) {
            if (root->shownView() == u"connections")
                run.save(theme, QStringLiteral("connections"));
            run.click(root->currentView(), QStringLiteral("backButton"));
        }
        LoginView *shown = run.connectedLogin();
        if (!shown)
            return 1;
        // Ticked, so that the picture shows a check box in its checked state
        // (the connections screen shows one unticked).
        if (auto *remember = shown->findChild<QCheckBox *>(QStringLiteral("rememberToggle")))
            remember->setChecked(true);
        run.save(theme, QStringLiteral("login"));
    }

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
        return 1;
    }
    say(QStringLiteral("login como admin na empresa %1")
            .arg(store.empresa().toObject().value(QStringLiteral("fantazia")).toString()));

    for (const QString &theme : std::as_const(themes)) {
        store.setTheme(theme);
        auto *main = run.current<MainView>();
        if (!main) {
            complain(QStringLiteral("erro: a sessão terminou (visão %1)").arg(root->shownView()));
            return 1;
        }
        main->showHome();
        run.loadedLauncher();
        run.save(theme, QStringLiteral("launcher"));

        for (const ModuleDescriptor &module : modules) {
            main->enterModule(module.id);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the page it replaced
            auto *frame = main->findChild<ModuleFrame *>(u"moduleFrame_" + module.id);
            if (!frame) {
                complain(QStringLiteral("aviso: módulo %1 não abriu").arg(module.id));
                ++run.failed;
                continue;
            }
            for (const MenuItem &item : module.items) {
                frame->selectItem(item.id);
                run.save(theme, module.id + u'-' + item.id);
            }
        }

        // The log viewer, through the launcher's button; back makes a new
        // main view at home.
        main->showHome();
        if (auto *launcher = run.loadedLauncher();
            run.click(launcher, QStringLiteral("diagnosticsButton")) && root->shownView() == u"logs") {
            run.save(theme, QStringLiteral("logs"));
            run.click(root->currentView(), QStringLiteral("backButton"));
        }
        run.settle();
    }

    session.disconnect();
    say(QStringLiteral("%1 imagens gravadas em %2").arg(run.written).arg(QDir(parser.value(outOption)).absolutePath()));
    return run.failed > 0 ? 1 : 0;
}
