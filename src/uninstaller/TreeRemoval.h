#pragma once

#include <QString>
#include <string>
#include <vector>

#include "uninstaller/FolderHandle.h"

class UninstallReport;

// Removes a folder with everything in it, as deep as it goes, holding two folders open at
// a time and, per level, only the names of the subfolders still to enter: a tree of any
// depth costs a bounded number of descriptors and memory in proportion to its depth.
//
// Each folder is left for the one above it through "..", and only while that is still the
// folder it was entered from: a user who moves a subtree elsewhere meanwhile stops the
// removal instead of leading it out of the tree. What is mounted inside the tree (a
// user's photos bound into it, a disk) is someone else's and stays whole, mount point
// included, and so does the tree itself when a mount stands in its place.
//
// What cannot be removed is reported in one short line per tree: the first place that
// stayed, and how many more did.
class TreeRemoval
{
public:
    // With nameEachFile, every file and link removed is named in the report.
    TreeRemoval(UninstallReport& report, bool nameEachFile);

    // Removes the entry name of parent (shown as path in the report) and, when it is a
    // folder, everything in it, but for an entry named kept directly in it (and so the
    // folder itself). Answers whether all of that went.
    bool Remove(const FolderHandle& parent, const std::string& name, const QString& path,
                const std::string& kept = std::string());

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
    };

    // Removes what is not a folder and notes the subfolders to enter.
    void Empty(const FolderHandle& folder, Level& level, const std::string& kept);
    // Opens a subfolder to enter it; false (reported) when it stays.
    bool Enter(FolderHandle& current, std::vector<Level>& levels);
    // Goes back to the folder above; false when it is not the one entered from.
    bool Leave(FolderHandle& current, std::vector<Level>& levels);
    // Whether found is the tree's file system; a place on another is reported as left.
    bool OnTreesFileSystem(const FolderHandle::FileSystem& found, const std::string& name);
    // Notes that the entry name of the current folder ("" for the folder itself) stayed,
    // why holding %1 for its place and, with an error, %2 for that error's text.
    void Stayed(const char* why, const std::string& name, int error = 0);
    bool Finish(bool removed);
    // The place of an entry below the tree's top, shortened in its middle when long.
    // Built only for what is reported: each costs the length of the path.
    QString Shown(const std::string& name = std::string());

    UninstallReport& report_;
    bool nameEachFile_;
    QString top_;
    // The place of the current folder below the top ("" or "/a/b").
    std::string below_;
    FolderHandle::FileSystem fileSystem_;
    QString firstStayed_;
    int stayed_ = 0;
    int placesShown_ = 0;
};
