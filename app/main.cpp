#include "bridge/nativebridge.h"
#include "mainwindow.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvalaERP"));
    QApplication::setOrganizationName(QStringLiteral("Orvala"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvala ERP"));

    // The server session and the native log, empty, for the whole process;
    // then the main window, shown maximized.
    auto bridge = std::make_unique<orvala::NativeBridge>();
    orvala::MainWindow window;
    window.showMaximized();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Erro ao iniciar OrvalaERP: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Erro ao iniciar OrvalaERP: erro desconhecido\n");
    }
    return 1;
}
