#include "uninstaller/shared/UninstallFileOperations.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <sys/stat.h>

#include "uninstaller/shared/TreeRemoval.h"
#include "uninstaller/shared/TrustedWay.h"
#include "uninstaller/shared/UninstallReport.h"

namespace {

using Kind = FolderHandle::Kind;

QString ToText(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

QString EntryPath(const QString& folder, const std::string& name)
{
    return folder + QLatin1Char('/') + ToText(name);
}

bool IsHidden(const std::string& name)
{
    return name.rfind('.', 0) == 0;
}

// The setting files and images that a data subfolder holds.
const char* const SettingFilePatterns[] = {"*.f1s", "*.png", "*.jpg", "*.jpeg"};

} // namespace

UninstallFileOperations::UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report)
    : guard_(guard), report_(report)
{
}

FolderHandle UninstallFileOperations::OpenOwnFolder(const QString& folder)
{
    DeletionGuard::Verdict verdict = guard_.CheckOwnFolder(folder);
    // The folder is worked in, never deleted: one that may not be worked in is left whole.
    if (verdict.outcome == DeletionGuard::Outcome::Refused) {
        report_.Fail(QStringLiteral("left '%1' as it is: %2").arg(folder, verdict.refusal));
        return FolderHandle();
    }
    // A folder mounted in the own folder's place (a user's photos bound there) is not it.
    if (!Approved(verdict, folder)
        || !OnFileSystem(verdict.entry.FileSystemOf(std::string()), verdict.folder.FileSystemOf(std::string()), folder))
        return FolderHandle();
    return std::move(verdict.entry);
}

int UninstallFileOperations::DeleteFilesByPattern(const QString& pattern, const FolderHandle& folder,
                                                  const QString& folderPath)
{
    // File names are matched without regard to case, as the installers that wrote them expect.
    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    int error = 0;
    const std::vector<std::string> names = folder.EntryNames(error);
    if (error != 0) {
        ReportFailure(folderPath, error);
        return 0;
    }
    int deleted = 0;
    for (const std::string& name : names) {
        // A site keeps its own looks, photos and documents in a shared data folder too, and
        // for the prefix ~/.local it is the user's own settings folder: only what the
        // installation wrote goes, and each file is named.
        const QString path = EntryPath(folderPath, name);
        struct stat status = {};
        if (IsHidden(name) || !matcher.match(ToText(name)).hasMatch() || !folder.StatusOf(name, status)
            || S_ISDIR(status.st_mode))
            continue;
        if (RemoveFound(folder, name, path, status))
            ++deleted;
    }
    return deleted;
}

void UninstallFileOperations::DeleteSettingSubfolders(const FolderHandle& data, const QString& folder)
{
    int error = 0;
    const std::vector<std::string> names = data.EntryNames(error);
    if (error != 0)
        ReportFailure(folder, error);
    for (const std::string& name : names) {
        if (IsHidden(name))
            continue;
        const Kind kind = data.KindOf(name);
        // A link standing for a subfolder may lead anywhere, the user's own files
        // included: it is never entered. One the installation wrote is removed; one of
        // the user's (to a folder of their own looks) is theirs and stays, and so does one
        // of another user's.
        if (kind == Kind::Link && data.LeadsToFolder(name)) {
            struct stat status = {};
            if (data.StatusOf(name, status))
                RemoveFound(data, name, EntryPath(folder, name), status);
            continue;
        }
        // A subfolder whose name text cannot spell holds nothing the record can name.
        if (kind != Kind::Folder || !DeletionGuard::IsText(name)
            || !OnFileSystem(data.FileSystemOf(name), data.FileSystemOf(std::string()), EntryPath(folder, name)))
            continue;
        const FolderHandle subfolder = data.Subfolder(name);
        const QString fault = subfolder.IsOpen() ? TrustedWay::FolderFault(subfolder) : QString();
        if (!fault.isEmpty()) {
            ReportLeft(EntryPath(folder, name), fault);
            continue;
        }
        int deleted = 0;
        for (const char* pattern : SettingFilePatterns)
            deleted += DeleteFilesByPattern(QString::fromLatin1(pattern), subfolder, EntryPath(folder, name));
        // Removing succeeds only when nothing else is left in it; a subfolder that still
        // holds other files is meant to stay, one that stays for any other reason is named.
        const int error = deleted > 0 ? data.RemoveEmptyFolder(name) : 0;
        if (error != ENOTEMPTY && error != EEXIST)
            Gone(error, EntryPath(folder, name));
    }
}

bool UninstallFileOperations::DeleteFolderTree(const QString& path, const QString& ownerName, bool nameEachFile,
                                               const std::vector<std::string>& kept)
{
    const DeletionGuard::Verdict verdict = guard_.CheckFolderTree(path, ownerName);
    if (!Approved(verdict, path))
        return false;
    TreeRemoval(report_, nameEachFile).Remove(verdict.folder, verdict.name, verdict.entry, path, kept);
    return true;
}

