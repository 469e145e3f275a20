#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

namespace {

// What the user nobody does while root uninstalls: wait, with inotify, for an entry of a
// folder the user may read to be opened (the uninstaller reading its record, or hashing a
// plug-in), then exchange two folders inside a folder of the user's own, so that one the
// uninstaller judged now has the other's name.
struct Swap
{
    QByteArray watched;
    QByteArray first;
    QByteArray second;
    int ready = -1; // a byte goes here once the watch is in place
};

void SwapWhenOpened(const void* context)
{
    const Swap& swap = *static_cast<const Swap*>(context);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, swap.watched.constData(), IN_OPEN) < 0)
        ::_exit(4);
    const char byte = 1;
    if (::write(swap.ready, &byte, 1) != 1)
        ::_exit(5);
    char events[4096];
    if (::read(watch, events, sizeof events) > 0)
        ::renameat2(AT_FDCWD, swap.first.constData(), AT_FDCWD, swap.second.constData(), RENAME_EXCHANGE);
}

// The files below folder whose text starts with mark.
int FilesMarked(const QString& folder, const QByteArray& mark)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.read(mark.size()) == mark)
            ++count;
    }
    return count;
}

void WriteMarked(const UninstallSandbox& sandbox, const QString& relative, const QByteArray& mark)
{
    QFile file(sandbox.MakeFile(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mark + " " + relative.toUtf8()) > 0);
}

struct Case
{
    const char* name;
    // The folder of the user's, the installation's folder in it, and another product's
    // folder of root's beside it.
    const char* usersFolder;
    const char* installations;
    const char* others;
    // Whose opening gives the moment.
    const char* watched;
    // The plug-in folder the record names; none for the program folder.
    const char* pluginFolder;
};

// The installation and, beside it, another product's root-owned folder of two files, in a
// folder of the user nobody.
void Prepare(const UninstallSandbox& sandbox, const Case& c, const QByteArray& mark)
{
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    QStringList files;
    if (*c.pluginFolder) {
        // A large plug-in: the uninstaller takes a while to find it is still what the
        // install wrote.
        const QString plugin = QString::fromLatin1(c.pluginFolder) + "/plugin.so";
        QFile file(sandbox.MakeFile(plugin));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(8 * 1024 * 1024));
        files.append(plugin);
    }
    InstallUninstallerAlone(sandbox, files, QString::fromLatin1(c.pluginFolder));
    WriteMarked(sandbox, QString::fromLatin1(c.others) + "/program", mark);
    WriteMarked(sandbox, QString::fromLatin1(c.others) + "/data/settings.f1s", mark);
    ASSERT_TRUE(GiveTo(sandbox.Path(c.usersFolder), Nobody()));
}

// A user owns the folder that holds the program folder (or the recorded plug-in folder),
// starts the uninstaller through sudo and, at the moment it works, exchanges that folder
// with another product's folder of root's: whatever the timing, none of the other product's
// files goes (below a maker's folder of the user's, the user's part is not even started).
// Thirty runs each, with the moment given by inotify: a folder judged and then removed by
// its name lost the other product's files in most of them.
TEST(SwappedFolders, AnotherProductsFolderSwappedInStaysWhole)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    const Case cases[] = {
        {"the maker's folder is the user's", "prefix/lib/Caskel", "prefix/lib/Caskel/Ombrel", "prefix/lib/Caskel/Vellum",
         "prefix/etc/xdg/Caskel", ""},
        {"the plug-in host's folder is the user's", "prefix/lib/Editor/Plug-ins", "prefix/lib/Editor/Plug-ins/Ombrel",
         "prefix/lib/Editor/Plug-ins/Other", "prefix/lib/Editor/Plug-ins/Ombrel", "prefix/lib/Editor/Plug-ins/Ombrel"},
    };
    constexpr int Runs = 30;
    const QByteArray mark = "another product's";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int losses = 0;
        for (int run = 0; run < Runs; ++run) {
            UninstallSandbox sandbox;
            Prepare(sandbox, c, mark);
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const Swap swap = {QFile::encodeName(sandbox.Path(c.watched)), QFile::encodeName(sandbox.Path(c.installations)),
                               QFile::encodeName(sandbox.Path(c.others)), ready[1]};
            const pid_t user = StartAs(Nobody(), SwapWhenOpened, &swap);
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the user's watch did not start";

            const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));
            ::kill(user, SIGKILL);
            ::waitpid(user, nullptr, 0);
            ::close(ready[0]);
            ::close(ready[1]);

            EXPECT_NE(run.exitCode, -2) << run.output.toStdString();
            // The installation's folder is left, and the user's folder named as the reason.
            EXPECT_TRUE(run.output.contains(
                QStringLiteral("the folder '%1' on the way to it belongs to the user").arg(sandbox.Path(c.usersFolder))))
                << run.output.toStdString();
            if (FilesMarked(sandbox.Path(c.usersFolder), mark) != 2)
                ++losses;
        }
        std::printf("%s: another product's files deleted in %d of %d runs\n", c.name, losses, Runs);
        EXPECT_EQ(losses, 0);
    }
}

} // namespace
