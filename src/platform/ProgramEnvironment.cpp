/*
 * Keeps two process-wide settings, a text under a mutex and a function pointer in an atomic, so
 * that threads can set and read them at once.
 */
#include "platform/ProgramEnvironment.h"

#include <atomic>
#include <mutex>

namespace {

struct CreatorToolText
{
    std::mutex lock;
    QByteArray text;
};

CreatorToolText& Creator()
{
    // Never destroyed: a photo still being saved on another thread as the program ends
    // reads it.
    static CreatorToolText* const creator = new CreatorToolText;
    return *creator;
}

std::atomic<UserDataFolderQuery> userDataFolderQuery{nullptr};

} // namespace

void SetCreatorTool(const QString& text)
{
    const QByteArray encoded = text.toUtf8();
    CreatorToolText& creator = Creator();
    const std::lock_guard<std::mutex> lock(creator.lock);
    creator.text = encoded;
}

QByteArray CreatorTool()
{
    CreatorToolText& creator = Creator();
    const std::lock_guard<std::mutex> lock(creator.lock);
    // The result is copied before the lock is released, so a concurrent SetCreatorTool cannot
    // disturb it.
    return creator.text;
}

void SetUserDataFolderQuery(UserDataFolderQuery query)
{
    userDataFolderQuery.store(query);
}

QString UserDataFolder()
{
    // Loaded once, so the pointer tested is the pointer called.
    const UserDataFolderQuery query = userDataFolderQuery.load();
    return query ? query() : QString();
}
