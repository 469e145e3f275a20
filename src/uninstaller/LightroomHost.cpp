#include "uninstaller/LightroomHost.h"

#include <QFileInfo>

LightroomHost::LightroomHost(const QString& userDataFolder)
{
    if (userDataFolder.isEmpty())
        return;
    const QString folder = userDataFolder + QStringLiteral("/Adobe/Lightroom/External Editor Presets");
    if (QFileInfo(folder).isDir())
        presetsFolder_ = folder;
}
