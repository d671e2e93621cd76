#pragma once

// Server commands are registered by name in one table per server module, in
// server/commands/<module>.cpp:
//
//     const CommandTable kTable{
//         {"estoque.loclistar", Access::Company, &listLocations, "estoque.config"},
//     };
//
// The dispatcher checks the token and the access level before it calls a
// handler, and the required function when one is named.

#include "server/reply.h"

#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <vector>

class QThreadPool;

namespace orvala::server {

class Database;
class FaultInjector;
class SessionStore;
struct ServerSettings;
struct Session;

enum class Access {
    Public,     // no token needed ("auth", "auth.ping")
    Connection, // any live token, logged in or not
    Company,    // a live token with a login; works on the session's company
};

struct Services
{
    Database &db;
    SessionStore &sessions;
    const ServerSettings &settings;
    FaultInjector &faults;
    QThreadPool &pool;
};

struct CommandContext
{
    const QJsonObject &data;
    const QString &token;
    Session *session; // nullptr for public commands
    Services &services;

    // The company of the session: the only company a command may work on.
    qint64 empresaCod() const;
    qint64 usuarioCod() const;
};

using Handler = Reply (*)(CommandContext &);

struct CommandSpec
{
    const char *name;
    Access access;
    Handler handler;
    const char *function = nullptr; // a function the user's profile must grant
    bool faultMode = false;         // exists only when the server runs with --fault
};

struct CommandTable
{
    CommandTable(std::initializer_list<CommandSpec> specs);
};

// Every registered command.
const std::vector<CommandSpec> &commandSpecs();

} // namespace orvala::server
