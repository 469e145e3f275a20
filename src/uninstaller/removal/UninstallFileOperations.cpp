/*
 * Carries out the deletions of an uninstall and turns what happens to each path into a report line
 * and an answer for the caller. A path is first judged by DeletionGuard, Approved reports a
 * refusal, and the removal then goes through the open folder handle and entry name in the verdict,
 * not through the path text. The path text serves the report. The system's error codes pass
 * through Gone, which counts an entry that had already vanished as success. DeleteKeptEntries is
 * the second half of DeleteFolderTree and has to come after it, with the same kept names.
 */
#include "uninstaller/removal/UninstallFileOperations.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "uninstaller/ways/TreeRemoval.h"
#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

using Kind = FolderHandle::Kind;

QString ToText(const std::string& name)
{
    // Names stay raw bytes for the removals and are decoded only here, for messages, so a name
    // that does not decode cleanly can still be deleted.
    return QFile::decodeName(QByteArray::fromStdString(name));
}

QString EntryPath(const QString& folder, const std::string& name)
{
    return folder + QLatin1Char('/') + ToText(name);
}

} // namespace

// Both are held by reference, so the guard and the report must outlive this object.
UninstallFileOperations::UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report)
    : guard_(guard), report_(report)
{
}

UninstallFileOperations::TreeLeft UninstallFileOperations::DeleteFolderTree(const QString& path,
                                                                           const QString& ownerName, bool nameEachFile,
                                                                           const std::vector<std::string>& kept)
{
    const DeletionGuard::Verdict verdict = guard_.CheckFolderTree(path, ownerName);
    if (!Approved(verdict, path)) {
        // Approved stays silent about a missing folder, so this case leaves no line in the report.
        if (verdict.outcome == DeletionGuard::Outcome::Missing)
            return TreeLeft::Missing;
        return verdict.notTheInstallations ? TreeLeft::NotTheInstallations : TreeLeft::Stays;
    }
    // The mounts the guard has already found are handed on, which is how the removal can know
    // those named before.
    TreeRemoval removal(report_, nameEachFile, guard_.MountsFound());
    return removal.Remove(verdict.folder, verdict.name, verdict.entry, path, kept) ? TreeLeft::Removed
                                                                                  : TreeLeft::Stays;
}

bool UninstallFileOperations::DeleteKeptEntries(const QString& path, const QString& ownerName,
                                                const std::vector<std::string>& kept)
{
    // The path is judged afresh, because no handle is kept from DeleteFolderTree: what stands
    // there now decides.
    const DeletionGuard::Verdict verdict = guard_.CheckFolderTree(path, ownerName);
    // A refused or hidden folder counts as staying (true); only a missing one answers false.
    if (!Approved(verdict, path))
        return verdict.outcome != DeletionGuard::Outcome::Missing;
    // A file system mounted in the folder's place was reported with the tree and stays.
    if (!verdict.entry.FileSystemOf(std::string()).IsSame(verdict.folder.FileSystemOf(std::string())))
        return true;
    std::vector<std::pair<FolderHandle::Identity, std::string>> removed;
    for (const std::string& name : kept) {
        struct stat status = {};
        // A kept name that is absent or has a fault is passed over without a line here. If it is
        // still there, the folder's removal below fails as not empty and the listing names it.
        if (!verdict.entry.StatusOf(name, status) || !TrustedWay::EntryFault(status).isEmpty())
            continue;
        // The identity has to be read before the removal, while the name still leads to the file.
        // A leftover the file system keeps under another name has the same device and inode, and
        // NameWhatCameSince recognises it by them.
        const FolderHandle::Identity identity(status.st_dev, status.st_ino);
        if (Gone(verdict.entry.RemoveEntry(name), EntryPath(path, name)))
            removed.emplace_back(identity, name);
    }
    const int error = verdict.folder.RemoveEmptyFolder(verdict.name);
    // POSIX lets the removal of a folder with entries fail with either code. Any other result goes
    // to Gone: 0 or ENOENT answers false, nothing stays; EACCES, say, is reported and answers
    // true.
    if (error != ENOTEMPTY && error != EEXIST)
        return !Gone(error, path);
    NameWhatCameSince(verdict.entry, path, removed);
    return true;
}

