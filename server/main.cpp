// orvala-demo-server: the demo application server. Settings are command-line
// flags (see --help and the README).

#include "core/version.h"
#include "server/database.h"
#include "server/demoserver.h"
#include "server/quitsignal.h"
#include "server/statementfixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvala-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALA_VERSION));

    bool help = false;
    // The variant holds either the settings or a text; help tells the help text (stdout, exit 0)
    // from an argument error (stderr, exit 2).
    auto parsed = orvala::server::ServerSettings::fromArguments(QCoreApplication::arguments(), &help);
    if (auto *text = std::get_if<QString>(&parsed)) {
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(*text));
        return help ? 0 : 2;
    }
    const auto &settings = std::get<orvala::server::ServerSettings>(parsed);

    // With a statements folder the program only opens, migrates and seeds the data file, writes
    // the fixtures and exits without listening.
    if (!settings.statementsDir.isEmpty()) {
        // A local Database, destroyed on return, so its connection closes before the program ends.
        orvala::server::Database db;
        auto error = db.open(settings.dataFile, settings);
        if (!error)
            error = orvala::server::writeStatementFixtures(db.handle(), settings.statementsDir);
        if (error) {
            std::fprintf(stderr, "orvala-demo-server: %s\n", qPrintable(*error));
            return 1;
        }
        std::printf("Extratos gravados em %s\n", qPrintable(settings.statementsDir));
        return 0;
    }

    orvala::server::DemoServer server(settings);
    // Nothing listens after a failed start, since start() closes the listener when the database
    // fails.
    if (auto error = server.start()) {
        std::fprintf(stderr, "orvala-demo-server: %s\n", qPrintable(*error));
        return 1;
    }
    // SIGTERM, SIGINT or Ctrl+C end the event loop, so the database closes
    // cleanly.
    orvala::server::callOnQuitRequest(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    // Only a warning: the server still starts on any address the settings allow.
    if (!server.address().isLoopback())
        std::fprintf(stderr, "Atenção: escutando fora do loopback (%s)\n", qPrintable(server.address().toString()));
    // Tests read this line to learn the port when --listen asks for port 0.
    const QString host = server.address().protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(server.address().toString())
                             : server.address().toString();
    std::printf("orvala-demo-server escutando em %s:%u (dados: %s)\n", qPrintable(host), unsigned(server.port()),
                qPrintable(settings.dataFile));
    // Flushed because stdout is buffered when piped, and a reader waits for this line before the
    // event loop starts.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
