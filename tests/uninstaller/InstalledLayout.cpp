/*
 * Builds, below a sandbox folder, the files, links, record and registry values of an installed
 * product, and holds the table of what should remain once it is uninstalled. The same table drives
 * both sides: the install makes its places from it and a test can compare the outcome with it, so
 * a new row is installed as well as expected. Paths stay relative to the sandbox until they are
 * made whole for the record or the registry. Neighbouring programs are laid out separately and
 * picked out of a snapshot by a pattern that has to match their paths. The listing functions at
 * the end share one walk that tells real folders from everything else.
 */
#include "InstalledLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
const QString SecondComponent = QStringLiteral("Software/Brevane/Shared Components/Trundel");
const QString ComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");

struct Shortcut
{
    const char* name;
    // Relative to the sandbox and spelled exactly as in PlacesAfterUninstall, since IsShortcut
    // compares the two as text.
    const char* link;
    const char* target; // relative to the link's folder, as the install writes it
};
// Each target climbs from its link's own folder: from prefix/bin one step up reaches prefix, while
// prefix/share/applications lies one level deeper and needs two.
const Shortcut Shortcuts[] = {
    {"Uninstall", "prefix/bin/brevane-uninstall", "../lib/Caskel/Ombrel/brevane-uninstall"},
    {"Launcher", "prefix/share/applications/ombrel.desktop", "../../lib/Caskel/Ombrel/ombrel.desktop"},
};

// What the install wrote outside its program folder besides the shortcuts.
const char* const OtherInstalledFiles[] = {
    "prefix/lib/Brevane/Trundel/trundel.so",
    "prefix/lib/Brevane/Quindle 3/ombrel-only.so",
    "prefix/lib/Brevane/Quindle 3/shared.so",
    "prefix/lib/Editor/Plug-ins/Ombrel/ombrel-plugin.so",
};

// Fills in only the parts both callers share, with whole paths, and writes nothing; shortcuts and
// folders stay unset for the caller to add before it calls Write.
InstallationRecord OmbrelRecord(const UninstallSandbox& sandbox, const QStringList& files)
{
    InstallationRecord record;
    record.product = QStringLiteral("Ombrel");
    record.prefix = sandbox.Path("prefix");
    record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    for (const QString& file : files)
        record.files.append(sandbox.Path(file));
    return record;
}

bool IsShortcut(const QString& path)
{
    for (const Shortcut& shortcut : Shortcuts) {
        if (path == QLatin1String(shortcut.link))
            return true;
    }
    return false;
}

} // namespace

