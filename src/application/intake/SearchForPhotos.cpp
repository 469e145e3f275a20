#include "application/intake/SearchForPhotos.h"

#include <QDir>
#include <QFileInfo>

#include "application/intake/AddImageFilesFromFolder.h"
#include "application/intake/FolderWalk.h"
#include "formats/photo/PictureFileKind.h"

namespace {

using Reason = PhotoSearchResult::Reason;

void SearchFolder(const QString& folder, FolderWalk& walk, PhotoSearchResult& result)
{
    // Named twice, or inside a folder named before: its photos are in already.
    if (walk.HasWalked(folder))
        return;
    const int before = result.photos.size();
    AddImageFilesFromFolder(result.photos, folder, walk);
    if (result.photos.size() > before || walk.Stopped())
        return;
    result.leftOut.append({folder, QDir(folder).isReadable() ? Reason::NoPhotosInFolder : Reason::UnreadableFolder});
}

// A path that is not a folder: taken when named as a photo, else left out with why.
void TakeNamedFile(const QString& path, const QFileInfo& file, FolderWalk& walk, PhotoSearchResult& result)
{
    // A link to nothing is no file either; a name with nothing behind it is taken as a photo
    // and fails when loaded, as a photo deleted after it was named would.
    const bool somethingThere = file.exists() || file.isSymLink();
    if (PictureFileKind::NamesPhoto(path) && !(somethingThere && !file.isFile())) {
        if (walk.TakeNamedPhoto())
            result.photos << path;
        return;
    }
    const Reason reason = !somethingThere ? Reason::NoSuchPath : file.isFile() ? Reason::NotAPhoto : Reason::NotAFile;
    result.leftOut.append({path, reason});
}

} // namespace

PhotoSearchResult SearchForPhotos(const QStringList& paths, FolderWalk& walk)
{
    PhotoSearchResult result;
    result.limits = walk.Limit();
    for (const QString& path : paths) {
        if (walk.Stopped())
            break;
        const QFileInfo file(path);
        if (file.isDir())
            SearchFolder(path, walk, result);
        else
            TakeNamedFile(path, file, walk, result);
    }
    for (const QString& found : walk.LeftOut())
        result.leftOut.append({found, Reason::NotAFile});
    result.stoppedBy = walk.StoppedBy();
    if (result.stoppedBy == FolderWalk::Stop::Cancelled)
        result.photos.clear();
    return result;
}
