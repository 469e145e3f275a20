#include <QFile>
#include <gtest/gtest.h>

#include "FuseMount.h"
#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

// A home on a file server or a FUSE file system knows no rename flags (it refuses them with
// EINVAL): the install and its uninstaller work there as on a local disk.

namespace {

// How the uninstaller is started: as it is, or where the system starts no program from a
// file in memory, so that each of its parts runs from its file in the program folder.
struct UninstallerStart
{
    const char* name;
    bool programsFromMemory;
};
const UninstallerStart UninstallerStarts[] = {
    {"as it is", true},
    {"with no program started from memory", false},
};

FinishedProcess RunUninstaller(const QString& prefix, const UninstallerStart& start)
{
    const QStringList command = {prefix + "/bin/brevane-uninstall", "Ombrel"};
    const QStringList started = start.programsFromMemory ? command : WithNoProgramFromMemory(command);
    return RunProcess(started.first(), started.mid(1), UnattendedEnvironment());
}

// Either way of installing writes the whole install and its record into a prefix on a FUSE
// file system, and its uninstaller removes all of it, as on a local disk. Such a file system
// (and NFS) keeps a removed file that a process still runs under a name of its own in the
// folder it lay in, until the process ends: the uninstaller's parts run from copies in memory,
// and where the system refuses that, the uninstall says what stays for it and fails.
TEST(FuseFileSystem, AnInstallThereIsWholeAndItsUninstallerRemovesIt)
{
    for (const UninstallerStart& start : UninstallerStarts) {
        if (!start.programsFromMemory && !QFile::exists("/proc/sys/vm/memfd_noexec"))
            GTEST_SKIP() << NoProgramFromMemoryNeeds;
        for (const InstallWay& way : InstallWays) {
            SCOPED_TRACE(std::string(way.name) + ", uninstaller started " + start.name);
            UninstallSandbox sandbox;
            const FuseMount mount(sandbox, "server", "mounted");
            if (!mount.Made())
                GTEST_SKIP() << mount.Why().toStdString();
            const QString prefix = sandbox.Path("mounted/.local");

            const FinishedProcess install = way.install(sandbox, prefix);

            ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
            EXPECT_TRUE(sandbox.Exists("mounted/.local/etc/xdg/Caskel/Ombrel.conf"));
            EXPECT_TRUE(sandbox.Exists("mounted/.local/bin/brevane-uninstall"));

            const FinishedProcess uninstall = RunUninstaller(prefix, start);

            EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            // Only what the install wrote went: what lies behind the mount is the same.
            EXPECT_EQ(FilesBelow(sandbox.Path("server/.local")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            ExpectEndOfUninstallThere(uninstall, prefix, start.programsFromMemory);
        }
    }
}

} // namespace
