#include "uninstaller/record/IsAdministrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

#include "uninstaller/record/UninstallFolders.h"

namespace {

// Whether the effective user may create and delete entries in the folder, or in the
// nearest folder above it that exists (an install creates what is missing).
bool MayChangeBelow(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString existing = QDir::cleanPath(folder);
    while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    return faccessat(AT_FDCWD, QFile::encodeName(existing).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

bool IsAdministrator(const UninstallFolders& folders)
{
    if (geteuid() == 0)
        return true;
    return MayChangeBelow(folders.systemSettings) && MayChangeBelow(folders.prefix);
}
