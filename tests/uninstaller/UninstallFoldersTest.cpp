#include <gtest/gtest.h>

#include "uninstaller/record/UninstallFolders.h"

namespace {

// The uninstaller knows its installation by where it lies, not by the session's
// variables: installed, its prefix is above its program folder; anywhere else it has none.
TEST(UninstallFolders, ThePrefixIsWhereTheUninstallerIsInstalled)
{
    struct Case
    {
        const char* programFolder;
        const char* prefix;
    };
    const Case cases[] = {
        {"/usr/local/lib/Caskel/Ombrel", "/usr/local"},
        {"/usr/lib/Caskel/Ombrel/", "/usr"},
        {"/home/ann/opt/lib/Caskel/Ombrel", "/home/ann/opt"},
        {"/work/build/src/uninstaller", ""},
        {"/opt/lib/Caskel/Vellum", ""},
        {"/opt/xlib/Caskel/Ombrel", ""},
        {"/lib/Caskel/Ombrel", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UninstallFolders::PrefixOf(c.programFolder), c.prefix) << c.programFolder;
}

// Where the install of a prefix wrote its record, as the install decides it.
TEST(UninstallFolders, TheSystemStoreIsWhereTheInstallWroteIt)
{
    struct Case
    {
        const char* prefix;
        const char* sysconfdir;
        const char* store;
    };
    const Case cases[] = {
        {"/usr", "etc", "/etc/xdg"},
        {"/usr/local", "etc", "/usr/local/etc/xdg"},
        {"/opt/ombrel", "etc", "/opt/ombrel/etc/xdg"},
        {"/opt/ombrel", "/etc", "/etc/xdg"},
        {"/usr/local", "config", "/usr/local/config/xdg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UninstallFolders::SystemSettingsOf(c.prefix, c.sysconfdir), c.store)
            << c.prefix << " " << c.sysconfdir;
}

} // namespace
