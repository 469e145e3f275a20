#include <QDir>
#include <gtest/gtest.h>
#include <vector>

#include "InProcessUninstall.h"
#include "InstalledLayout.h"
#include "UninstallSandbox.h"
#include "uninstaller/root/ProductUninstaller.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
const QString SecondComponent = QStringLiteral("Software/Brevane/Shared Components/Trundel");
const QString OmbrelComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3/Ombrel");
constexpr RegistryRoot System = RegistryRoot::LocalMachine;

// Each crafting names one place that is not Ombrel's in one of the places the
// uninstaller reads, and returns the path the final report must name as refused (empty
// when there is nothing to refuse because nothing is even looked at).
using Craft = QString (*)(UninstallSandbox&, SettingsRegistry&);

QString AsProgramFolder(const UninstallSandbox&, SettingsRegistry& registry, const QString& path)
{
    registry.WriteRegistryText(System, Installation, "StandalonePath32", path);
    return path;
}

QString AsPluginFolder(const UninstallSandbox&, SettingsRegistry& registry, const QString& path)
{
    registry.WriteRegistryText(System, Installation + "/hosts/Crafted", "PluginPath", path);
    return path;
}

QString AsComponentFolder(const UninstallSandbox&, SettingsRegistry& registry, const QString& path)
{
    registry.WriteRegistryText(System, SecondComponent, "Ombrel", path);
    return path;
}

QString AsShortcut(const UninstallSandbox&, SettingsRegistry& registry, const QString& path)
{
    registry.WriteRegistryText(System, Installation + "/shortcuts", "Crafted", path);
    return path;
}

// The shared-component file list lives in the user's own store, which that user can
// write while the uninstaller may run with root's rights.
QString InUserStore(const UninstallSandbox&, SettingsRegistry& registry, const QString& path)
{
    registry.WriteRegistryText(RegistryRoot::CurrentUser, OmbrelComponentFiles, "9", path);
    return path;
}

// A folder of the installation replaced by a link to another place.
void ReplaceByLink(const UninstallSandbox& sandbox, const QString& folder, const QString& target)
{
    QDir(sandbox.Path(folder)).removeRecursively();
    sandbox.MakeLink(folder, sandbox.Path(target));
}

// The lines of before that after lacks (a deleted or changed neighbour), one per line.
std::string Vanished(const QStringList& before, const QStringList& after)
{
    QStringList vanished;
    for (const QString& line : before) {
        if (!after.contains(line))
            vanished.append(line);
    }
    return vanished.join('\n').toStdString();
}

struct Case
{
    const char* name;
    Craft craft;
    // False where the crafting names another folder as the program folder or replaces it.
    bool programFolderGoes;
    // False where the crafting replaces the shared data folder.
    bool sharedDataIsOmbrels;
    // True where the crafting keeps a file of the installation's that no step removes: then
    // the uninstaller stays, in its program folder, to be run again.
    bool uninstallerStays = false;
};

// Installs Ombrel beside its neighbours, lets each case craft its trap, uninstalls, and
// checks: the neighbours are untouched, the installation is still removed around the
// trap, and every refused path is named in the report.
void ExpectOnlyTheInstallationGoes(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallOmbrel(sandbox);
        InstallNeighbours(sandbox);
        SettingsRegistry registry = sandbox.Registry();
        const QString refused = c.craft(sandbox, registry);
        const QStringList before = sandbox.Snapshot();

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(Vanished(NeighboursIn(before), NeighboursIn(sandbox.Snapshot())), "");
        EXPECT_EQ(sandbox.Exists("prefix/lib/Caskel/Ombrel"), !c.programFolderGoes || c.uninstallerStays);
        // Nothing in the shared data folder ever goes: a site keeps its own manual there.
        if (c.sharedDataIsOmbrels) {
            EXPECT_TRUE(sandbox.Exists("prefix/share/Caskel/Ombrel/Product Manual.pdf"));
        }
        EXPECT_EQ(sandbox.Exists("prefix/bin/brevane-uninstall"), c.uninstallerStays)
            << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/share/applications/ombrel.desktop"));
        if (!refused.isEmpty()) {
            EXPECT_FALSE(report.Lines().filter(QStringLiteral("refused to delete '%1'").arg(refused)).isEmpty())
                << report.Lines().join('\n').toStdString();
        }
    }
}

// The record names another program's folder, or the program folder is replaced.
TEST(UninstallNeighbours, RecordedProgramAndComponentFoldersOfOthersStay)
{
    ExpectOnlyTheInstallationGoes({
        {"the prefix's lib as program folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsProgramFolder(s, r, s.Path("prefix/lib")); },
         false, true},
        {"a library tree as program folder",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return AsProgramFolder(s, r, s.Path("prefix/lib/python3.11"));
         },
         false, true},
        {"the program folder replaced by a link out",
         [](UninstallSandbox& s, SettingsRegistry&) {
             ReplaceByLink(s, "prefix/lib/Caskel/Ombrel", "outside");
             return s.Path("prefix/lib/Caskel/Ombrel");
         },
         false, true},
        // The component's own file, which no step removes then, stays and keeps the uninstaller.
        {"another program's folder as the component's folder",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return AsComponentFolder(s, r, s.Path("prefix/lib/OtherApp"));
         },
         true, true, true},
    });
}