void UninstallFileOperations::DeleteKeptEntries(const QString& path, const QString& ownerName,
                                                const std::vector<std::string>& kept)
{
    const DeletionGuard::Verdict verdict = guard_.CheckFolderTree(path, ownerName);
    if (!Approved(verdict, path))
        return;
    // A file system mounted in the folder's place was reported with the tree and stays.
    if (!verdict.entry.FileSystemOf(std::string()).IsSame(verdict.folder.FileSystemOf(std::string())))
        return;
    for (const std::string& name : kept) {
        struct stat status = {};
        if (verdict.entry.StatusOf(name, status) && TrustedWay::EntryFault(status).isEmpty())
            Gone(verdict.entry.RemoveEntry(name), EntryPath(path, name));
    }
    const int error = verdict.folder.RemoveEmptyFolder(verdict.name);
    if (error != ENOTEMPTY && error != EEXIST)
        Gone(error, path);
}

UninstallFileOperations::FolderLeft UninstallFileOperations::DeleteEmptyFolder(const QString& folder,
                                                                              const QString& relativePath)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    const DeletionGuard::Verdict verdict = DeletionGuard::CheckBelow(folder, relativePath, true);
    if (verdict.outcome == DeletionGuard::Outcome::Missing)
        return FolderLeft::Gone;
    if (!Approved(verdict, path))
        return FolderLeft::Named;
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
    if (error == ENOTEMPTY || error == EEXIST)
        return FolderLeft::InUse;
    return Gone(error, path) ? FolderLeft::Gone : FolderLeft::Named;
}

bool UninstallFileOperations::MountNamed(const DeletionGuard::Verdict& verdict, const QString& path)
{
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

void UninstallFileOperations::DeleteFile(const QString& path)
{
    const DeletionGuard::Verdict verdict = guard_.CheckFile(path);
    if (Approved(verdict, path))
        RemoveEntry(verdict, path);
}

void UninstallFileOperations::DeleteShortcut(const QString& path)
{
    const DeletionGuard::Verdict verdict = guard_.CheckShortcut(path);
    if (Approved(verdict, path))
        RemoveEntry(verdict, path);
}

void UninstallFileOperations::DeleteFileBelow(const QString& folder, const QString& relativePath)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    const DeletionGuard::Verdict verdict = DeletionGuard::CheckBelow(folder, relativePath);
    if (!Approved(verdict, path))
        return;
    if (verdict.kind == Kind::Folder)
        report_.Fail(QStringLiteral("could not delete '%1': it is a folder, not a file").arg(path));
    else
        RemoveEntry(verdict, path);
}

bool UninstallFileOperations::RemoveFound(const FolderHandle& folder, const std::string& name, const QString& path,
                                          const struct stat& status)
{
    const FolderHandle::Identity identity(static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino));
    // A file of another user's is theirs, whatever its name, and is not read to find out
    // whether it is the installation's: it stays, and is named when the record lists it.
    QString left = TrustedWay::EntryFault(status);
    if (!left.isEmpty()) {
        if (guard_.ListsFound(name, path))
            ReportLeft(path, left);
        return false;
    }
    if (!guard_.MayDeleteFound(folder, name, path, identity, left)) {
        if (!left.isEmpty())
            ReportLeft(path, left);
        return false;
    }
    const int error = folder.RemoveEntry(name, identity);
    if (error == 0)
        report_.Removed(path);
    return Gone(error, path) && error == 0;
}

void UninstallFileOperations::RemoveEntry(const DeletionGuard::Verdict& verdict, const QString& path)
{
    const int error = verdict.folder.RemoveEntry(verdict.name, verdict.identity);
    if (error == 0)
        report_.Removed(path);
    else
        Gone(error, path);
}

bool UninstallFileOperations::Gone(int error, const QString& path)
{
    if (error == 0 || error == ENOENT)
        return true;
    ReportFailure(path, error);
    return false;
}

void UninstallFileOperations::ReportLeft(const QString& path, const QString& fault)
{
    report_.Fail(QStringLiteral("left '%1': it %2").arg(path, fault));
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
    if (verdict.outcome == DeletionGuard::Outcome::Refused)
        report_.Fail(QStringLiteral("refused to delete '%1': %2").arg(path, verdict.refusal));
    // The mount point itself was named when the mounts were looked for.
    if (verdict.outcome == DeletionGuard::Outcome::Hidden && !verdict.refusal.isEmpty())
        report_.Fail(QStringLiteral("left '%1': %2").arg(path, verdict.refusal));
    return verdict.outcome == DeletionGuard::Outcome::Allowed;
}
