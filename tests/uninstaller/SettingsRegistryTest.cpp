/*
 * Tests SettingsRegistry as a store of keys and named values kept in .conf files, with one folder
 * for the current user's root and one for the machine's. Each test puts both folders inside a
 * fresh TempFolder, so tests share nothing but the constant Key. Some start from a file written by
 * hand, others write through the registry, and several also check which files exist afterwards.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "uninstaller/record/SettingsRegistry.h"

namespace {

// Brevane becomes a folder, Shared Components the .conf file in it and Quindle 3 a group of that
// file, where its space is written as %20.
const QString Key = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");

TEST(SettingsRegistry, ValuesReadAsText)
{
    struct Case
    {
        const char* line;
        QString text;
    };
    // A comma inside quotes belongs to the text, while a bare one separates list items, which come
    // back joined by a zero character. A byte array reads as empty, just like a value that is
    // missing.
    const Case cases[] = {
        {"Path=/opt/Caskel/Ombrel", "/opt/Caskel/Ombrel"},
        {"Path=\"/opt/a, b\"", "/opt/a, b"},
        {"Path=first, second", QStringLiteral("first") + QChar(0) + QStringLiteral("second")},
        {"Path=@ByteArray(raw)", ""},
        {"Other=/opt", ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.writeFile("user/Brevane/Shared Components.conf", QByteArray("[Quindle%203]\n") + c.line + "\n");
        SettingsRegistry registry(folder.filePath("user"), folder.filePath("system"));
        EXPECT_EQ(registry.ReadRegistryText(RegistryRoot::CurrentUser, Key, "Path"), c.text) << c.line;
    }
}

TEST(SettingsRegistry, WrittenTextReadsBackInItsOwnRootOnly)
{
    TempFolder folder;
    SettingsRegistry registry(folder.filePath("user"), folder.filePath("system"));
    // The comma, the accented letters and the backslash are characters that an INI file has to
    // quote or escape, so an error in either direction shows.
    const QString text = QStringLiteral("/opt/Caskel/Ombrel, \u00e9t\u00e9 \\ 2");

    ASSERT_TRUE(registry.WriteRegistryText(RegistryRoot::CurrentUser, Key + "/Ombrel", "File 1", text));

    EXPECT_EQ(registry.ReadRegistryText(RegistryRoot::CurrentUser, Key + "/Ombrel", "File 1"), text);
    EXPECT_EQ(registry.ListSubkeyNames(RegistryRoot::CurrentUser, Key), QStringList({"Ombrel"}));
    EXPECT_TRUE(registry.ListSubkeyNames(RegistryRoot::LocalMachine, Key).isEmpty());
    // The listing just above asked the machine's root, so this also shows that a mere look creates
    // no file.
    EXPECT_FALSE(QFile::exists(folder.filePath("system/Brevane/Shared Components.conf")));
}

TEST(SettingsRegistry, DeletingATreeKeepsItsNeighbours)
{
    TempFolder folder;
    SettingsRegistry registry(folder.filePath("user"), folder.filePath("system"));
    const RegistryRoot user = RegistryRoot::CurrentUser;
    registry.WriteRegistryText(user, Key, "Legacy", "/a");
    // A value beside the subkey, of the same name: not part of the subkey's tree.
    registry.WriteRegistryText(user, Key, "Ombrel", "/f");
    registry.WriteRegistryText(user, Key + "/Ombrel", "1", "/b");
    // Lies two levels below Key; if the deletion left it behind, Ombrel would still be listed as a
    // subkey.
    registry.WriteRegistryText(user, Key + "/Ombrel/Deeper", "1", "/c");
    registry.WriteRegistryText(user, Key + "/Vellum", "1", "/d");
    // Shares the .conf file with Key but lies in another group, so a deletion that emptied the
    // whole file would be caught at the end.
    registry.WriteRegistryText(user, "Software/Brevane/Shared Components/Other", "1", "/e");

    EXPECT_TRUE(registry.DeleteRegistryTree(user, Key, "Ombrel"));
    EXPECT_EQ(registry.ListSubkeyNames(user, Key), QStringList({"Vellum"}));
    EXPECT_EQ(registry.ListValueNames(user, Key), QStringList({"Legacy", "Ombrel"}));

    // An empty subkey name means Key itself: its remaining values and the subkey Vellum go
    // together.
    EXPECT_TRUE(registry.DeleteRegistryTree(user, Key, QString()));
    EXPECT_TRUE(registry.ListValueNames(user, Key).isEmpty());
    EXPECT_TRUE(registry.ListSubkeyNames(user, Key).isEmpty());
    EXPECT_EQ(registry.ReadRegistryText(user, "Software/Brevane/Shared Components/Other", "1"), "/e");
}

// Deletion counts as done when there was nothing to delete, so a caller need not look first. The
// folder must still be empty afterwards, without even a Brevane folder.
TEST(SettingsRegistry, DeletingWhatIsNotThereSucceedsAndCreatesNoFile)
{
    TempFolder folder;
    SettingsRegistry registry(folder.filePath("user"), folder.filePath("system"));

    EXPECT_TRUE(registry.DeleteRegistryTree(RegistryRoot::LocalMachine, Key, "Ombrel"));
    EXPECT_TRUE(registry.DeleteRegistryValue(RegistryRoot::LocalMachine, Key, "Ombrel"));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The first key lacks the leading Software, and the second names a folder but no file within it.
// Writing fails for both.
TEST(SettingsRegistry, KeysOutsideTheSoftwareTreeNameNoFile)
{
    TempFolder folder;
    SettingsRegistry registry(folder.filePath("user"), folder.filePath("system"));

    EXPECT_FALSE(registry.WriteRegistryText(RegistryRoot::CurrentUser, "Caskel/Ombrel", "Path", "/x"));
    EXPECT_FALSE(registry.WriteRegistryText(RegistryRoot::CurrentUser, "Software/Caskel", "Path", "/x"));
    // An empty path is the answer for a key that maps to no file.
    EXPECT_TRUE(registry.SettingsFile(RegistryRoot::CurrentUser, "Software/Caskel").isEmpty());
}

} // namespace
