#pragma once

// The server's settings, all from the command line; see server/README.md.

#include <QDate>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <variant>

namespace orvala::server {

struct ServerSettings
{
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 9090;
    QString dataFile;
    QString dbName = QStringLiteral("orvala_demo");
    QString dbUser = QStringLiteral("orvala");
    QString dbPassword = QStringLiteral("orvala");
    QString adminPassword = QStringLiteral("admin");
    bool adminPasswordGiven = false; // then it also replaces the password of an existing admin
    QString demoPassword = QStringLiteral("demo");
    qint64 sessionTtlMs = 28800 * 1000LL;
    bool faultMode = false;
    // Connections served at once; more are refused with a message. Also held
    // below the process's limit of open files.
    int maxConnections = 200;
    // How long a connection may go without authenticating, and how long a
    // request line may take to arrive whole.
    int idleTimeoutMs = 30'000;
    // The server's clock for every date rule and for the seed of a new
    // database (--today); invalid: the real local date.
    QDate fixedToday;
    // UFs whose fiscal service the simulation reports stopped, with the
    // status it answers (108 or 109).
    QHash<QString, int> sefazStopped;
    // When set, the server writes sample bank statements of its database
    // into this folder and exits (--write-statements).
    QString statementsDir;

    // Today: the fixed day when one was given, else the local date now.
    QDate today() const { return fixedToday.isValid() ? fixedToday : QDate::currentDate(); }

    // The settings from the program's arguments (the first being the program
    // name), or a Portuguese error text. "--help" gives the usage text as the
    // error with `helpRequested` set.
    static std::variant<ServerSettings, QString> fromArguments(const QStringList &arguments,
                                                               bool *helpRequested = nullptr);

    // The data file used when --data is not given.
    static QString defaultDataFile();
};

} // namespace orvala::server
