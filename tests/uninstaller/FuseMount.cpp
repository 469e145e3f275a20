#include "FuseMount.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

FuseMount::FuseMount(const UninstallSandbox& sandbox, const QString& backing, const QString& mounted)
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

FuseMount::~FuseMount()
{
    if (made_)
        RunProcess("umount", {mounted_}, QProcessEnvironment::systemEnvironment());
}

void ExpectEndOfUninstallThere(const FinishedProcess& uninstall, const QString& prefix, bool programsFromMemory)
{
    const std::string output = uninstall.output.toStdString();
    if (programsFromMemory) {
        EXPECT_EQ(uninstall.exitCode, 0) << output;
        EXPECT_TRUE(uninstall.output.contains("Uninstall Complete")) << output;
        EXPECT_EQ(FoldersBelow(prefix).join(' ').toStdString(), "etc etc/xdg etc/xdg/Caskel");
        return;
    }
    EXPECT_EQ(uninstall.exitCode, 4) << output;
    EXPECT_FALSE(uninstall.output.contains("Uninstall Complete")) << output;
    const QString program = prefix + "/lib/Caskel/Ombrel";
    for (const QString& said : {QStringLiteral("the uninstaller's own program '%1/brevane-uninstall'").arg(program),
                                QStringLiteral("the uninstaller's own program '%1/brevane-uninstall-user'").arg(program),
                                QStringLiteral("left '%1': '%1/.fuse_hidden").arg(program),
                                QStringLiteral("left '%1/lib/Caskel': '%2' stays in it").arg(prefix, program),
                                QStringLiteral("left '%1/lib': '%1/lib/Caskel' stays in it").arg(prefix)})
        EXPECT_TRUE(uninstall.output.contains(said)) << said.toStdString() << "\n" << output;
    // Once the uninstaller has ended, the file system removed what it kept.
    EXPECT_EQ(FoldersBelow(prefix).join(' ').toStdString(), "etc etc/xdg etc/xdg/Caskel lib lib/Caskel lib/Caskel/Ombrel");
}
