#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/files/RootEnvironment.h"

namespace {

// Folders of a user's that the variables of a user's session (sudo -E) name for the
// libraries' data: the converters' aliases of the Unicode library, the C library's locales
// and its character set converters. Each holds a file only root may open, so that a file
// opened there was opened with root's rights.
const char* const UsersDataFolders[] = {"home/icu/icudt72l", "home/locale/C.UTF-8", "home/gconv"};

void MakeUsersData(const UninstallSandbox& sandbox)
{
    for (const char* file : {"home/icu/icudt72l/cnvalias.icu", "home/icu/icudt72l.dat", "home/locale/C.UTF-8/LC_CTYPE",
                             "home/locale/locale-archive", "home/gconv/gconv-modules", "home/gconv/gconv-modules.cache"}) {
        const QString path = sandbox.MakeFile(QString::fromLatin1(file));
        ::chmod(QFile::encodeName(path).constData(), 0600);
    }
    for (const char* folder : {"home", "home/icu", "home/icu/icudt72l", "home/locale", "home/locale/C.UTF-8", "home/gconv"})
        ASSERT_TRUE(GiveTo(sandbox.Path(QString::fromLatin1(folder)), Nobody()));
}

// Watches the user's data folders (and their parents) for anything opened in them.
class OpenedFiles
{
public:
    explicit OpenedFiles(const UninstallSandbox& sandbox) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const char* folder : UsersDataFolders) {
            for (const QString& watched : {sandbox.Path(QString::fromLatin1(folder)),
                                           sandbox.Path(QString::fromLatin1(folder).section('/', 0, 1))})
                ::inotify_add_watch(fd_, QFile::encodeName(watched).constData(), IN_OPEN);
        }
    }
    ~OpenedFiles() { ::close(fd_); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The names of the files opened since the last call.
    QStringList Names() const
    {
        QStringList names;
        alignas(inotify_event) char events[64 * 1024];
        ssize_t size = 0;
        while ((size = ::read(fd_, events, sizeof events)) > 0) {
            for (char* at = events; at < events + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names.append(event->len > 0 ? QString::fromUtf8(event->name) : QStringLiteral("(the folder)"));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

// Root runs the uninstaller with a user's session that names the user's own folders for the
// Unicode library's data (ICU_DATA), the C library's locales (LOCPATH) and its character set
// converters (GCONV_PATH), in a language of any character set: nothing root does, from its
// very start on and for --version as for an uninstall, opens a file there (as the user's part,
// which has become the user, gets none of these variables).
TEST(CallersEnvironment, RootOpensNothingTheSessionsVariablesName)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const char* language : {"C.UTF-8", "ja_JP.EUC-JP"}) {
        for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"Ombrel"}}) {
            SCOPED_TRACE(std::string(language) + " " + arguments.join(' ').toStdString());
            UninstallSandbox sandbox;
            ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
            InstallUninstallerAlone(sandbox);
            MakeUsersData(sandbox);
            const OpenedFiles opened(sandbox);
            ASSERT_TRUE(opened.Watching());

            const FinishedProcess run =
                RunLockedAway(sandbox, arguments,
                              StartedBy(Nobody(), {{"LANG", QString::fromLatin1(language)},
                                                   {"LC_ALL", QString::fromLatin1(language)},
                                                   {"ICU_DATA", sandbox.Path("home/icu")},
                                                   {"LOCPATH", sandbox.Path("home/locale")},
                                                   {"GCONV_PATH", sandbox.Path("home/gconv")}}));

            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(opened.Names().join(' ').toStdString(), "");
        }
    }
}

// A user who may run the uninstaller as root (through sudo, which hands the caller's standard
// input on) starts its root part directly, with its mark, and hands it an environment of the
// user's own making on standard input: one that names another user (4242) to become and the
// user's folders for the libraries' data, as a sealed memory file of the user's or a plain
// file, in the user's session or in one made to look like the root part's own. Root believes
// no such start: it says the mark is its own, opens nothing in the user's folders, starts no
// part as anyone, removes nothing and ends with the status of an unknown option.
TEST(CallersEnvironment, NoCallerStartsTheRootPartItself)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* name;
        bool memoryFile;
        bool rootPartsEnvironment;
    };
    const Case cases[] = {
        {"a sealed memory file of the user's, in the user's session", true, false},
        {"a plain file of the user's, in the user's session", false, false},
        {"a sealed memory file of the user's, in the root part's environment", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
        InstallUninstallerAlone(sandbox);
        MakeUsersData(sandbox);
        QByteArray forged;
        for (const QByteArray& variable : {QByteArray("SUDO_UID=4242"), QByteArray("SUDO_GID=4242"),
                                           QByteArray("BREVANE_UNINSTALL_UNATTENDED=1"),
                                           "ICU_DATA=" + QFile::encodeName(sandbox.Path("home/icu"))})
            forged += variable + '\0';
        const int memory = c.memoryFile ? MemoryFileOf(Nobody(), forged) : -1;
        const QString usersFile =
            c.memoryFile ? QStringLiteral("/proc/self/fd/%1").arg(memory) : sandbox.Path("home/environment");
        if (!c.memoryFile) {
            QFile file(usersFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(forged) == forged.size());
            file.close();
            ASSERT_TRUE(GiveTo(usersFile, Nobody()));
        }
        ASSERT_TRUE(!c.memoryFile || memory >= 0);
        QProcessEnvironment environment = StartedBy(Nobody(), {{"LANG", "ja_JP.EUC-JP"},
                                                               {"LC_ALL", "ja_JP.EUC-JP"},
                                                               {"ICU_DATA", sandbox.Path("home/icu")},
                                                               {"LOCPATH", sandbox.Path("home/locale")},
                                                               {"GCONV_PATH", sandbox.Path("home/gconv")}});
        QStringList command = LockedAwayCommand(sandbox, {"--brevane-root-part", "0", "Ombrel"});
        // The sandbox adds a variable of its own: the uninstaller is started from within it.
        if (c.rootPartsEnvironment) {
            const int program = command.indexOf("--") + 1;
            command = command.mid(0, program)
                      + QStringList{QStandardPaths::findExecutable("env"), "-i",
                                    QStringLiteral("PATH=") + RootEnvironment::SafePath, "HOME=/root"}
                      + command.mid(program);
        }
        const QStringList before = sandbox.Snapshot();
        const OpenedFiles opened(sandbox);
        ASSERT_TRUE(opened.Watching());
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardInputFile(usersFile);

        run.start(command.first(), command.mid(1));
        const bool ended = run.waitForFinished(LongestRun);
        if (memory >= 0)
            ::close(memory);

        ASSERT_TRUE(ended);
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 2) << output.toStdString();
        EXPECT_EQ(output.toStdString(), "brevane-uninstall: --brevane-root-part is for the uninstaller's own use\n");
        EXPECT_EQ(opened.Names().join(' ').toStdString(), "");
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

} // namespace
