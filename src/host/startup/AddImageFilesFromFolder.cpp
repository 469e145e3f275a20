/*
 * Walks a folder tree by recursion, adding to one shared list, with a set of the folders it is
 * currently inside to keep links from leading it in circles.
 */
#include "host/startup/AddImageFilesFromFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// openFolders: the real (link-free) paths of the folders being walked, outermost first.
void AddFromFolder(QStringList& paths, const QString& folder, QSet<QString>& openFolders)
{
    const QDir dir(folder);
    const QString realPath = dir.canonicalPath();
    // canonicalPath is empty for a folder that does not exist, so the walk ends here for that too.
    if (realPath.isEmpty() || openFolders.contains(realPath))
        return;
    openFolders.insert(realPath);
    const QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;
    const QFileInfoList photos =
        dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, byName);
    for (const QFileInfo& photo : photos)
        paths << photo.absoluteFilePath();
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, byName))
        AddFromFolder(paths, sub.absoluteFilePath(), openFolders);
    // Only folders still being walked are held: one reached through two separate links is walked
    // twice.
    openFolders.remove(realPath);
}

} // namespace

void AddImageFilesFromFolder(QStringList& paths, const QString& folder)
{
    QSet<QString> openFolders;
    AddFromFolder(paths, folder, openFolders);
}
