#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class UninstallSandbox;

// Ombrel installed into a sandbox with everything the uninstall steps look at: a shared
// data folder with a site's own files at several depths, the program folder, the second
// shared component used by Ombrel alone, an external-editor preset, shared-component files
// of which one is also listed by another product ("Vellum") and one comes from the older layout,
// shortcuts (links into the program folder) and a plug-in folder, with the installation
// record: its prefix, program folder, shortcuts, plug-in host and the list of every file
// the install wrote.
void InstallOmbrel(const UninstallSandbox& sandbox);

// Only the installation record: the sandbox's prefix, the program folder below it and,
// as the install's manifest, these files (relative to the sandbox).
void RecordOmbrel(const UninstallSandbox& sandbox, const QStringList& files);

// Where each installed place should end up after Ombrel is uninstalled.
struct PlaceAfterUninstall
{
    const char* path; // relative to the sandbox
    bool stays;
};
const std::vector<PlaceAfterUninstall>& PlacesAfterUninstall();

// Other programs and the user's own files around the installation: a second program
// beside it in the prefix (with its command, a command link, a launcher and a font),
// another product of the publisher, a library tree, a game's documentation, the user's
// photos and keys, and a folder outside everything. None of it may change when Ombrel
// is uninstalled.
void InstallNeighbours(const UninstallSandbox& sandbox);
// The snapshot lines (UninstallSandbox::Snapshot) of everything InstallNeighbours made.
QStringList NeighboursIn(const QStringList& snapshot);

// Every file and link below a folder, relative to it and sorted; folders are left out.
QStringList FilesBelow(const QString& folder);
// Every folder below a folder, relative to it and sorted.
QStringList FoldersBelow(const QString& folder);
