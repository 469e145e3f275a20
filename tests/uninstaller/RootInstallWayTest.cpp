#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

// Root installs, with or without a staging folder (DESTDIR), only where no other user can
// change the way to what it writes, and judges "may others write here?" as its uninstaller
// does: a folder whose group holds no user is as safe as one only root may write.

namespace {

// The two ways the README installs, each into a prefix, staged in destdir (relative to the
// sandbox) when that is given.
struct Way
{
    const char* name;
    FinishedProcess (*install)(const UninstallSandbox&, const QString& prefix, const QString& destdir);
};
const Way Ways[] = {{"cmake --install", InstallBuild}, {"scripts/install.sh", InstallBuildWithScript}};

// Every entry below the folder, links not followed.
QStringList EntriesBelow(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// What the user does while root installs: once the install makes its first entry in folder,
// the user moves folder aside and puts a link to target in its place.
struct Swap
{
    QByteArray folder;
    QByteArray target;
    int ready = -1; // written once the user watches the folder
};

void SwapOnTheFirstEntry(const void* context)
{
    const Swap& swap = *static_cast<const Swap*>(context);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, swap.folder.constData(), IN_CREATE) < 0)
        ::_exit(4);
    (void)!::write(swap.ready, "r", 1);
    alignas(inotify_event) char events[4096];
    if (::read(watch, events, sizeof events) <= 0)
        ::_exit(5);
    const QByteArray aside = swap.folder + "-aside";
    if (::rename(swap.folder.constData(), aside.constData()) != 0
        || ::symlink(swap.target.constData(), swap.folder.constData()) != 0)
        ::_exit(6);
}

// The user's staging folder stage/ (with usr/local/lib in it) and a folder of root's,
// roots/, beside it, which nothing of the install's may reach.
void MakeUsersStaging(const UninstallSandbox& sandbox)
{
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755), 0);
    sandbox.MakeFolder("roots");
    sandbox.MakeFolder("stage/usr/local/lib");
    for (const char* folder : {"stage", "stage/usr", "stage/usr/local", "stage/usr/local/lib"})
        ASSERT_TRUE(GiveTo(sandbox.Path(folder), Nobody()));
}

// Root stages an install into a folder of a user's, who planted a link in it to a folder of
// root's, or swaps a folder for one while root copies: judging the way as the copy begins is
// not enough where the user can change it during the copy, so such a way is refused before
// anything is written, and nothing of root's lands behind the link.
TEST(RootInstallWay, NothingOfRootsLandsBehindALinkInAUsersStaging)
{
    if (::geteuid() != 0 || Nobody().user == 0)
        GTEST_SKIP() << "needs root and the user nobody, to stage into that user's folder as root";
    for (const Way& way : Ways) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(way.name, swapped ? "swapped while copying" : "planted").toStdString());
            UninstallSandbox sandbox;
            MakeUsersStaging(sandbox);
            const QByteArray lib = QFile::encodeName(sandbox.Path("stage/usr/local/lib"));
            const QByteArray roots = QFile::encodeName(sandbox.Path("roots"));
            pid_t user = -1;
            int ready[2] = {-1, -1};
            Swap swap;
            if (swapped) {
                ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
                swap = {lib, roots, ready[1]};
                user = StartAs(Nobody(), SwapOnTheFirstEntry, &swap);
                ::close(ready[1]);
                char said = 0;
                ASSERT_EQ(::read(ready[0], &said, 1), 1) << "the user could not watch the staging";
                ::close(ready[0]);
            } else {
                ASSERT_EQ(::rmdir(lib.constData()), 0);
                ASSERT_EQ(::symlink(roots.constData(), lib.constData()), 0);
                ASSERT_EQ(::lchown(lib.constData(), Nobody().user, Nobody().group), 0);
            }

            const FinishedProcess install = way.install(sandbox, "/usr/local", "stage");

            if (user > 0) {
                ::kill(user, SIGKILL);
                ::waitpid(user, nullptr, 0);
            }
            EXPECT_EQ(EntriesBelow(sandbox.Path("roots")).join(' ').toStdString(), "")
                << "root wrote behind the user's link: " << install.output.toStdString();
            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            const QString said = install.output.simplified();
            EXPECT_TRUE(said.contains("Ombrel was not installed, and nothing was written"))
                << install.output.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("'%1' on the way to it belongs to the user %2")
                                          .arg(sandbox.Path("stage"))
                                          .arg(Nobody().user)))
                << install.output.toStdString();
        }
    }
}

// A group made for a test, with the given members, removed again when the test ends.
class TemporaryGroup
{
public:
    explicit TemporaryGroup(const QString& members)
        : name_(QStringLiteral("ombreltest%1").arg(::getpid()))
    {
        QStringList arguments = {name_};
        if (!members.isEmpty())
            arguments += {"--users", members};
        made_ = RunProcess("groupadd", arguments, QProcessEnvironment::systemEnvironment()).exitCode == 0;
        const group* entry = made_ ? ::getgrnam(QFile::encodeName(name_).constData()) : nullptr;
        made_ = entry != nullptr;
        id_ = entry ? entry->gr_gid : 0;
    }
    ~TemporaryGroup()
    {
        if (made_)
            RunProcess("groupdel", {name_}, QProcessEnvironment::systemEnvironment());
    }
    TemporaryGroup(const TemporaryGroup&) = delete;
    TemporaryGroup& operator=(const TemporaryGroup&) = delete;

    bool Made() const { return made_; }
    gid_t Id() const { return id_; }
    const QString& Name() const { return name_; }

private:
    QString name_;
    bool made_ = false;
    gid_t id_ = 0;
};

