#pragma once

#include "ui/services/secretstore.h"

namespace orvala {

// The secret store of the operating system through QtKeychain (Windows
// Credential Manager, macOS Keychain, the Secret Service on Linux). Never
// falls back to a plain-text file: without a secret store every call fails.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("OrvalaERP"));

    QFuture<Result<QString>> readSecret(const QString &key) override;
    QFuture<Result<bool>> writeSecret(const QString &key, const QString &secret) override;
    QFuture<Result<bool>> deleteSecret(const QString &key) override;

private:
    QString m_service;
};

} // namespace orvala
