#include "app/clientstartup.h"
#include "core/files/privatefile.h"
#include "core/version.h"
#include "ui/services/datadirectory.h"
#include "ui/services/keychainsecretstore.h"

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

    // The whole client for the whole process; the window appears with the
    // login view in its first frame.
    orvala::KeychainSecretStore secrets;
    orvala::ClientStartup client(dataDir, secrets);
    client.start([] { g_started = true; });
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
