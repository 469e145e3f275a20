#include "application/intake/AddImageFilesFromFolder.h"

#include <QDir>
#include <QFileInfo>

#include "application/intake/FolderWalk.h"

namespace {

void AddFromFolder(QStringList& paths, const QString& folder, FolderWalk& walk)
{
    if (!walk.EnterFolder(folder))
        return;
    const QDir dir(folder);
    const QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;
    // System entries too, so that a pipe named like a photo is seen and said, not skipped.
    const QFileInfoList photos = dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                                   QDir::Files | QDir::System, byName);
    for (const QFileInfo& photo : photos) {
        if (walk.Stopped())
            return;
        if (!photo.isFile())
            walk.LeaveOutFound(photo.absoluteFilePath());
        else if (walk.TakeFoundPhoto(photo.absoluteFilePath()))
            paths << photo.absoluteFilePath();
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, byName))
        AddFromFolder(paths, sub.absoluteFilePath(), walk);
}

} // namespace

void AddImageFilesFromFolder(QStringList& paths, const QString& folder, FolderWalk& walk)
{
    walk.BeginNamedFolder(folder);
    AddFromFolder(paths, folder, walk);
}

bool HasPhotoSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}