void InstallOmbrel(const UninstallSandbox& sandbox)
{
    for (const PlaceAfterUninstall& place : PlacesAfterUninstall()) {
        // A trailing slash in the table marks a folder. Shortcuts are passed over here because
        // they have to be links, made below, and not plain files.
        const QString path = QString::fromLatin1(place.path);
        if (path.endsWith(QLatin1Char('/')))
            sandbox.MakeFolder(path);
        else if (!IsShortcut(path))
            sandbox.MakeFile(path);
    }
    // The launcher link points at this file, which has no row in the table, so without this line
    // the link would dangle.
    sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel.desktop");
    for (const Shortcut& shortcut : Shortcuts)
        sandbox.MakeLink(shortcut.link, shortcut.target);

    // The data and .state files of the program folder are left out of the record on purpose of the
    // layout: the table expects them gone too, so removing only the listed files would not be
    // enough.
    QStringList installedFiles = {"prefix/lib/Caskel/Ombrel/brevane-uninstall",
                                  "prefix/lib/Caskel/Ombrel/ombrel.desktop"};
    for (const Shortcut& shortcut : Shortcuts)
        installedFiles.append(shortcut.link);
    for (const char* file : OtherInstalledFiles)
        installedFiles.append(file);
    InstallationRecord record = OmbrelRecord(sandbox, installedFiles);
    for (const Shortcut& shortcut : Shortcuts)
        record.shortcuts.append({shortcut.name, sandbox.Path(shortcut.link)});
    // The maker's folder in lib was not there before this install.
    record.folders = QStringList{sandbox.Path("prefix/lib/Caskel")};
    record.Write(sandbox.Path("etc/xdg"));

    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    const RegistryRoot user = RegistryRoot::CurrentUser;
    registry.WriteRegistryText(system, Installation + "/hosts/Editor", "PluginPath",
                               sandbox.Path("prefix/lib/Editor/Plug-ins/Ombrel"));

    // Ombrel is the only value under this component, which makes it the last user; the table
    // therefore expects the Trundel folder to go.
    registry.WriteRegistryText(system, SecondComponent, "Ombrel", sandbox.Path("prefix/lib/Brevane/Trundel"));

    const QString files = QStringLiteral("prefix/lib/Brevane/Quindle 3/");
    // This value sits on the component's own key, not under a product's, so no product claims
    // legacy.so and the table has it stay.
    registry.WriteRegistryText(user, ComponentFiles, "Legacy", sandbox.Path(files + "legacy.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "1", sandbox.Path(files + "ombrel-only.so"));
    // Both products list shared.so, under different numbers (2 here, 1 for Vellum), so a shared
    // file can be recognised by its path but not by its value name.
    registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "2", sandbox.Path(files + "shared.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "1", sandbox.Path(files + "shared.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "2", sandbox.Path(files + "vellum-only.so"));
}

// Makes none of the listed files, and the record it writes names no shortcuts and no created
// folders.
void RecordOmbrel(const UninstallSandbox& sandbox, const QStringList& files)
{
    OmbrelRecord(sandbox, files).Write(sandbox.Path("etc/xdg"));
}

const std::vector<PlaceAfterUninstall>& PlacesAfterUninstall()
{
    // Built once and kept for the whole run, so the returned reference stays valid. A folder that
    // holds files has a row of its own so that its own fate is stated too; Empty/ exists only
    // through its row.
    static const std::vector<PlaceAfterUninstall> places = {
        // The shared data folder, the user's settings folder for the prefix ~/.local, where a
        // site keeps its own manuals, looks and pictures: nothing in it goes.
        {"prefix/share/Caskel/Ombrel/Product Manual.pdf", true},
        {"prefix/share/Caskel/Ombrel/.hidden.pdf", true},
        {"prefix/share/Caskel/Ombrel/ColorFilm/Warm.f1s", true},
        {"prefix/share/Caskel/Ombrel/ColorFilm/Deeper/Old.f1s", true},
        {"prefix/share/Caskel/Ombrel/Textures/Grain.png", true},
        {"prefix/share/Caskel/Ombrel/Empty/", true},
        {"prefix/share/Caskel/Ombrel/", true},
        // The program folder goes whole, hidden entries included.
        {"prefix/lib/Caskel/Ombrel/brevane-uninstall", false},
        {"prefix/lib/Caskel/Ombrel/data/Textures/Frames/Edge.png", false},
        {"prefix/lib/Caskel/Ombrel/.state/last", false},
        {"prefix/lib/Caskel/Ombrel/", false},
        // The maker's folder, which the install made, goes once it is empty.
        {"prefix/lib/Caskel/", false},
        // The second shared component goes with its last user.
        {"prefix/lib/Brevane/Trundel/trundel.so", false},
        {"prefix/lib/Brevane/Trundel/", false},
        // The preset is Ombrel's alone.
        {"home/.local/share/Adobe/Lightroom/External Editor Presets/Ombrel.lrtemplate", false},
        {"home/.local/share/Adobe/Lightroom/External Editor Presets/Vellum.lrtemplate", true},
        // Shared-component files: only those no other product lists.
        {"prefix/lib/Brevane/Quindle 3/ombrel-only.so", false},
        {"prefix/lib/Brevane/Quindle 3/shared.so", true},
        {"prefix/lib/Brevane/Quindle 3/vellum-only.so", true},
        {"prefix/lib/Brevane/Quindle 3/legacy.so", true},
        // Shortcuts: the link goes, never what it points at (that went with the program folder).
        {"prefix/bin/brevane-uninstall", false},
        {"prefix/share/applications/ombrel.desktop", false},
        {"prefix/share/applications/other.desktop", true},
        // Plug-in folders.
        {"prefix/lib/Editor/Plug-ins/Ombrel/ombrel-plugin.so", false},
        {"prefix/lib/Editor/Plug-ins/Ombrel/", false},
        {"prefix/lib/Editor/Plug-ins/Other/other-plugin.so", true},
        // Nothing of the user's own.
        {"home/.local/share/Caskel/Ombrel/My Look.f1s", true},
        {"outside/keep.txt", true},
    };
    return places;
}

// Vellum's file under prefix/lib/Caskel keeps that folder from becoming empty, so beside these
// neighbours the table's row for prefix/lib/Caskel/ does not apply.
void InstallNeighbours(const UninstallSandbox& sandbox)
{
    for (const char* file :
         {"prefix/lib/OtherApp/run", "prefix/lib/OtherApp/data/a.txt", "prefix/lib/python3.11/os.py",
          "prefix/lib/python3.11/json/decoder.py", "prefix/lib/Caskel/Vellum/vellum",
          "prefix/share/Caskel/Vellum/Look.f1s", "prefix/share/Caskel/Vellum/Looks/Warm.f1s", "prefix/bin/other-tool",
          "prefix/share/applications/other.desktop", "prefix/share/fonts/Other.ttf", "prefix/games/doc/readme.txt",
          "prefix/lib/Editor/Plug-ins/Other/other-plugin.so", "home/.local/share/Photos/beach.jpg",
          "home/.local/share/Photos/album.pdf",
          "home/.local/share/Photos/Summer/dune.jpg", "home/.ssh/id_ed25519", "outside/keep.txt",
          "outside/Presets/Ombrel.lrtemplate"})
        sandbox.MakeFile(file);
    sandbox.MakeLink("prefix/bin/other-link", "../lib/OtherApp/run");
}

QStringList NeighboursIn(const QStringList& snapshot)
{
    // Anchored at the start only, so each branch takes in everything below its path:
    // "prefix/bin/other-" covers both other-tool and other-link but not brevane-uninstall. A
    // neighbour added above in a new place needs a branch here, or its loss would go unnoticed.
    static const QRegularExpression neighbours(QStringLiteral(
        "^(prefix/lib/(OtherApp|python3\\.11|Caskel/Vellum|Editor/Plug-ins/Other)|prefix/share/(Caskel/Vellum|fonts)"
        "|prefix/share/applications/other|prefix/bin/other-|prefix/games|home/\\.local/share/Photos|home/\\.ssh"
        "|outside)"));
    return snapshot.filter(neighbours);
}

namespace {

// The entries below a folder, relative to it and sorted: its folders, or everything else.
QStringList EntriesBelow(const QString& folder, bool folders)
{
    QStringList entries;
    // Hidden brings in entries such as .state, and System brings in links whose target is gone.
    // Links to folders are not followed, so nothing outside the folder is listed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // isDir looks through a link, so a link to a folder would count as one; the second test
        // turns it into a non-folder, and it is listed by FilesBelow.
        if ((it.fileInfo().isDir() && !it.fileInfo().isSymLink()) == folders)
            entries.append(QDir(folder).relativeFilePath(it.filePath()));
    }
    // The iterator promises no order, and sorting makes two listings comparable.
    entries.sort();
    return entries;
}

} // namespace

QStringList FilesBelow(const QString& folder)
{
    return EntriesBelow(folder, false);
}

QStringList FoldersBelow(const QString& folder)
{
    return EntriesBelow(folder, true);
}
