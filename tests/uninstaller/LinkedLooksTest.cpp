#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "InProcessUninstall.h"
#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

// Installs before the shared data moved beside the program made the shared data folder, which
// for the prefix ~/.local is the user's own settings folder, a link into the program folder's
// data/: the looks a user saved went through it into the program folder.
const QString Link = QStringLiteral("prefix/share/Caskel/Ombrel");
const QString Data = QStringLiteral("prefix/lib/Caskel/Ombrel/data");
const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");

// Whether anything, a link included, stands at the place.
bool Stands(const UninstallSandbox& sandbox, const QString& place)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(sandbox.Path(place)).constData(), &status) == 0;
}

// The line that says the folder the looks lie in stays with the link that leads to it.
QString KeepingLine(const UninstallSandbox& sandbox, const QString& looks, const QString& link)
{
    return QStringLiteral("Shared data files: left '%1' as it is, and the link '%2'")
        .arg(sandbox.Path(looks), sandbox.Path(link));
}

// However the link is spelled, the uninstall follows it as the system does, on the folders it
// holds open, and keeps the folder it really ends in, with the links on the way, and names
// them: the rest of the program goes.
TEST(LinkedLooks, StayHoweverTheLinkIsSpelled)
{
    struct Case
    {
        const char* name;
        QString (*linksText)(const UninstallSandbox&);
        const char* looks; // the folder the looks lie in, relative to the sandbox
        void (*alsoMake)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"as the install wrote it", [](const UninstallSandbox&) { return QStringLiteral("../../lib/Caskel/Ombrel/data"); },
         "prefix/lib/Caskel/Ombrel/data", nullptr},
        {"absolute, with \"..\"",
         [](const UninstallSandbox& s) { return s.Path("prefix/share/../lib/Caskel/Ombrel/data"); },
         "prefix/lib/Caskel/Ombrel/data", nullptr},
        {"through a link of root's to the prefix",
         [](const UninstallSandbox& s) { return s.Path("outside/ul/lib/Caskel/Ombrel/data"); },
         "prefix/lib/Caskel/Ombrel/data",
         [](const UninstallSandbox& s) { s.MakeLink("outside/ul", s.Path("prefix")); }},
        {"through /proc/self/root",
         [](const UninstallSandbox& s) { return QStringLiteral("/proc/self/root") + s.Path(Data); },
         "prefix/lib/Caskel/Ombrel/data", nullptr},
        {"relative text that climbs out of the prefix and back in",
         [](const UninstallSandbox&) { return QStringLiteral("../../../prefix/lib/Caskel/Ombrel/data"); },
         "prefix/lib/Caskel/Ombrel/data", nullptr},
        {"data itself an absolute link with \"..\"",
         [](const UninstallSandbox&) { return QStringLiteral("../../lib/Caskel/Ombrel/data"); },
         "prefix/lib/Caskel/Ombrel/looks",
         [](const UninstallSandbox& s) { s.MakeLink(Data, s.Path("prefix/lib/Caskel/Ombrel/../Ombrel/looks")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        const QString look = QString::fromLatin1(c.looks) + QStringLiteral("/ColorFilm/My_Look.f1s");
        sandbox.MakeFile("prefix/lib/Caskel/Ombrel/ombrel");
        sandbox.MakeFile(look);
        if (c.alsoMake)
            c.alsoMake(sandbox);
        sandbox.MakeLink(Link, c.linksText(sandbox));
        InstallationRecord record;
        record.product = QStringLiteral("Ombrel");
        record.prefix = sandbox.Path("prefix");
        record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
        record.shortcuts = {{"Shared data", sandbox.Path(Link)}};
        ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        EXPECT_EQ(BytesOf(sandbox.Path(look)), look.toUtf8()) << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/ombrel"));
        EXPECT_TRUE(Stands(sandbox, Link) && Stands(sandbox, Data)) << report.Lines().join('\n').toStdString();
        EXPECT_EQ(report.Lines().filter(KeepingLine(sandbox, QString::fromLatin1(c.looks), Link)).size(), 1)
            << report.Lines().join('\n').toStdString();
    }
}

// The same in ~/.local, where the link is the user's settings folder, uninstalled by root and by
// the user who owns the install: an install over the earlier one moves the looks out only from
// behind the link it wrote itself, and this one is spelled otherwise (absolute, with ".."). The
// uninstall keeps them, says so, and says truly that the user's settings stay.
TEST(LinkedLooks, StayInTheUsersOwnLocalHoweverTheLinkIsSpelled)
{
    for (const bool byTheUser : {false, true}) {
        SCOPED_TRACE(byTheUser ? "uninstalled by the user" : "uninstalled by root");
        if (byTheUser && (::geteuid() != 0 || Nobody().user == 0)) {
            std::printf("not run as the user: that needs root, to give the install to the user nobody\n");
            continue;
        }
        UninstallSandbox sandbox;
        const QString link = QStringLiteral("home/.local/share/Caskel/Ombrel");
        const QString data = QStringLiteral("home/.local/lib/Caskel/Ombrel/data");
        const QString look = data + QStringLiteral("/ColorFilm/My_Look.f1s");
        sandbox.MakeFile(look);
        sandbox.MakeLink(link, sandbox.Path("home/.local/share/../lib/Caskel/Ombrel/data"));
        const FinishedProcess install = InstallBuild(sandbox, "home/.local");
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        ASSERT_TRUE(QFileInfo(sandbox.Path(link)).isSymLink());
        QString program = sandbox.Path("home/.local/bin/brevane-uninstall");
        QStringList arguments = {"Ombrel"};
        QProcessEnvironment environment = UnattendedEnvironment();
        if (byTheUser) {
            ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
            const QString owner = QStringLiteral("%1:%2").arg(Nobody().user).arg(Nobody().group);
            ASSERT_EQ(RunProcess("chown", {"-R", "-h", owner, sandbox.Path("home")}, environment).exitCode, 0);
            arguments = QStringList{"--reuid", QString::number(Nobody().user), "--regid", QString::number(Nobody().group),
                                    "--clear-groups", program}
                        + arguments;
            program = QStringLiteral("setpriv");
            environment.remove("SUDO_UID");
            environment.remove("SUDO_GID");
        }

        const FinishedProcess uninstall = RunProcess(program, arguments, environment);

        EXPECT_EQ(BytesOf(sandbox.Path(look)), look.toUtf8()) << uninstall.output.toStdString();
        EXPECT_EQ(uninstall.exitCode, 4) << uninstall.output.toStdString();
        EXPECT_TRUE(uninstall.output.contains(QStringLiteral("left '%1' as it is, and the link '%2'")
                                                  .arg(sandbox.Path(data), sandbox.Path(link))))
            << uninstall.output.toStdString();
        EXPECT_TRUE(uninstall.output.contains(QStringLiteral("Your own settings stay in %1").arg(sandbox.Path(link))))
            << uninstall.output.toStdString();
        EXPECT_FALSE(sandbox.Exists("home/.local/bin/ombrel")) << uninstall.output.toStdString();
    }
}

// Each run ends with status 4 while the looks lie behind the link, and keeps the uninstaller
// and its link, so that the next run can start; once the user has moved the looks out and made
// the settings folder a folder of its own, a run removes the rest and ends complete.
TEST(LinkedLooks, EveryRunKeepsTheUninstallerUntilTheLooksAreMovedOut)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    InstallUninstallerAlone(sandbox);
    const QString look = QStringLiteral("/ColorFilm/My_Look.f1s");
    sandbox.MakeFile(Data + look);
    sandbox.MakeLink(Link, "../../lib/Caskel/Ombrel/data");
    ASSERT_TRUE(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg"))
                    .WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "Shared data",
                                       sandbox.Path(Link)));

    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const FinishedProcess uninstall = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

        EXPECT_EQ(uninstall.exitCode, 4) << uninstall.output.toStdString();
        EXPECT_TRUE(uninstall.output.contains(KeepingLine(sandbox, Data, Link))) << uninstall.output.toStdString();
        EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << uninstall.output.toStdString();
        EXPECT_EQ(BytesOf(sandbox.Path(Data + look)), (Data + look).toUtf8());
    }
    ASSERT_TRUE(QFile::remove(sandbox.Path(Link)));
    ASSERT_TRUE(QDir().rename(sandbox.Path(Data), sandbox.Path(Link)));

    const FinishedProcess last = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(last.exitCode, 0) << last.output.toStdString();
    EXPECT_EQ(BytesOf(sandbox.Path(Link + look)), (Data + look).toUtf8());
    EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall"));
    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel"));
}

