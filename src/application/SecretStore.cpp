#include "application/SecretStore.h"

#include <QCoreApplication>

#include <qt5keychain/keychain.h>

namespace {
SecretStore* installed = nullptr;

// Secrets of every user of this program are filed under its name in the desktop's store.
QString ServiceName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Ombrel") : name;
}

// Never let the library fall back to a plain-text file when no store answers.
template <typename JobType>
JobType* NewJob(const QString& key)
{
    auto* job = new JobType(ServiceName());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}
} // namespace

void SecretStore::Read(const QString& key, ReadDone done)
{
    auto* job = NewJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const bool found = read->error() == QKeychain::NoError;
        done(found, found ? read->textData() : QString());
    });
    job->start();
}

void SecretStore::Write(const QString& key, const QString& secret, WriteDone done)
{
    auto* job = NewJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished,
                     [done](QKeychain::Job* finished) { done(finished->error() == QKeychain::NoError); });
    job->start();
}

void SecretStore::Remove(const QString& key, WriteDone done)
{
    auto* job = NewJob<QKeychain::DeletePasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
        // Removing what is not there leaves the store as the caller wants it.
        const auto error = finished->error();
        done(error == QKeychain::NoError || error == QKeychain::EntryNotFound);
    });
    job->start();
}

SecretStore& SecretStore::Current()
{
    static SecretStore desktopStore;
    return installed ? *installed : desktopStore;
}

void SecretStore::Install(SecretStore* replacement)
{
    installed = replacement;
}