void UninstallFileOperations::NameWhatCameSince(
    const FolderHandle& folder, const QString& path,
    const std::vector<std::pair<FolderHandle::Identity, std::string>>& removed)
{
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        // Without a listing no entry can be named, so the folder alone is reported, with the
        // system's reason.
        report_.Fail(QStringLiteral("left '%1': it is not empty, and what is in it cannot be read: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    for (const std::string& name : names) {
        const FolderHandle::Identity identity = folder.IdentityOf(name);
        // Matching goes by identity, not name. Two kept names that were hard links to one file
        // share an identity, and the one removed first is then named.
        const auto kept = std::find_if(removed.begin(), removed.end(), [&](const auto& entry) {
            return entry.first == identity;
        });
        // A process of the uninstaller's ran from it (where the system starts no program
        // from memory): the file system keeps it until the process ends, and removes it then.
        if (kept != removed.end())
            report_.Fail(QStringLiteral("left '%1': it is the uninstaller's own program '%2', removed while it ran "
                                        "from it, which this file system (a file server's or one in user space) "
                                        "keeps under that name until the program ends, and then removes; remove "
                                        "the empty folders named here with rmdir once the uninstaller has ended")
                             .arg(EntryPath(path, name), EntryPath(path, kept->second)));
        else
            report_.Fail(QStringLiteral("left '%1': it came into the folder while the uninstall ran")
                             .arg(EntryPath(path, name)));
    }
    // The folder gets one line after those of its entries, citing the first as the example: with
    // "a" and "b" left, both have their own line and this one names "a".
    if (!names.empty())
        report_.Fail(QStringLiteral("left '%1': '%2' stays in it").arg(path, EntryPath(path, names.front())));
}

UninstallFileOperations::FolderLeft UninstallFileOperations::DeleteEmptyFolder(const QString& folder,
                                                                              const QString& relativePath)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    const DeletionGuard::Verdict verdict = DeletionGuard::CheckBelow(folder, relativePath, true);
    if (verdict.outcome == DeletionGuard::Outcome::Missing)
        return FolderLeft::Gone;
    // Approved has written the reason by now; unseen only chooses which answer the caller gets.
    if (!Approved(verdict, path))
        return verdict.unseen ? FolderLeft::OutOfReach : FolderLeft::Named;
    // A file or link in the folder's place is not the folder the installation made.
    if (verdict.kind != Kind::Folder)
        return FolderLeft::InUse;
    // A mount hides what lies below it in the folder (a link of the product's among it): the
    // folder stays, and is named, so that nobody takes the uninstall for a complete one.
    if (MountNamed(verdict, path))
        return FolderLeft::Named;
    // Removing a folder that still holds anything fails, and is meant to: only what nothing
    // uses any more goes. Any other reason it stays (a folder nobody may remove, a mount
    // made on it meanwhile) is named.
    const int error = verdict.folder.RemoveEmptyFolder(verdict.name);
    // Tested before Gone, which would report these codes as failures.
    if (error == ENOTEMPTY || error == EEXIST)
        return FolderLeft::InUse;
    // An emptied folder that goes is not entered in the report as removed, unlike a file in
    // RemoveEntry.
    return Gone(error, path) ? FolderLeft::Gone : FolderLeft::Named;
}

bool UninstallFileOperations::MountNamed(const DeletionGuard::Verdict& verdict, const QString& path)
{
    // The entry's file system is compared with that of the folder holding it; a difference means
    // something is mounted there. OnFileSystem writes the line, so callers add none.
    return !OnFileSystem(verdict.folder.FileSystemOf(verdict.name), verdict.folder.FileSystemOf(std::string()), path);
}

