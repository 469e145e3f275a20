#include <QDir>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/shared/InstallationRecord.h"

namespace {

// Two installations of the real build: one in the sandbox's prefix, the other where a
// build installs by default, /usr/local (staged in the sandbox and mounted there).
// Whatever the first one's uninstaller finds beside itself, it never removes the other.
TEST(MovedInstallation, AnUninstallerWithoutItsOwnRecordRemovesNothing)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    struct Case
    {
        const char* name;
        void (*change)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"its program folder moved away and linked back",
         [](const UninstallSandbox& s) {
             s.MakeFolder("moved");
             ASSERT_TRUE(QDir().rename(s.Path("prefix/lib/Caskel/Ombrel"), s.Path("moved/Ombrel")));
             s.MakeLink("prefix/lib/Caskel/Ombrel", s.Path("moved/Ombrel"));
         }},
        {"its record naming the other prefix",
         [](const UninstallSandbox& s) {
             SettingsRegistry registry(QString(), s.Path("prefix/etc/xdg"));
             ASSERT_TRUE(registry.WriteRegistryText(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                    "Prefix", "/usr/local"));
         }},
        {"its record gone",
         [](const UninstallSandbox& s) { ASSERT_TRUE(QFile::remove(s.Path("prefix/etc/xdg/Caskel/Ombrel.conf"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        ASSERT_EQ(InstallBuild(sandbox, "/usr/local", "stage").exitCode, 0);
        c.change(sandbox);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                                  {{"stage/usr/local", "/usr/local"}});

        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Ombrel is not installed here: ")) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

} // namespace
