#include <QRegularExpression>
#include <gtest/gtest.h>

#include "InstalledLayout.h"
#include "UninstallSandbox.h"
#include "uninstaller/ProductUninstaller.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
const QString SecondComponent = QStringLiteral("Software/Brevane/Shared Components/Trundel");
const QString ComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");

TEST(ProductUninstaller, RemovesWhatTheInstallationPutThereAndNothingElse)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);

    ProductUninstaller uninstaller(sandbox.Folders());
    const UninstallReport report = uninstaller.UninstallProduct("Ombrel");

    EXPECT_FALSE(report.HasFailures()) << report.Lines().join('\n').toStdString();
    for (const PlaceAfterUninstall& place : PlacesAfterUninstall())
        EXPECT_EQ(sandbox.Exists(place.path), place.stays) << place.path;
}

TEST(ProductUninstaller, SettingsKeepTheInstallationKeyAndLoseWhatWasRemoved)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);

    ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    const RegistryRoot user = RegistryRoot::CurrentUser;
    // The installation key and its shortcut values stay; only the hosts go.
    EXPECT_EQ(registry.ReadRegistryText(system, Installation, "StandalonePath32"),
              sandbox.Path("prefix/lib/Caskel/Ombrel"));
    EXPECT_EQ(registry.ListValueNames(system, Installation + "/shortcuts"), QStringList({"Launcher", "Uninstall"}));
    EXPECT_TRUE(registry.ListSubkeyNames(system, Installation + "/hosts").isEmpty());
    // The second component had Ombrel as its only user.
    EXPECT_TRUE(registry.ListValueNames(system, SecondComponent).isEmpty());
    // Older-layout entries moved under their owner; Ombrel's list is gone, Vellum's intact.
    EXPECT_TRUE(registry.ListValueNames(user, ComponentFiles).isEmpty());
    EXPECT_EQ(registry.ListSubkeyNames(user, ComponentFiles), QStringList({"Tessary 3", "Vellum"}));
    EXPECT_EQ(registry.ReadRegistryText(user, ComponentFiles + "/Tessary 3", "Legacy"),
              sandbox.Path("prefix/lib/Brevane/Quindle 3/legacy.so"));
    EXPECT_EQ(registry.ListValueNames(user, ComponentFiles + "/Vellum"), QStringList({"1", "2"}));
}

TEST(ProductUninstaller, SecondComponentStaysWhileAnotherProductUsesIt)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("prefix/lib/Brevane/Trundel/trundel.so");
    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    registry.WriteRegistryText(system, SecondComponent, "Ombrel", sandbox.Path("prefix/lib/Brevane/Trundel"));
    registry.WriteRegistryText(system, SecondComponent, "Vellum", sandbox.Path("prefix/lib/Brevane/Trundel"));
    registry.WriteRegistryText(system, SecondComponent + "/Ombrel", "Version", "3");

    ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

    EXPECT_TRUE(sandbox.Exists("prefix/lib/Brevane/Trundel/trundel.so"));
    EXPECT_EQ(registry.ListValueNames(system, SecondComponent), QStringList({"Ombrel", "Vellum"}));
    EXPECT_TRUE(registry.ListSubkeyNames(system, SecondComponent).isEmpty());
}

// Who else lists a file decides whether it goes; paths compare with case.
TEST(ProductUninstaller, SharedComponentFileGoesOnlyWhenNoOtherProductListsIt)
{
    struct Case
    {
        const char* name;
        const char* otherProductFile; // null: no other product
        bool stays;
    };
    const Case cases[] = {
        {"no other product", nullptr, false},
        {"another product lists another file", "prefix/lib/other.so", false},
        {"another product lists the same file", "prefix/lib/Quindle/shared.so", true},
        {"another product lists it in other case", "prefix/lib/Quindle/SHARED.so", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        sandbox.MakeFile("prefix/lib/Quindle/shared.so");
        SettingsRegistry registry = sandbox.Registry();
        const RegistryRoot user = RegistryRoot::CurrentUser;
        registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "1", sandbox.Path("prefix/lib/Quindle/shared.so"));
        if (c.otherProductFile)
            registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "1", sandbox.Path(c.otherProductFile));

        ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

        EXPECT_EQ(sandbox.Exists("prefix/lib/Quindle/shared.so"), c.stays);
    }
}

TEST(ProductUninstaller, OlderLayoutEntriesMoveEvenWhenAnotherProductIsRemoved)
{
    UninstallSandbox sandbox;
    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot user = RegistryRoot::CurrentUser;
    registry.WriteRegistryText(user, ComponentFiles, "Film", "/opt/film.so");

    ProductUninstaller(sandbox.Folders()).UninstallProduct("Vellum");

    EXPECT_TRUE(registry.ListValueNames(user, ComponentFiles).isEmpty());
    EXPECT_EQ(registry.ReadRegistryText(user, ComponentFiles + "/Tessary 3", "Film"), "/opt/film.so");
}

