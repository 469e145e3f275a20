#pragma once

#include <QString>
#include <string>
#include <sys/types.h>
#include <vector>

#include "uninstaller/files/FolderHandle.h"

// What root is to install, as it lies in a folder only root may enter (root's staged install
// unpacks there what the checkout's owner staged): every folder, file and link below it, each
// folder before what it holds. It is read through descriptors, never through a link, and what
// it lists is what the install then judges and copies: no name passes through a list of
// another language on the way, which could split or join names.
class StagedTree
{
public:
    enum class Kind
    {
        Folder,
        File,
        Link
    };
    struct Entry
    {
        std::string path; // below the staged folder, "/" between its names
        Kind kind = Kind::File;
        mode_t mode = 0;
        std::string linkText; // a link's
    };

    // Reads the folder source, leaving out the entry leftOut (a path below it, or empty); false
    // with why saying why when it cannot be read whole, holds anything but folders, files and
    // links, or lies where another user could change it (StagingPrivacy).
    bool Read(const std::string& source, const std::string& leftOut, QString& why);

    const std::vector<Entry>& Entries() const { return entries_; }

    // The folder below the open folder top at the relative path, opened name by name without
    // following a link; not open where one of them is no folder.
    static FolderHandle FolderBelow(const FolderHandle& top, const std::string& path);
    // The folder a relative path lies in ("" for one directly in the top), its last name, and
    // each of its names in turn.
    static std::string FolderOf(const std::string& path);
    static std::string NameOf(const std::string& path);
    static std::vector<std::string> NamesOf(const std::string& path);
    // A path as a line shows it.
    static QString Shown(const std::string& path);

private:
    bool ReadFolder(const FolderHandle& folder, const std::string& path, const std::string& leftOut, QString& why);

    std::vector<Entry> entries_;
};