// A prefix its group may write, as /usr/local is on systems installed before 2020 (2775
// root:staff): where the group holds no user, root installs there and its uninstaller removes
// what it installed; where it holds one, both refuse, and the words name the group and who is
// in it, and advise no such place. Root's own group (775 root:root) is judged the same by the
// install and the uninstaller, whoever it holds on this machine.
TEST(RootInstallWay, APrefixItsGroupMayWriteIsJudgedAlikeByInstallAndUninstaller)
{
    if (::geteuid() != 0 || Nobody().user == 0)
        GTEST_SKIP() << "needs root and the user nobody, to make a group with groupadd and give it a prefix";
    if (QStandardPaths::findExecutable("groupadd").isEmpty())
        GTEST_SKIP() << "needs groupadd, to make a group for the prefix";
    struct Case
    {
        const char* name;
        bool temporaryGroup;
        const char* members;
        mode_t mode;
        int installs; // 1 installs, 0 is refused, -1 as the uninstaller judges the same prefix
    };
    const Case cases[] = {
        {"2775 root:a group that holds no user", true, "", 02775, 1},
        {"2775 root:a group that holds the user nobody", true, "nobody", 02775, 0},
        {"775 root:root", false, "", 0775, -1},
    };
    for (const Case& c : cases) {
        const TemporaryGroup group(QString::fromLatin1(c.members));
        if (c.temporaryGroup) {
            ASSERT_TRUE(group.Made()) << "groupadd could not make a group";
        }
        for (const Way& way : Ways) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.name, way.name).toStdString());
            UninstallSandbox sandbox;
            const QString prefix = sandbox.MakeFolder("usrlocal");
            const QByteArray path = QFile::encodeName(prefix);
            ASSERT_EQ(::chown(path.constData(), 0, c.temporaryGroup ? group.Id() : 0), 0);
            ASSERT_EQ(::chmod(path.constData(), c.mode), 0);

            const FinishedProcess install = way.install(sandbox, prefix, QString());

            const bool installed = install.exitCode == 0;
            if (c.installs >= 0) {
                EXPECT_EQ(installed, c.installs == 1) << install.output.toStdString();
            }
            if (!installed) {
                const QString said = install.output.simplified();
                EXPECT_TRUE(said.contains(QStringLiteral("'%1' may be written by others than its owner: the group %2, "
                                                         "which holds")
                                              .arg(prefix, c.temporaryGroup ? group.Name() : "root")))
                    << install.output.toStdString();
                if (c.temporaryGroup) {
                    EXPECT_TRUE(said.contains(QStringLiteral("which holds %1.").arg(c.members)))
                        << install.output.toStdString();
                }
                EXPECT_FALSE(said.contains("such as /usr/local")) << install.output.toStdString();
                EXPECT_EQ((FoldersBelow(prefix) + FilesBelow(prefix)).join(' ').toStdString(), "")
                    << "the refused install wrote into the prefix";
                // Installed where only root may write, then given back to the group: the
                // uninstaller judges the prefix as the install did.
                ASSERT_EQ(::chmod(path.constData(), 0755), 0);
                ASSERT_EQ(InstallBuild(sandbox, prefix).exitCode, 0);
                ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
            }
            const QStringList installedSnapshot = sandbox.Snapshot();

            const FinishedProcess uninstall =
                RunProcess(prefix + "/bin/brevane-uninstall", {"Ombrel"}, UnattendedEnvironment());

            EXPECT_EQ(uninstall.exitCode == 0, installed)
                << "the install " << (installed ? "installed" : "refused") << ", the uninstaller said:\n"
                << uninstall.output.toStdString();
            if (installed) {
                EXPECT_TRUE(uninstall.output.contains("Uninstall Complete")) << uninstall.output.toStdString();
                EXPECT_EQ(FilesBelow(prefix).join(' ').toStdString(), "etc/xdg/Caskel/Ombrel.conf");
            } else {
                EXPECT_TRUE(uninstall.output.contains(QStringLiteral("may be written by others than its owner: the "
                                                                     "group %1, which holds")
                                                          .arg(c.temporaryGroup ? group.Name() : "root")))
                    << uninstall.output.toStdString();
                EXPECT_TRUE(sandbox.Snapshot() == installedSnapshot) << "the refused uninstall changed the prefix";
            }
        }
    }
}

// Root's install judges the way by a program of the build (brevane-judge-way): where it is
// missing, the check refuses, in words, rather than install unjudged.
TEST(RootInstallWay, TheCheckRefusesWithoutItsJudge)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root's install judges the way";
    UninstallSandbox sandbox;
    const QString prefix = sandbox.Path("prefix");

    const FinishedProcess check = RunProcess(
        OMBREL_CMAKE_COMMAND,
        {"-DOMBREL_CHECKED_PREFIX=" + prefix, "-DOMBREL_CHECKED_PROGRAM_FOLDER=lib/Caskel/Ombrel",
         "-DOMBREL_CHECKED_FOLDERS=lib", "-DOMBREL_CHECKED_RECORD_FOLDER=" + prefix + "/etc/xdg/Caskel",
         "-DOMBREL_WAY_JUDGE=" + sandbox.Path("missing/brevane-judge-way"), "-P",
         OMBREL_SOURCE_DIR "/cmake/InstallPlaceCheck.cmake"},
        QProcessEnvironment::systemEnvironment());

    EXPECT_NE(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.simplified().contains(
        QStringLiteral("the program that judges it, '%1', is not built").arg(sandbox.Path("missing/brevane-judge-way"))))
        << check.output.toStdString();
}

} // namespace
