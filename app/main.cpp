#include "app/allmodules.h"
#include "app/mainwindow.h"
#include "core/bridge/nativebridge.h"
#include "core/files/privatefile.h"
#include "core/version.h"
#include "ui/services/appstore.h"
#include "ui/services/clientlog.h"
#include "ui/services/commandcatalogue.h"
#include "ui/services/datadirectory.h"
#include "ui/services/keychainsecretstore.h"
#include "ui/services/sessionmanager.h"
#include "ui/services/whenready.h"
#include "ui/shell/root/rootview.h"
#include "ui/shell/shellcontext.h"
#include "ui/shell/theme/thememanager.h"
#include "ui/shell/widgets/toasthost.h"

#include <QApplication>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {

std::atomic<bool> g_started{false};
QtMessageHandler g_defaultHandler = nullptr;

void reportStartFailure(const QString &description)
{
    std::fprintf(stderr, "Erro ao iniciar OrvalaERP: %s\n", description.toLocal8Bit().constData());
}

// Until the window is up, a fatal error from Qt (no display, no platform
// plugin) ends the process with our own report and a failure status.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && !g_started.load()) {
        reportStartFailure(message);
        std::_Exit(EXIT_FAILURE);
    }
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
}

int run(int argc, char **argv)
{
    g_defaultHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvalaERP"));
    QApplication::setOrganizationName(QStringLiteral("Orvala"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvala ERP"));

    const QString dataDir = orvala::dataDirectory(QApplication::arguments());
    // The folder holds the store and the native log: its owner's only.
    if (!orvala::privatefile::makeFolder(dataDir))
        throw std::runtime_error("não foi possível criar a pasta de dados " + dataDir.toStdString());

    // The server session and the native log, empty, for the whole process.
    orvala::NativeBridge bridge;
    orvala::ClientLog clientLog;
    orvala::SessionManager session(bridge, clientLog);
    orvala::CommandCatalogue catalogue(session);
    orvala::KeychainSecretStore secrets;
    orvala::AppStore store(secrets, QDir(dataDir).filePath(orvala::AppStore::fileName()));
    orvala::theme::ThemeManager themes;

    orvala::MainWindow window;
    auto *toasts = new orvala::ToastHost(&window);
    const orvala::ShellContext context{bridge, clientLog, session, catalogue, store, themes, toasts};
    themes.apply(QString());
    window.showMaximized();
    g_started = true;

    // The saved state is read before anything is shown; a session is never
    // restored, so every start shows the login view.
    orvala::whenReady(&window, store.restore(), [&, toasts](const QStringList &messages) {
        const auto modules = orvala::allModules({catalogue, toasts, store, themes});
        auto *root = new orvala::RootView(context, modules, dataDir, &window);
        window.setCentralWidget(root);
        toasts->raise();
        for (const QString &message : messages)
            toasts->warning(message, 8000);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("orvala-erp %s\n", ORVALA_VERSION);
            return EXIT_SUCCESS;
        }
    }
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        reportStartFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportStartFailure(QStringLiteral("erro desconhecido"));
    }
    return EXIT_FAILURE;
}