TEST(ProductUninstaller, NothingInstalledFindsNothingAndWritesNothing)
{
    UninstallSandbox sandbox;
    const QStringList before = sandbox.Snapshot();

    const UninstallReport report = ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

    EXPECT_FALSE(report.HasFailures());
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// Settings name what gets deleted, and anyone who can write them could aim the uninstall
// (running with root's rights) elsewhere. Each bad value is put in every place that names
// something to delete; nothing outside the installation may change, and every refusal is
// reported.
TEST(ProductUninstaller, PathsThatLeaveTheInstallationAreRefusedAndReported)
{
    struct Case
    {
        const char* name;
        QString (*value)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"the home folder", [](const UninstallSandbox& s) { return s.Path("home"); }},
        {"a folder outside", [](const UninstallSandbox& s) { return s.Path("outside"); }},
        {"a link out of the prefix",
         [](const UninstallSandbox& s) {
             s.MakeLink("prefix/lib/Caskel/escape", s.Path("outside"));
             return s.Path("prefix/lib/Caskel/escape");
         }},
        {"a path with ..", [](const UninstallSandbox& s) { return s.Path("prefix/lib/../../outside"); }},
        {"a relative path", [](const UninstallSandbox&) { return QStringLiteral("outside"); }},
        {"the prefix itself", [](const UninstallSandbox& s) { return s.Path("prefix"); }},
        {"the prefix's bin folder", [](const UninstallSandbox& s) { return s.Path("prefix/bin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        sandbox.MakeFile("home/notes.txt");
        sandbox.MakeFile("outside/keep.txt");
        sandbox.MakeFile("prefix/bin/other-program");
        const QString value = c.value(sandbox);
        SettingsRegistry registry = sandbox.Registry();
        const RegistryRoot system = RegistryRoot::LocalMachine;
        registry.WriteRegistryText(system, Installation, "StandalonePath32", value);
        registry.WriteRegistryText(system, Installation + "/hosts/Editor", "PluginPath", value);
        registry.WriteRegistryText(system, SecondComponent, "Ombrel", value);
        const QStringList before = sandbox.Snapshot();

        const UninstallReport report = ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

        // Only the settings changed (the hosts and the component's key went).
        const QRegularExpression files(QStringLiteral("^(home|outside|prefix)"));
        EXPECT_EQ(sandbox.Snapshot().filter(files), before.filter(files));
        const QString refusal = QStringLiteral(": refused to delete '%1'").arg(value);
        for (const char* step : {"Program folder", "Shared component folder", "Plug-in folders"}) {
            EXPECT_EQ(report.Lines().filter(QString::fromLatin1(step) + refusal).size(), 1)
                << step << "\n" << report.Lines().join('\n').toStdString();
        }
    }
}

TEST(ProductUninstaller, ShortcutsAndComponentFilesOutsideAreRefused)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/keep.txt");
    sandbox.MakeFile("home/.bashrc");
    sandbox.MakeLink("prefix/lib/Caskel/escape", sandbox.Path("outside"));
    SettingsRegistry registry = sandbox.Registry();
    registry.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "A",
                               sandbox.Path("outside/keep.txt"));
    registry.WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "B",
                               sandbox.Path("prefix/lib/Caskel/escape/keep.txt"));
    registry.WriteRegistryText(RegistryRoot::CurrentUser, ComponentFiles + "/Ombrel", "1",
                               sandbox.Path("home/.bashrc"));

    const UninstallReport report = ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
    EXPECT_TRUE(sandbox.Exists("home/.bashrc"));
    EXPECT_EQ(report.Lines().filter("Shortcuts: refused").size(), 2);
    EXPECT_EQ(report.Lines().filter("Shared component files: refused").size(), 1);
}

TEST(ProductUninstaller, SharedDataSubfolderLinkedOutsideIsRefused)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/Photos/holiday.jpg");
    sandbox.MakeLink("prefix/share/Caskel/Ombrel/Photos", sandbox.Path("outside/Photos"));

    const UninstallReport report = ProductUninstaller(sandbox.Folders()).UninstallProduct("Ombrel");

    EXPECT_TRUE(sandbox.Exists("outside/Photos/holiday.jpg"));
    EXPECT_EQ(report.Lines().filter("Shared data files: refused").size(), 1);
}

TEST(ProductUninstaller, ProductNamesThatAreNotPlainNames)
{
    struct Case
    {
        QString name;
        bool plain;
    };
    const Case cases[] = {
        {"Ombrel", true},      {"Ombrel 2", true}, {"", false},       {"..", false},
        {"../Ombrel", false},  {"a/b", false},     {"a\\b", false},   {"Om..brel", false},
        {"Om\nbrel", false},   {".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductUninstaller::IsPlainProductName(c.name), c.plain) << c.name.toStdString();
}

} // namespace
