/*
 * Adapts QtKeychain's asynchronous jobs to the SecretStore futures. Each call makes a job for the
 * store's service and the given key, connects the job's finished signal to a handler that fulfils
 * a started promise, then starts the job. Jobs delete themselves once finished.
 */
#include "ui/services/keychainsecretstore.h"

#include "ui/services/whenready.h"

#include <qt6keychain/keychain.h>

namespace orvala {

namespace {

QString errorText(const QKeychain::Job &job)
{
    const QString detail = job.errorString();
    // An empty detail gives the fixed text alone, otherwise the text, a colon and the detail.
    return detail.isEmpty() ? QStringLiteral("cofre de senhas do sistema indisponível")
                            : QStringLiteral("cofre de senhas do sistema indisponível: ") + detail;
}

template <typename JobType>
JobType *newJob(const QString &service, const QString &key)
{
    auto *job = new JobType(service);
    job->setAutoDelete(true);
    // No insecure fallback: on a system without a keychain the job fails rather than storing the
    // secret elsewhere.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QFuture<Result<QString>> KeychainSecretStore::readSecret(const QString &key)
{
    auto promise = startedPromise<Result<QString>>();
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, key);
    // The job is also the connection's context object, so the handler is dropped with the job.
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, job] {
        if (job->error() == QKeychain::NoError)
            fulfil(promise, Result<QString>::success(job->textData()));
        else if (job->error() == QKeychain::EntryNotFound)
            fulfil(promise, Result<QString>::success(QString()));
        else
            fulfil(promise, Result<QString>::failure(errorText(*job)));
    });
    job->start();
    return promise->future();
}

QFuture<Result<bool>> KeychainSecretStore::writeSecret(const QString &key, const QString &secret)
{
    auto promise = startedPromise<Result<bool>>();
    auto *job = newJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, job] {
        if (job->error() == QKeychain::NoError)
            fulfil(promise, Result<bool>::success(true));
        else
            fulfil(promise, Result<bool>::failure(errorText(*job)));
    });
    job->start();
    return promise->future();
}

QFuture<Result<bool>> KeychainSecretStore::deleteSecret(const QString &key)
{
    auto promise = startedPromise<Result<bool>>();
    auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, key);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, job] {
        // Deleting a missing entry also succeeds, so deleting the same key twice succeeds both
        // times.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            fulfil(promise, Result<bool>::success(true));
        else
            fulfil(promise, Result<bool>::failure(errorText(*job)));
    });
    job->start();
    return promise->future();
}

} // namespace orvala