bool UninstallFileOperations::OnFileSystem(const FolderHandle::FileSystem& found,
                                           const FolderHandle::FileSystem& expected, const QString& path)
{
    const QString fault = TrustedWay::MountFault(found, expected);
    if (fault.isEmpty())
        return true;
    report_.Fail(QStringLiteral("left '%1': %2").arg(path, fault));
    return false;
}

bool UninstallFileOperations::DeleteFile(const QString& path)
{
    return RemoveJudged(guard_.CheckFile(path), path);
}

bool UninstallFileOperations::DeleteShortcut(const QString& path)
{
    return RemoveJudged(guard_.CheckShortcut(path), path);
}

bool UninstallFileOperations::RemoveJudged(const DeletionGuard::Verdict& verdict, const QString& path)
{
    if (Approved(verdict, path))
        return RemoveEntry(verdict, path);
    // Hidden answers true, and so does a refusal over the way there. Missing, or a refusal because
    // the place is not the installation's, answers false: nothing of it stays.
    return verdict.outcome == DeletionGuard::Outcome::Hidden
           || (verdict.outcome == DeletionGuard::Outcome::Refused && !verdict.notTheInstallations);
}

void UninstallFileOperations::DeleteFileBelow(const QString& folder, const QString& relativePath)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    const DeletionGuard::Verdict verdict = DeletionGuard::CheckBelow(folder, relativePath);
    if (!Approved(verdict, path))
        return;
    // Links and other entries that are not folders go on to RemoveEntry, whose answer is dropped
    // since the report already holds any failure.
    if (verdict.kind == Kind::Folder)
        report_.Fail(QStringLiteral("could not delete '%1': it is a folder, not a file").arg(path));
    else
        RemoveEntry(verdict, path);
}

bool UninstallFileOperations::RemoveEntry(const DeletionGuard::Verdict& verdict, const QString& path)
{
    // The judged identity goes along, so an entry swapped in since the check gives EAGAIN instead
    // of being deleted.
    const int error = verdict.folder.RemoveEntry(verdict.name, verdict.identity);
    // Only a removal made here is listed. With ENOENT the answer is also false, but no removal is
    // claimed; EACCES is reported as a failure and answers true; EAGAIN is reported too, yet
    // answers false.
    if (error == 0)
        report_.Removed(path);
    // One replaced meanwhile is no longer the installation's.
    return !Gone(error, path) && error != EAGAIN;
}

bool UninstallFileOperations::Gone(int error, const QString& path)
{
    // ENOENT counts as gone because the aim is that nothing stands there, whoever removed it.
    if (error == 0 || error == ENOENT)
        return true;
    ReportFailure(path, error);
    return false;
}

void UninstallFileOperations::ReportFailure(const QString& path, int error)
{
    // FolderHandle's word that the entry is no longer the one judged: nothing was removed.
    if (error == EAGAIN)
        report_.Fail(QStringLiteral("left '%1': it was replaced while it was being removed").arg(path));
    else
        report_.Fail(QStringLiteral("could not delete '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

bool UninstallFileOperations::Approved(const DeletionGuard::Verdict& verdict, const QString& path)
{
    // Called once for each verdict, since each call for a refused path writes its line again.
    // Missing and Allowed write nothing.
    if (verdict.outcome == DeletionGuard::Outcome::Refused)
        report_.Fail(QStringLiteral("refused to delete '%1': %2").arg(path, verdict.refusal));
    // The mount point itself was named when the mounts were looked for.
    if (verdict.outcome == DeletionGuard::Outcome::Hidden && !verdict.refusal.isEmpty())
        report_.Fail(QStringLiteral("left '%1': %2").arg(path, verdict.refusal));
    return verdict.outcome == DeletionGuard::Outcome::Allowed;
}
