#pragma once

// Turns one request line into one answer: checks the line, the envelope,
// the token and the access rights, applies the fault rules and calls the
// command's handler. Knows nothing about sockets, so tests drive it directly.

#include "server/commandtable.h"
#include "server/faultinjector.h"
#include "server/sessionstore.h"

#include <QByteArray>
#include <QHash>
#include <QThreadPool>

namespace orvala::server {

class Database;

struct Dispatch
{
    Reply reply;
    QJsonValue requestId; // echoed in the answer when it is text
    FaultAction fault;
    QString command; // the command asked for, once the request could be read
};

class CommandDispatcher
{
public:
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    CommandDispatcher(const ServerSettings &settings, Database &db, SessionStore::Clock clock = {});
    ~CommandDispatcher();

    // One request line, without its line feed (a trailing CR is ignored).
    Dispatch handleLine(const QByteArray &line);

    // The wire form of an answer: compact JSON, keys in byte order, a line feed.
    static QByteArray encode(const Envelope &envelope, const QJsonValue &requestId);

    SessionStore &sessions() { return m_sessions; }
    FaultInjector &faults() { return m_faults; }
    Services &services() { return m_services; }

private:
    Reply run(const CommandSpec &spec, const QJsonObject &data, const QString &token);
    std::optional<QString> checkCompanyAccess(const Session &session, const char *function);

    const ServerSettings &m_settings;
    Database &m_db;
    SessionStore m_sessions;
    FaultInjector m_faults;
    QThreadPool m_pool;
    Services m_services;
    QHash<QString, const CommandSpec *> m_commands;
};

} // namespace orvala::server
