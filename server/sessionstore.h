#pragma once

// The server's session tokens. A token made by "auth" is a connection
// session; "auth.login" makes an ERP session bound to a user and a company.
// A token lives `ttl` without use; every valid use renews it.

#include <QHash>
#include <QString>

#include <functional>

namespace orvala::server {

struct Session
{
    qint64 usuarioCod = 0; // 0 until a login
    qint64 empresaCod = 0;
    qint64 lastUseMs = 0;

    bool loggedIn() const { return usuarioCod > 0 && empresaCod > 0; }
};

class SessionStore
{
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit SessionStore(qint64 ttlMs, Clock clock = {});

    // A new random token for `session`.
    QString create(Session session = {});

    // The live session of `token`, renewed; nullptr when the token is unknown
    // or has expired (an expired token is forgotten).
    Session *use(const QString &token);

    // Forgets every expired token; returns how many.
    int purgeExpired();

    qsizetype size() const { return m_sessions.size(); }
    qint64 ttlMs() const { return m_ttlMs; }

private:
    bool expired(const Session &s, qint64 now) const { return now - s.lastUseMs > m_ttlMs; }

    qint64 m_ttlMs;
    Clock m_clock;
    QHash<QString, Session> m_sessions;
};

} // namespace orvala::server
