#pragma once

#include <QString>
#include <string>

#include "uninstaller/install/StagedTree.h"

// Puts what another user staged (StagedTree, in root's own folder) into the prefix, whole or
// not at all: every file is first written whole into the program folder's private folder
// (PrivateFolder), which lies on the prefix's file system and only root may enter, made
// root's with its mode and kept on the disk, and every link made there too; only then is each
// moved into its place by a rename, which replaces what stood there (an earlier install's file
// or link) in one step, the program's uninstaller last, and the folders the staging holds made
// rwxr-xr-x where they are missing. A full disk or a stop before the moves leaves the prefix as
// it was, the private folder removed; a stop during them leaves each place either as it was
// or the install's whole: never a file cut short, never an empty file where a link goes. The
// record, written before, names all of it, and so the program folder, which holds the private
// folder.
class StagedPlacement
{
public:
    struct Places
    {
        std::string source;        // root's folder holding what is to lie below the prefix
        std::string target;        // the prefix as written, a staging folder (DESTDIR) included
        std::string programFolder; // below the prefix
        std::string movedLast;     // below the prefix: the uninstaller's part that starts the other
    };
    enum class Outcome
    {
        Installed,
        NothingMoved, // failed or stopped before anything was moved into its place
        PartlyMoved   // failed or stopped while things were moved into their places
    };

    explicit StagedPlacement(Places places) : places_(std::move(places)) {}

    // Installs the staging; why says what failed (a sentence) where it did not install. A stop
    // (StopSignal) ends it too.
    Outcome Install(const StagedTree& tree, QString& why);
    // The private folder, as written.
    std::string PrivatePlace() const;

private:
    bool WriteAll(const StagedTree& tree, const FolderHandle& own, QString& why);
    bool MoveAll(const StagedTree& tree, const FolderHandle& target, const FolderHandle& own, QString& why);
    bool Copy(const StagedTree::Entry& entry, const FolderHandle& own, const std::string& name, QString& why);
    bool Move(const FolderHandle& own, const std::string& name, const FolderHandle& target, const std::string& path,
              QString& why);

    Places places_;
};
