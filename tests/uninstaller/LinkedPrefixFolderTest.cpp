#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// A prefix whose lib, bin, share or etc (or a folder the install fills in them) is a link to
// another disk: what the install wrote through it would lie where its uninstaller, which
// follows no link and finds its record from where its program lies, never reaches it (the
// program folder behind a linked lib found no record at all). The install refuses such a
// prefix before it writes anything, whether cmake --install runs it or scripts/install.sh as
// the README says, names the link, and leaves the prefix and the disk the link leads to as
// they were.
TEST(LinkedPrefixFolder, AnInstallThroughALinkInThePrefixIsRefusedBeforeItWritesAnything)
{
    for (const char* linked : {"lib", "bin", "share", "etc", "share/icons"}) {
        for (const InstallWay& installer : InstallWays) {
            SCOPED_TRACE(std::string(linked) + " a link, installed with " + installer.name);
            UninstallSandbox sandbox;
            QDir(sandbox.Path("prefix")).rmdir(linked);
            sandbox.MakeFile(QStringLiteral("disk/%1/kept").arg(linked));
            sandbox.MakeLink(QStringLiteral("prefix/%1").arg(linked), sandbox.Path(QStringLiteral("disk/%1").arg(linked)));
            const QStringList before = sandbox.Snapshot();

            const FinishedProcess install = installer.install(sandbox, sandbox.Path("prefix"));

            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            const QString line = install.output.simplified();
            EXPECT_TRUE(line.contains(QStringLiteral("Ombrel was not installed, and nothing was written: '%1' is a link")
                                          .arg(sandbox.Path(QStringLiteral("prefix/%1").arg(linked)))))
                << install.output.toStdString();
            // The script's own checkout (checkout/) is no part of the prefix.
            EXPECT_EQ(sandbox.Snapshot().filter(QRegularExpression("^(?!checkout)")).join('\n').toStdString(),
                      before.join('\n').toStdString());
        }
    }
}

// An install over an earlier one whose program folder holds a link to a folder (its share moved
// to another disk): what the install wrote through it would lie behind the link, which the
// uninstaller removes as a link while everything behind it stays, unnamed, with "Uninstall
// Complete". Either way of installing refuses before it writes anything and names the link.
TEST(LinkedPrefixFolder, AnInstallOverAProgramFolderHoldingALinkIsRefusedBeforeItWritesAnything)
{
    for (const InstallWay& installer : InstallWays) {
        SCOPED_TRACE(installer.name);
        UninstallSandbox sandbox;
        const FinishedProcess first = InstallBuild(sandbox, sandbox.Path("prefix"));
        ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
        const QString linked = sandbox.Path("prefix/lib/Caskel/Ombrel/share");
        sandbox.MakeFolder("disk");
        ASSERT_TRUE(QDir().rename(linked, sandbox.Path("disk/share")));
        sandbox.MakeLink("prefix/lib/Caskel/Ombrel/share", sandbox.Path("disk/share"));
        ASSERT_TRUE(QFile::remove(sandbox.Path("disk/share/Caskel/Ombrel/AboutBox/Credits.txt")));
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess install = installer.install(sandbox, sandbox.Path("prefix"));

        EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
        EXPECT_TRUE(install.output.simplified().contains(
            QStringLiteral("Ombrel was not installed, and nothing was written: '%1' is a link").arg(linked)))
            << install.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot().filter(QRegularExpression("^(?!checkout)")).join('\n').toStdString(),
                  before.join('\n').toStdString());
    }
}

// An installation made through a linked lib before installs refused one: its program folder, and
// its uninstaller, lie behind the link, where no record names them. Started through bin/, through
// the linked lib or from where it really lies, the uninstaller says where it lies and the prefix
// it takes from there, rather than a folder that was never the prefix alone, and removes nothing.
TEST(LinkedPrefixFolder, AnUninstallerBehindALinkedLibSaysWhereItLiesAndRemovesNothing)
{
    UninstallSandbox sandbox;
    InstallUninstallerAlone(sandbox);
    sandbox.MakeFolder("disk");
    ASSERT_TRUE(QDir().rename(sandbox.Path("prefix/lib"), sandbox.Path("disk/lib")));
    sandbox.MakeLink("prefix/lib", sandbox.Path("disk/lib"));
    const QStringList before = sandbox.Snapshot();
    for (const char* started : {"prefix/bin/brevane-uninstall", "prefix/lib/Caskel/Ombrel/brevane-uninstall",
                                "disk/lib/Caskel/Ombrel/brevane-uninstall"}) {
        SCOPED_TRACE(started);

        const FinishedProcess run = RunProcess(sandbox.Path(started), {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("This uninstaller lies in '%1', links resolved, so its prefix "
                                                       "is taken to be '%2'")
                                            .arg(sandbox.Path("disk/lib/Caskel/Ombrel"), sandbox.Path("disk"))))
            << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot().join('\n').toStdString(), before.join('\n').toStdString());
    }
}

} // namespace
