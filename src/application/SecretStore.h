#pragma once

#include <QString>

#include <functional>

// Where sign-in tokens and user names live: the desktop's secret store, never the settings
// file. The calls are asynchronous because the store may ask the user to unlock it; each
// callback runs once on the calling thread's event loop. Where no store can be reached, reads
// find nothing and writes fail, so the user signs in again rather than having a secret kept
// in the clear. Tests install a replacement that keeps secrets in memory.
class SecretStore
{
public:
    using ReadDone = std::function<void(bool found, const QString& secret)>;
    using WriteDone = std::function<void(bool ok)>;

    virtual ~SecretStore() = default;

    virtual void Read(const QString& key, ReadDone done);
    virtual void Write(const QString& key, const QString& secret, WriteDone done);
    virtual void Remove(const QString& key, WriteDone done);

    // The store in use: the replacement when one is installed, else the desktop's.
    static SecretStore& Current();
    // Installs a replacement (not owned); null goes back to the desktop's store.
    static void Install(SecretStore* replacement);
};
