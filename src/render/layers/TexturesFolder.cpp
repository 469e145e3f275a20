/*
 * Holds one process-wide function pointer and calls it afresh for each path, so no folder is
 * cached here.
 */
#include "render/layers/TexturesFolder.h"

#include <atomic>

namespace {

std::atomic<SharedDataFolderQuery> sharedDataFolderQuery{nullptr};

} // namespace

void SetSharedDataFolderQuery(SharedDataFolderQuery query)
{
    sharedDataFolderQuery.store(query);
}

QString TexturesFolder()
{
    // One load serves both the null test and the call, so a concurrent store cannot come between
    // them.
    const SharedDataFolderQuery query = sharedDataFolderQuery.load();
    const QString sharedDataFolder = query ? query() : QString();
    return sharedDataFolder + QStringLiteral("/Textures/");
}
