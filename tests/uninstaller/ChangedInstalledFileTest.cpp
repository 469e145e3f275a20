#include <QFile>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// An administrator replaced an installed command link with a wrapper script of their
// own, and the user's store lists that path among Ombrel's shared-component files. With
// a record that says what the install wrote there, the script stays and the refusal is
// named; with an older record, which cannot tell, the file goes but is named.
TEST(ChangedInstalledFile, OnlyWhatTheInstallWroteGoesAndEveryFileOutsideIsNamed)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    struct Case
    {
        const char* name;
        bool olderRecord;
    };
    const Case cases[] = {{"a record with identities", false}, {"an older record", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        if (c.olderRecord) {
            SettingsRegistry system(QString(), sandbox.Path("prefix/etc/xdg"));
            ASSERT_TRUE(system.DeleteRegistryTree(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                  "identities"));
            ASSERT_TRUE(system.DeleteRegistryValue(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                   "Format"));
        }
        const QString wrapper = sandbox.Path("prefix/bin/ombrel");
        ASSERT_TRUE(QFile::remove(wrapper));
        sandbox.MakeFile("prefix/bin/ombrel");
        sandbox.Registry().WriteRegistryText(RegistryRoot::CurrentUser,
                                             "Software/Brevane/Shared Components/Quindle 3/Ombrel", "1", wrapper);

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        const QString output = run.output;
        EXPECT_EQ(sandbox.Exists("prefix/bin/ombrel"), !c.olderRecord) << output.toStdString();
        EXPECT_EQ(output.contains(QStringLiteral("Shared component files: refused to delete '%1': it is no longer what "
                                                 "the installation wrote")
                                      .arg(wrapper)),
                  !c.olderRecord)
            << output.toStdString();
        const QString removed = output.section("Deleted outside the program folder:\n", 1);
        EXPECT_EQ(removed.contains("  " + wrapper + "\n"), c.olderRecord) << output.toStdString();
        EXPECT_TRUE(removed.contains("  " + sandbox.Path("prefix/bin/brevane-uninstall")))
            << output.toStdString();
    }
}

} // namespace
