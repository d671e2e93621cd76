/*
 * Keeps secrets in a hash and answers each call at once through readyFuture, with the same
 * contract as the keychain store.
 */
#pragma once

#include "ui/services/secretstore.h"
#include "ui/services/whenready.h"

#include <QHash>

namespace orvala {

// A secret store held in memory, for tests; `setAvailable(false)` makes it
// fail like a system without a secret store.
class MemorySecretStore final : public SecretStore
{
public:
    QFuture<Result<QString>> readSecret(const QString &key) override
    {
        // While unavailable, nothing is read or changed.
        if (!m_available)
            return readyFuture(Result<QString>::failure(unavailable()));
        // An unknown key reads as empty text, as a missing keychain entry does.
        return readyFuture(Result<QString>::success(m_secrets.value(key)));
    }
    QFuture<Result<bool>> writeSecret(const QString &key, const QString &secret) override
    {
        if (!m_available)
            return readyFuture(Result<bool>::failure(unavailable()));
        m_secrets.insert(key, secret);
        return readyFuture(Result<bool>::success(true));
    }
    QFuture<Result<bool>> deleteSecret(const QString &key) override
    {
        if (!m_available)
            return readyFuture(Result<bool>::failure(unavailable()));
        // Removing an absent key still succeeds, as deleteSecret's contract requires.
        m_secrets.remove(key);
        return readyFuture(Result<bool>::success(true));
    }

    void setAvailable(bool available) { m_available = available; }
    // Lets tests inspect what was stored.
    const QHash<QString, QString> &secrets() const { return m_secrets; }

private:
    static QString unavailable() { return QStringLiteral("cofre de senhas do sistema indisponível"); }

    QHash<QString, QString> m_secrets;
    bool m_available = true;
};

} // namespace orvala
