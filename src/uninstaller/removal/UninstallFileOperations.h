#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "uninstaller/removal/DeletionGuard.h"

class UninstallReport;

// The file and folder deletions of the uninstall steps. Every path passes the deletion
// guard first; a refused path is reported and left alone. Deletions work on the folders
// the guard opened, by name, so a link is removed and never followed. Failures are
// reported and passed over, so one stubborn file never stops the rest of the uninstall.
class UninstallFileOperations
{
public:
    UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report);

    // What became of a folder tree DeleteFolderTree was to remove.
    enum class TreeLeft
    {
        Missing,             // nothing there
        NotTheInstallations, // refused: no folder the installation made (named)
        Removed,             // it went, but for the entries kept
        Stays                // refused, hidden, or places in it stayed: each is named
    };
    // A folder with everything in it (TreeRemoval); ownerName is whose folder it should be.
    // With nameEachFile every file and link deleted is named in the report. The entries
    // named in kept directly in the folder stay, and so does the folder. A mount named when
    // the mounts were looked for is not named again.
    TreeLeft DeleteFolderTree(const QString& path, const QString& ownerName, bool nameEachFile,
                              const std::vector<std::string>& kept = {});
    // The entries kept when DeleteFolderTree emptied the folder at path, and then that
    // folder. Called once nothing else of the installation stays in it: whatever is in it
    // then came since, such as the file a file system on a file server or in user space
    // keeps of an entry removed while a process runs it, under a name of its own until the
    // process ends. Each such entry is named, with the folder; answers whether the folder
    // stays.
    bool DeleteKeptEntries(const QString& path, const QString& ownerName, const std::vector<std::string>& kept);
    // What became of a folder DeleteEmptyFolder was to remove.
    enum class FolderLeft
    {
        Gone,      // removed now, or not there
        InUse,     // something is in it: no failure, what is in it keeps it
        Named,     // it stays for another reason, which the report names
        OutOfReach // behind a link: named, and no run reaches it
    };
    // A folder at a fixed place below a trusted folder, only when it is empty. One that stays
    // because something is in it is no failure; one that stays for any other reason (refused,
    // with another file system mounted on it or on the way to it, or the system would not
    // remove it) is named with the reason: whatever lies below a mount stays unseen.
    FolderLeft DeleteEmptyFolder(const QString& folder, const QString& relativePath);
    // One file the installation wrote. Answers whether something of the installation stays
    // at the place (named): refused for the way there, hidden below a mount, or not removed.
    // A place that holds what is no longer the installation's keeps nothing of it.
    bool DeleteFile(const QString& path);
    // One shortcut: the link goes, never what it leads to. Answers as DeleteFile does.
    bool DeleteShortcut(const QString& path);
    // A file at a fixed place below a folder of the user's own; links on the way there
    // are not followed.
    void DeleteFileBelow(const QString& folder, const QString& relativePath);

private:
    // Names each entry of the folder at path, which should be empty now, and the folder that
    // stays for them; an entry that is one of the removed (the identity each had and its name)
    // is named as the file system's leftover of it.
    void NameWhatCameSince(const FolderHandle& folder, const QString& path,
                           const std::vector<std::pair<FolderHandle::Identity, std::string>>& removed);
    // Whether a mount stands on the folder the verdict found; one that does is reported as left.
    bool MountNamed(const DeletionGuard::Verdict& verdict, const QString& path);
    // Whether found is the expected file system; a place on another is reported as left.
    bool OnFileSystem(const FolderHandle::FileSystem& found, const FolderHandle::FileSystem& expected,
                      const QString& path);
    // Removes the entry the guard allowed, while it is still what the guard judged, and
    // names it in the report; answers whether something of the installation stays there.
    bool RemoveEntry(const DeletionGuard::Verdict& verdict, const QString& path);
    // The entry the guard judged, at path, when allowed; answers whether something of the
    // installation stays there.
    bool RemoveJudged(const DeletionGuard::Verdict& verdict, const QString& path);
    // Whether a removal that returned error left the entry gone (already gone counts); a
    // failure is reported.
    bool Gone(int error, const QString& path);
    void ReportFailure(const QString& path, int error);
    // Whether the guard allows the path; a refusal is reported.
    bool Approved(const DeletionGuard::Verdict& verdict, const QString& path);

    const DeletionGuard& guard_;
    UninstallReport& report_;
};
