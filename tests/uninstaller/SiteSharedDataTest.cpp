#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// The shared data location holds a real folder with a site's own looks, photos and
// manual instead of the install's link. With the install's manifest nothing of it is
// the install's, so it all stays; an older record cannot tell, so it all stays too, and
// the uninstall says that it left the folder.
TEST(SiteSharedData, NothingTheInstallDidNotWriteGoes)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const char* const siteFiles[] = {"prefix/share/Caskel/Ombrel/Site Guide.pdf",
                                     "prefix/share/Caskel/Ombrel/Looks/Warm.f1s",
                                     "prefix/share/Caskel/Ombrel/Photos/beach.jpg"};
    for (const bool olderRecord : {false, true}) {
        SCOPED_TRACE(olderRecord ? "an older record" : "a record with a manifest");
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        if (olderRecord) {
            SettingsRegistry system(QString(), sandbox.Path("prefix/etc/xdg"));
            for (const char* subkey : {"files", "identities"})
                system.DeleteRegistryTree(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation", subkey);
            system.DeleteRegistryValue(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation", "Format");
        }
        // The site makes the folder: the install puts nothing there.
        ASSERT_FALSE(QFileInfo(sandbox.Path("prefix/share/Caskel/Ombrel")).isSymLink());
        for (const char* file : siteFiles)
            sandbox.MakeFile(file);

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        for (const char* file : siteFiles)
            EXPECT_TRUE(sandbox.Exists(file)) << file << "\n" << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("  " + sandbox.Path("prefix/share/Caskel/Ombrel/")))
            << run.output.toStdString();
        EXPECT_EQ(run.output.contains(QStringLiteral("left '%1' as it is")
                                          .arg(sandbox.Path("prefix/share/Caskel/Ombrel"))),
                  olderRecord)
            << run.output.toStdString();
    }
}

} // namespace
