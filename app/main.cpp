#include "bridge/nativebridge.h"
#include "mainwindow.h"

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

    // The server session and the native log, empty, for the whole process;
    // then the main window, shown maximized.
    auto bridge = std::make_unique<orvala::NativeBridge>();
    orvala::MainWindow window;
    window.showMaximized();
    g_started = true;
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        reportStartFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportStartFailure(QStringLiteral("erro desconhecido"));
    }
    return EXIT_FAILURE;
}
