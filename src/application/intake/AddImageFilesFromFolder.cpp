#include "application/intake/AddImageFilesFromFolder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "application/intake/FolderWalk.h"
#include "formats/photo/PictureFileKind.h"

namespace {

struct Listing
{
    QStringList photos;
    // Names of photos that are no files (a pipe, a device, a link to nothing).
    QStringList notFiles;
    QStringList folders;
};

void SortByName(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int caseless = a.compare(b, Qt::CaseInsensitive);
        return caseless != 0 ? caseless < 0 : a < b;
    });
}

// The folder's entries as the system lists them, each name taken by its bytes: the
// toolkit's own listing passes over a name its locale cannot read (one that is not UTF-8
// under a UTF-8 locale), and the photo would be left out unseen. Hidden entries are
// skipped; links are followed.
Listing List(const QString& folder)
{
    Listing listing;
    const QByteArray at = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(at.constData()), ::closedir);
    if (!dir)
        return listing;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray path = at + '/' + entry->d_name;
        const QString name = QFile::decodeName(entry->d_name);
        struct stat status;
        const bool exists = ::stat(path.constData(), &status) == 0;
        if (exists && S_ISDIR(status.st_mode))
            listing.folders << name;
        else if (!PictureFileKind::NamesPhoto(name))
            continue;
        else if (exists && S_ISREG(status.st_mode))
            listing.photos << name;
        else
            listing.notFiles << name;
    }
    return listing;
}

void AddFromFolder(QStringList& paths, const QString& folder, FolderWalk& walk)
{
    if (!walk.EnterFolder(folder))
        return;
    const QDir dir(folder);
    Listing listing = List(folder);
    QStringList photos = listing.photos + listing.notFiles;
    SortByName(photos);
    for (const QString& photo : photos) {
        if (walk.Stopped())
            return;
        const QString path = dir.absoluteFilePath(photo);
        if (listing.notFiles.contains(photo))
            walk.LeaveOutFound(path);
        else if (walk.TakeFoundPhoto(path))
            paths << path;
    }
    SortByName(listing.folders);
    for (const QString& sub : listing.folders)
        AddFromFolder(paths, dir.absoluteFilePath(sub), walk);
}

} // namespace

void AddImageFilesFromFolder(QStringList& paths, const QString& folder, FolderWalk& walk)
{
    walk.BeginNamedFolder(folder);
    AddFromFolder(paths, folder, walk);
}
