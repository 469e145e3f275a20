/*
 * Locates the presets folder below the user's data folder and keeps its path only if it exists.
 */
#include "uninstaller/LightroomHost.h"

#include <QFileInfo>

LightroomHost::LightroomHost(const QString& userDataFolder)
{
    if (userDataFolder.isEmpty())
        return;
    const QString folder = userDataFolder + QLatin1Char('/') + PresetsSubfolder();
    if (QFileInfo(folder).isDir())
        presetsFolder_ = folder;
}
