#pragma once

#include "application/SecretStore.h"

#include <QMap>

// A secret store kept in memory and answering at once; installed for its lifetime. With
// `reachable` false it behaves like a desktop without a store: nothing is found, writes fail.
class MemorySecretStore : public SecretStore
{
public:
    MemorySecretStore() { SecretStore::Install(this); }
    ~MemorySecretStore() override { SecretStore::Install(nullptr); }

    void Read(const QString& key, ReadDone done) override
    {
        const bool found = reachable && secrets.contains(key);
        done(found, found ? secrets.value(key) : QString());
    }
    void Write(const QString& key, const QString& secret, WriteDone done) override
    {
        if (reachable)
            secrets.insert(key, secret);
        done(reachable);
    }
    void Remove(const QString& key, WriteDone done) override
    {
        if (reachable)
            secrets.remove(key);
        done(reachable);
    }

    QMap<QString, QString> secrets;
    bool reachable = true;
};
