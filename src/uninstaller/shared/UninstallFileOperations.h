#pragma once

#include <QString>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "uninstaller/shared/DeletionGuard.h"

class UninstallReport;

// The file and folder deletions of the uninstall steps. Every path passes the deletion
// guard first; a refused path is reported and left alone. Deletions work on the folders
// the guard opened, by name, so a link is removed and never followed. Failures are
// reported and passed over, so one stubborn file never stops the rest of the uninstall.
class UninstallFileOperations
{
public:
    UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report);

    // One of the product's own folders, opened when the guard allows it and no other file
    // system is mounted in its place; not open (and reported) otherwise.
    FolderHandle OpenOwnFolder(const QString& folder);
    // Deletes the files of one of the product's own folders (opened, at folderPath) whose
    // names match a wildcard pattern (matched without regard to case; names beginning with
    // "." and folders are passed over) and that the guard knows the installation wrote
    // (DeletionGuard::MayDeleteFound). Returns how many were deleted.
    int DeleteFilesByPattern(const QString& pattern, const FolderHandle& folder, const QString& folderPath);
    // Every subfolder of one of the product's own folders (names beginning with "."
    // passed over) loses the setting files and images the installation wrote there, and is
    // removed when that deleted
    // something and left it empty. Deeper levels stay; a link standing for a subfolder
    // the installation wrote is removed, never followed.
    void DeleteSettingSubfolders(const FolderHandle& folder, const QString& folderPath);
    // A folder with everything in it (TreeRemoval); ownerName is whose folder it should
    // be. With nameEachFile every file and link deleted is named in the report. The entries
    // named in kept directly in the folder stay, and so does the folder. Answers whether
    // the guard allowed the folder.
    bool DeleteFolderTree(const QString& path, const QString& ownerName, bool nameEachFile,
                          const std::vector<std::string>& kept = {});
    // The entries kept when DeleteFolderTree emptied the folder at path, and then that
    // folder when nothing else is left in it. What else stayed in it was named when the
    // tree was removed: a folder that is not empty is no second failure.
    void DeleteKeptEntries(const QString& path, const QString& ownerName, const std::vector<std::string>& kept);
    // What became of a folder DeleteEmptyFolder was to remove.
    enum class FolderLeft
    {
        Gone,  // removed now, or not there
        InUse, // something is in it: no failure, what is in it keeps it
        Named  // it stays for another reason, which the report names
    };
    // A folder at a fixed place below a trusted folder, only when it is empty. One that stays
    // because something is in it is no failure; one that stays for any other reason (refused,
    // with another file system mounted on it or on the way to it, or the system would not
    // remove it) is named with the reason: whatever lies below a mount stays unseen.
    FolderLeft DeleteEmptyFolder(const QString& folder, const QString& relativePath);
    // One file the installation wrote.
    void DeleteFile(const QString& path);
    // One shortcut: the link goes, never what it leads to.
    void DeleteShortcut(const QString& path);
    // A file at a fixed place below a folder of the user's own; links on the way there
    // are not followed.
    void DeleteFileBelow(const QString& folder, const QString& relativePath);

private:
    // Whether a mount stands on the folder the verdict found; one that does is reported as left.
    bool MountNamed(const DeletionGuard::Verdict& verdict, const QString& path);
    // Whether found is the expected file system; a place on another is reported as left.
    bool OnFileSystem(const FolderHandle::FileSystem& found, const FolderHandle::FileSystem& expected,
                      const QString& path);
    // Removes a file or link found in one of the product's own folders (its status as
    // found) when the guard knows the installation wrote it, while it is still that entry;
    // answers whether it went. A listed entry left unread (another user's, a pipe) is named.
    bool RemoveFound(const FolderHandle& folder, const std::string& name, const QString& path,
                     const struct stat& status);
    // Removes the entry the guard allowed, while it is still what the guard judged, and
    // names it in the report.
    void RemoveEntry(const DeletionGuard::Verdict& verdict, const QString& path);
    // Whether a removal that returned error left the entry gone (already gone counts); a
    // failure is reported.
    bool Gone(int error, const QString& path);
    void ReportFailure(const QString& path, int error);
    // Reports an entry left because of whose it is or who may change it (TrustedWay's fault).
    void ReportLeft(const QString& path, const QString& fault);
    // Whether the guard allows the path; a refusal is reported.
    bool Approved(const DeletionGuard::Verdict& verdict, const QString& path);

    const DeletionGuard& guard_;
    UninstallReport& report_;
};
