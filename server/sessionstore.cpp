/*
 * Keeps sessions in a hash keyed by a 64-character hex token made from 32 random bytes, each
 * stamped with the clock time of its last use. A session has expired once more than ttl
 * milliseconds have passed since that stamp, so one exactly ttl old is still live.
 */
#include "server/sessionstore.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace orvala::server {

SessionStore::SessionStore(qint64 ttlMs, Clock clock) : m_ttlMs(ttlMs), m_clock(std::move(clock))
{
    if (!m_clock) {
        // The timer is held in a shared_ptr so the lambda stays copyable, as std::function
        // requires. Calling it once here starts the timer, so times count from construction.
        m_clock = [timer = std::make_shared<QElapsedTimer>()] {
            if (!timer->isValid())
                timer->start();
            return timer->elapsed();
        };
        m_clock();
    }
}

QString SessionStore::create(Session session)
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString token = QString::fromLatin1(bytes.toHex());
    session.lastUseMs = m_clock();
    m_sessions.insert(token, session);
    return token;
}

Session *SessionStore::use(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return nullptr;
    const qint64 now = m_clock();
    if (expired(*it, now)) {
        m_sessions.erase(it);
        return nullptr;
    }
    it->lastUseMs = now;
    return &*it;
}

int SessionStore::purgeExpired()
{
    const qint64 now = m_clock();
    int removed = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (expired(*it, now)) {
            it = m_sessions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

} // namespace orvala::server
