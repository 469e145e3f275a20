#pragma once

#include <QString>
#include <set>
#include <string>

#include "uninstaller/install/StagedTree.h"
#include "uninstaller/record/InstallationRecord.h"

// Whether root may install what another user staged (StagedTree) into the written prefix,
// judged before anything is written, on the very names the copy then writes:
//
// - no folder the copy writes into or passes below the prefix is a link or a file (its
//   uninstaller follows no link, and the copy writes through none);
// - run as root, nobody else can change the way to any of those folders (WrittenWay, the
//   uninstaller's rule);
// - outside the program folder, which is the install's alone, only what the earlier install
//   of this prefix made stands where the copy puts a link or a file: a place its record lists,
//   still what it recorded there (its identity, never merely the same text), or a link that
//   leads, as its own text says, into the program folder (as every install of the product made
//   its shortcuts). Anything else is someone's own, an administrator's file or link among
//   them: replaced, it would be lost, and the new record would have the uninstaller remove it;
// - nothing of the staging stands where the copy keeps its private folder, nor a link or a
//   file on the way to the program folder;
// - the staging names no place but those the layout installs (LayoutPlaces, from the install
//   rules): the folders it fills with what they hold, the shortcuts' places, and the folders on
//   the way to them and to the record left out of it. Anything else (a program beside the
//   system's in sbin/, another command in bin/) would stand in the prefix as root's, and the
//   record would have the uninstaller remove it.
class StagedJudgement
{
public:
    struct Places
    {
        QString product;
        std::string target;        // the prefix as written, a staging folder (DESTDIR) included
        std::string programFolder; // below the prefix
        QString recordedPrefix;    // the prefix as the record names it
        QString settingsFolder;    // the system-wide settings store holding the earlier record
        std::string leftOut;       // below the prefix, the record left out of the staging, or empty
    };

    // Reads the earlier install's record.
    explicit StagedJudgement(Places places);

    // Why the staging may not be installed, as a whole sentence; empty when it may.
    QString Refusal(const StagedTree& tree) const;

private:
    QString PlaceRefusal(const FolderHandle& target, const StagedTree::Entry& entry) const;
    bool IsEarlierInstalls(const FolderHandle& folder, const std::string& path) const;
    // Whether the link at path holding text leads into the program folder, read name by name;
    // a name on the way that is one of the staged links (which the system would follow wherever
    // it leads) makes it lead elsewhere.
    bool LeadsIntoProgramFolder(const std::string& path, const std::string& text,
                                const std::set<std::string>& stagedLinks = {}) const;
    bool IsLayoutPlace(const StagedTree::Entry& entry) const;

    Places places_;
    InstallationRecord earlier_;
};
