#pragma once

#include <QString>
#include <string>
#include <vector>

#include "uninstaller/files/FolderHandle.h"

class UninstallReport;

// Removes a folder with everything in it, as deep as it goes, holding two folders open at
// a time and, per level, only the names of the subfolders still to enter: a tree of any
// depth costs a bounded number of descriptors and memory in proportion to its depth.
//
// The folder removed is the one that was judged: its descriptor is handed in, and each
// folder below is entered through the descriptor it was opened and judged on. A folder
// that someone other than root may change (TrustedWay), a file or link of another user's,
// and what is mounted inside the tree (a user's photos bound into it, a disk) are someone
// else's and stay whole, and so does the tree itself when a mount stands in its place.
// Each folder is left for the one above it through "..", and only while that is still the
// folder it was entered from.
//
// Every place that stays is reported, each in a short line, up to the report's bound; past
// it they are counted. So is every folder that stays for what stays in it, the tree's top
// among them, with the first place in it that stays: nothing that stays goes unnamed. A mount
// named before the walk (namedMounts) stays too, and is not named again.
class TreeRemoval
{
public:
    // With nameEachFile, every file and link removed is named in the report.
    TreeRemoval(UninstallReport& report, bool nameEachFile,
                const std::vector<FolderHandle::FileSystem>& namedMounts = {});

    // Removes the folder top, the entry name of parent (shown as path in the report), with
    // everything in it, but for the entries named in kept directly in it (and so the folder
    // itself). Answers whether all of that went: whether nothing stayed but what was kept.
    bool Remove(const FolderHandle& parent, const std::string& name, const FolderHandle& top, const QString& path,
                const std::vector<std::string>& kept = {});

    // How many places' texts were built: the walk builds one only for a line of the report.
    int PlacesShown() const;

private:
    struct Level
    {
        std::string name;
        FolderHandle::Identity identity;
        // The place's length in below_ while this folder is worked on.
        size_t placeLength = 0;
        std::vector<std::string> subfolders;
        bool emptied = true;
        // The first entry that stays in it, but for those kept on purpose.
        std::string firstStayed;
    };

    // Notes that the entry name stays in the folder of level.
    static void Kept(Level& level, const std::string& name);
    // Reports that the folder name of the current one stays for the entry stayed in it.
    void StayedFor(const std::string& name, const std::string& stayed);

    // Removes what is not a folder and notes the subfolders to enter.
    void Empty(const FolderHandle& folder, Level& level, const std::vector<std::string>& kept);
    // Opens a subfolder to enter it; false (reported) when it stays.
    bool Enter(FolderHandle& current, std::vector<Level>& levels);
    // Goes back to the folder above; false when it is not the one entered from.
    bool Leave(FolderHandle& current, std::vector<Level>& levels);
    // Whether found is the tree's file system; a place on another is reported as left,
    // unless it was named before.
    bool OnTreesFileSystem(const FolderHandle::FileSystem& found, const std::string& name);
    // Reports that the entry name of the current folder ("" for the folder itself) stayed,
    // why holding %1 for its place and, with an error, %2 for that error's text.
    void Stayed(const QString& why, const std::string& name, int error = 0);
    // Whether the tree went whole: removed, and no place stayed.
    bool Finish(bool removed);
    // The place of an entry below the tree's top, shortened in its middle when long.
    // Built only for what is reported: each costs the length of the path.
    QString Shown(const std::string& name = std::string());

    UninstallReport& report_;
    bool nameEachFile_;
    std::vector<FolderHandle::FileSystem> namedMounts_;
    QString top_;
    // The place of the current folder below the top ("" or "/a/b").
    std::string below_;
    FolderHandle::FileSystem fileSystem_;
    int stayed_ = 0;
    int placesShown_ = 0;
};
