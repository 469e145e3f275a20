/*
 * Decides which folders a walk enters and which photos it takes, telling files apart by device and
 * inode, not by path. BeginNamedFolder comes first for each named folder; EnterFolder and
 * TakeFoundPhoto then refuse what was met before and count the rest against the limits. Going past
 * a limit sets limitReached, which StoppedBy reports.
 */
#include "application/intake/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

FolderWalk::FolderWalk(Limits limits) : limits(limits) {}

bool FolderWalk::IdentityOf(const QString& path, Identity& identity)
{
    struct stat status;
    // stat follows links, so a link and its target get the same identity.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity = {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
    return true;
}

void FolderWalk::BeginNamedFolder(const QString& folder)
{
    // Only this set starts anew; walked folders, taken photos and counts carry over to the next
    // named folder.
    foldersAbove.clear();
    QString above = QDir(folder).canonicalPath();
    // For /a/b/c this notes /a/b, /a and the root; a missing folder has an empty canonical path
    // and notes nothing.
    while (!above.isEmpty() && !QDir(above).isRoot()) {
        above = QFileInfo(above).path();
        Identity identity;
        if (IdentityOf(above, identity))
            foldersAbove.insert(identity);
    }
}

bool FolderWalk::EnterFolder(const QString& folder)
{
    if (Stopped())
        return false;
    Identity identity;
    if (!IdentityOf(folder, identity) || walkedFolders.contains(identity) || foldersAbove.contains(identity))
        return false;
    if (folders >= limits.folders) {
        limitReached = Stop::FolderLimit;
        return false;
    }
    walkedFolders.insert(identity);
    ++folders;
    const std::lock_guard<std::mutex> lock(currentFolderLock);
    currentFolder = folder;
    return true;
}

bool FolderWalk::HasWalked(const QString& folder) const
{
    Identity identity;
    return IdentityOf(folder, identity) && walkedFolders.contains(identity);
}

bool FolderWalk::TakeFoundPhoto(const QString& path)
{
    Identity identity;
    // TakeNamedPhoto comes last because it counts: a photo met twice must not use up the limit.
    if (!IdentityOf(path, identity) || takenPhotos.contains(identity) || !TakeNamedPhoto())
        return false;
    takenPhotos.insert(identity);
    return true;
}

bool FolderWalk::TakeNamedPhoto()
{
    if (Stopped())
        return false;
    if (photos >= limits.photos) {
        limitReached = Stop::PhotoLimit;
        return false;
    }
    ++photos;
    return true;
}

void FolderWalk::LeaveOutFound(const QString& path)
{
    leftOut << path;
}

FolderWalk::Stop FolderWalk::StoppedBy() const
{
    // A cancel outranks a limit that was reached as well.
    return cancelled ? Stop::Cancelled : limitReached.load();
}

QString FolderWalk::CurrentFolder() const
{
    const std::lock_guard<std::mutex> lock(currentFolderLock);
    return currentFolder;
}