// The record names folders of others, parents and siblings as plug-in folders.
TEST(UninstallNeighbours, RecordedPluginFoldersOfOthersStay)
{
    ExpectOnlyTheInstallationGoes({
        {"another program's folder as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsPluginFolder(s, r, s.Path("prefix/lib/OtherApp")); },
         true, true},
        {"the launchers' folder as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return AsPluginFolder(s, r, s.Path("prefix/share/applications"));
         },
         true, true},
        {"the fonts' folder as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsPluginFolder(s, r, s.Path("prefix/share/fonts")); },
         true, true},
        {"a game's documentation as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsPluginFolder(s, r, s.Path("prefix/games/doc")); },
         true, true},
        {"the user's keys as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsPluginFolder(s, r, s.Path("home/.ssh")); },
         true, true},
        {"a sibling product as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return AsPluginFolder(s, r, s.Path("prefix/lib/Caskel/Vellum"));
         },
         true, true},
        {"the publisher's folder as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsPluginFolder(s, r, s.Path("prefix/lib/Caskel")); },
         true, true},
        {"a path with .. as plug-in folder",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return AsPluginFolder(s, r, s.Path("prefix/lib/Caskel/Ombrel/../../OtherApp"));
         },
         true, true},
    });
}

// The record names others' commands and links as shortcuts.
TEST(UninstallNeighbours, RecordedShortcutsOfOthersStay)
{
    ExpectOnlyTheInstallationGoes({
        {"another program's command as shortcut",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsShortcut(s, r, s.Path("prefix/bin/other-tool")); },
         true, true},
        {"another program's command link as shortcut",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsShortcut(s, r, s.Path("prefix/bin/other-link")); },
         true, true},
        {"a relative shortcut",
         [](UninstallSandbox& s, SettingsRegistry& r) { return AsShortcut(s, r, "bin/other-tool"); }, true, true},
        {"a shortcut reached through a link out",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             s.MakeLink("prefix/lib/Caskel/escape", s.Path("outside"));
             return AsShortcut(s, r, s.Path("prefix/lib/Caskel/escape/keep.txt"));
         },
         true, true},
    });
}

// The user's own store names others' files and a photo.
TEST(UninstallNeighbours, TheUsersStoreNamesNothingThatGoes)
{
    ExpectOnlyTheInstallationGoes({
        {"the user's store names another program's command",
         [](UninstallSandbox& s, SettingsRegistry& r) { return InUserStore(s, r, s.Path("prefix/bin/other-tool")); },
         true, true},
        {"the user's store names another program's file",
         [](UninstallSandbox& s, SettingsRegistry& r) { return InUserStore(s, r, s.Path("prefix/lib/OtherApp/run")); },
         true, true},
        {"the user's store names a file the uninstall keeps in the shared data",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return InUserStore(s, r, s.Path("prefix/share/Caskel/Ombrel/Styles.txt"));
         },
         true, true},
        {"the user's store names a photo",
         [](UninstallSandbox& s, SettingsRegistry& r) {
             return InUserStore(s, r, s.Path("home/.local/share/Photos/beach.jpg"));
         },
         true, true},
    });
}

// Links lead to the user's photos or out, and XDG_DATA_DIRS points elsewhere.
TEST(UninstallNeighbours, LinksAreNotFollowedAndTheEnvironmentIsNotHeeded)
{
    ExpectOnlyTheInstallationGoes({
        {"a link in the shared data folder to the user's photos",
         [](UninstallSandbox& s, SettingsRegistry&) {
             s.MakeLink("prefix/share/Caskel/Ombrel/Photos", s.Path("home/.local/share/Photos"));
             return QString();
         },
         true, true},
        {"the shared data folder replaced by a link to the user's photos",
         [](UninstallSandbox& s, SettingsRegistry&) {
             ReplaceByLink(s, "prefix/share/Caskel/Ombrel", "home/.local/share/Photos");
             return QString();
         },
         true, false},
        {"the editor's presets folder replaced by a link out",
         [](UninstallSandbox& s, SettingsRegistry&) {
             const QString folder = QStringLiteral("home/.local/share/Adobe/Lightroom/External Editor Presets");
             ReplaceByLink(s, folder, "outside/Presets");
             return s.Path(folder + "/Ombrel.lrtemplate");
         },
         true, true},
        {"XDG_DATA_DIRS pointing elsewhere",
         [](UninstallSandbox& s, SettingsRegistry&) {
             s.MakeFile("outside/share/Caskel/Ombrel/Manual.pdf");
             s.MakeFile("outside/share/Caskel/Ombrel/Looks/Warm.f1s");
             s.SetVariable("XDG_DATA_DIRS", s.Path("outside/share"));
             return QString();
         },
         true, true},
    });
}

} // namespace