// The earlier install's link leads to a folder outside the prefix that is the program folder's
// data/ mounted a second time (a bind of the same file system): the way passes no folder of the
// program folder's, but its end is data/ all the same. Where a folder on the way lies on another
// mount of the file system the program folder lies on, the way proves nothing: data/ stays
// whole, named, and so does the uninstaller.
TEST(LinkedLooks, StayWhenTheLinkLeadsToAnotherMountOfTheProgramFoldersFileSystem)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    InstallUninstallerAlone(sandbox);
    const QString look = Data + QStringLiteral("/ColorFilm/My_Look.f1s");
    sandbox.MakeFile(look);
    sandbox.MakeFolder("outside/looks");
    sandbox.MakeLink(Link, sandbox.Path("outside/looks"));
    ASSERT_TRUE(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg"))
                    .WriteRegistryText(RegistryRoot::LocalMachine, Installation + "/shortcuts", "Shared data",
                                       sandbox.Path(Link)));

    const FinishedProcess uninstall =
        RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {{Data, "outside/looks"}});

    EXPECT_EQ(BytesOf(sandbox.Path(look)), look.toUtf8()) << uninstall.output.toStdString();
    EXPECT_EQ(uninstall.exitCode, 4) << uninstall.output.toStdString();
    EXPECT_TRUE(uninstall.output.contains(QStringLiteral("left '%1' as it is: ").arg(sandbox.Path(Data))))
        << uninstall.output.toStdString();
    EXPECT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall")) << uninstall.output.toStdString();
}

} // namespace
