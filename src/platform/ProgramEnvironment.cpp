#include "platform/ProgramEnvironment.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex creatorToolLock;
QByteArray creatorTool;

std::atomic<UserDataFolderQuery> userDataFolderQuery{nullptr};

} // namespace

void SetCreatorTool(const QString& text)
{
    const QByteArray encoded = text.toUtf8();
    const std::lock_guard<std::mutex> lock(creatorToolLock);
    creatorTool = encoded;
}

QByteArray CreatorTool()
{
    const std::lock_guard<std::mutex> lock(creatorToolLock);
    return creatorTool;
}

void SetUserDataFolderQuery(UserDataFolderQuery query)
{
    userDataFolderQuery.store(query);
}

QString UserDataFolder()
{
    const UserDataFolderQuery query = userDataFolderQuery.load();
    return query ? query() : QString();
}
