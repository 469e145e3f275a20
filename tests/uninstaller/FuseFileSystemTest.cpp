#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

// A home on a file server or a FUSE file system knows no rename flags (it refuses them with
// EINVAL): the install and its uninstaller work there as on a local disk.

namespace {

// A folder of the sandbox mounted through bindfs, a FUSE file system, onto another of it, for
// as long as it lives; unmounted at the end.
class FuseMount
{
public:
    FuseMount(const UninstallSandbox& sandbox, const QString& backing, const QString& mounted)
        : mounted_(sandbox.MakeFolder(mounted))
    {
        const QString bindfs = QStandardPaths::findExecutable("bindfs");
        if (::geteuid() != 0) {
            why_ = "needs root, to mount a FUSE file system";
        } else if (bindfs.isEmpty()) {
            why_ = "needs bindfs (scripts/install-deps.sh --tests installs it), to mount a FUSE file system";
        } else if (!QFile::exists("/dev/fuse")) {
            why_ = "needs /dev/fuse, which this machine (or container) lacks";
        } else {
            const FinishedProcess mount =
                RunProcess(bindfs, {sandbox.MakeFolder(backing), mounted_}, QProcessEnvironment::systemEnvironment());
            made_ = mount.exitCode == 0;
            if (!made_)
                why_ = "bindfs could not mount a FUSE file system here: " + mount.output.trimmed();
        }
    }
    ~FuseMount()
    {
        if (made_)
            RunProcess("umount", {mounted_}, QProcessEnvironment::systemEnvironment());
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Made() const { return made_; }
    // Why it could not be mounted.
    const QString& Why() const { return why_; }

private:
    QString mounted_;
    QString why_;
    bool made_ = false;
};

// Either way of installing writes the whole install and its record into a prefix on a FUSE
// file system, and its uninstaller removes all of it, as on a local disk.
TEST(FuseFileSystem, AnInstallThereIsWholeAndItsUninstallerRemovesIt)
{
    for (const InstallWay& way : InstallWays) {
        SCOPED_TRACE(way.name);
        UninstallSandbox sandbox;
        const FuseMount mount(sandbox, "server", "mounted");
        if (!mount.Made())
            GTEST_SKIP() << mount.Why().toStdString();
        const QString prefix = sandbox.Path("mounted/.local");

        const FinishedProcess install = way.install(sandbox, prefix);

        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        EXPECT_TRUE(sandbox.Exists("mounted/.local/etc/xdg/Caskel/Ombrel.conf"));
        EXPECT_TRUE(sandbox.Exists("mounted/.local/bin/brevane-uninstall"));

        const FinishedProcess uninstall =
            RunProcess(prefix + "/bin/brevane-uninstall", {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_TRUE(uninstall.output.contains("Uninstall Complete")) << uninstall.output.toStdString();
        EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
        // Only what the install wrote went: what lies behind the mount is the same.
        EXPECT_EQ(FilesBelow(sandbox.Path("server/.local")).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
    }
}

} // namespace
