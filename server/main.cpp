// orvala-demo-server: the demo application server. Settings are command-line
// flags (see --help and server/README.md).

#include "server/demoserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so the database closes cleanly.
void quitOnSignals(QCoreApplication &app)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvala-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    bool help = false;
    auto parsed = orvala::server::ServerSettings::fromArguments(QCoreApplication::arguments(), &help);
    if (auto *text = std::get_if<QString>(&parsed)) {
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(*text));
        return help ? 0 : 2;
    }
    const auto &settings = std::get<orvala::server::ServerSettings>(parsed);

    orvala::server::DemoServer server(settings);
    if (auto error = server.start()) {
        std::fprintf(stderr, "orvala-demo-server: %s\n", qPrintable(*error));
        return 1;
    }
#ifdef Q_OS_UNIX
    quitOnSignals(app);
#endif
    if (!server.address().isLoopback())
        std::fprintf(stderr, "Atenção: escutando fora do loopback (%s)\n", qPrintable(server.address().toString()));
    // Tests read this line to learn the port when --listen asks for port 0.
    const QString host = server.address().protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(server.address().toString())
                             : server.address().toString();
    std::printf("orvala-demo-server escutando em %s:%u (dados: %s)\n", qPrintable(host), unsigned(server.port()),
                qPrintable(settings.dataFile));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
