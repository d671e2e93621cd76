#pragma once

#include "core/session/result.h"

#include <QFuture>
#include <QString>

namespace orvala {

// The operating system's per-user secret store, reached asynchronously.
// Failures are Portuguese texts; nothing here ever blocks.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The saved secret; an empty text when none is saved under `key`.
    virtual QFuture<Result<QString>> readSecret(const QString &key) = 0;
    virtual QFuture<Result<bool>> writeSecret(const QString &key, const QString &secret) = 0;
    // Succeeds also when nothing was saved under `key`.
    virtual QFuture<Result<bool>> deleteSecret(const QString &key) = 0;
};

} // namespace orvala
