#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"

namespace {

const char* const Store = "home/.config/Brevane/Shared Components.conf";
const char* const StoreFolder = "home/.config/Brevane";

// The user's store with entries of the older layout, the whole home the user's own, and
// root's own files beside it that no user may change: a file and a folder.
void MakeUserHome(const UninstallSandbox& sandbox, const Account& account, int olderEntries)
{
    QByteArray store = "[Quindle%203]\n";
    for (int i = 1; i <= olderEntries; ++i)
        store += "Entry" + QByteArray::number(i) + "=/opt/old/file" + QByteArray::number(i) + ".so\n";
    sandbox.MakeFile(Store);
    QFile file(sandbox.Path(Store));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(store) == store.size());
    file.close();
    for (const char* place : {"home", "home/.config", "home/.local", "home/.local/share", StoreFolder, Store})
        ASSERT_TRUE(GiveTo(sandbox.Path(place), account)) << place;
    // The user must reach the home; root's own places stay root's alone.
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    sandbox.MakeFile("root-only/secret");
    // A store of root's own, for a link to lead the uninstaller to.
    sandbox.MakeFile("root-only/store/Shared Components.conf");
    QFile rootStore(sandbox.Path("root-only/store/Shared Components.conf"));
    ASSERT_TRUE(rootStore.open(QIODevice::WriteOnly) && rootStore.write("[Quindle%203]\nMine=/root/mine\n") > 0);
    rootStore.close();
    ::chmod(QFile::encodeName(sandbox.Path("root-only")).constData(), 0700);
}

// A process of the user that swaps a place in the home for a link to target, and back,
// over and over, from the moment the store first changes (or at once) until it is told
// to stop. Everything it does, it does with the user's rights only.
class Racer
{
public:
    enum class Start
    {
        AtOnce,
        WhenTheStoreChanges
    };

    Racer(const Account& account, const QString& place, const QString& target, Start start, const QString& store)
    {
        int stop[2];
        if (::pipe(stop) != 0)
            return;
        const QByteArray placeName = QFile::encodeName(place);
        const QByteArray targetName = QFile::encodeName(target);
        const QByteArray storeName = QFile::encodeName(store);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::setgroups(1, &account.group) != 0 || ::setgid(account.group) != 0 || ::setuid(account.user) != 0)
                ::_exit(3);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            Race(stop[0], placeName, targetName, start, storeName);
            ::_exit(0);
        }
        ::close(stop[0]);
        stop_ = stop[1];
    }

    ~Racer() { Stop(); }

    // Stops the user's process and waits for it.
    void Stop()
    {
        if (stop_ >= 0)
            ::close(stop_);
        stop_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static bool Told(int stop)
    {
        char byte;
        return ::read(stop, &byte, 1) != -1 || errno != EAGAIN;
    }

    static void Race(int stop, const QByteArray& place, const QByteArray& target, Start start, const QByteArray& store)
    {
        struct stat first = {};
        ::stat(store.constData(), &first);
        struct stat now = first;
        while (start == Start::WhenTheStoreChanges && now.st_ino == first.st_ino && now.st_mtim.tv_nsec == first.st_mtim.tv_nsec
               && now.st_size == first.st_size && !Told(stop))
            ::stat(store.constData(), &now);
        const QByteArray kept = place + ".kept";
        const QByteArray link = place + ".link";
        while (!Told(stop)) {
            if (::rename(place.constData(), kept.constData()) != 0)
                continue;
            ::symlink(target.constData(), link.constData());
            ::rename(link.constData(), place.constData());
            for (int i = 0; i < 64; ++i)
                ::getppid(); // a moment with the link in place, counted in system calls, not time
            ::unlink(place.constData());
            ::rename(kept.constData(), place.constData());
        }
    }

    pid_t pid_ = -1;
    int stop_ = -1;
};

QStringList Listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Root runs the uninstaller in a user's environment (sudo -E) while the user swaps the
// store, or its folder, for a link to root's own places, from the start or while the
// uninstaller works on the store: root's file keeps its bytes and root's folder gets
// nothing new, whatever the timing.
TEST(UserStoreRace, RootNeverWritesWhereTheUserLeadsIt)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    struct Case
    {
        const char* name;
        const char* place;
        const char* target;
        Racer::Start start;
    };
    const Case cases[] = {
        {"the store swapped for a link to root's file", Store, "root-only/secret", Racer::Start::WhenTheStoreChanges},
        {"its folder swapped for a link to root's folder", StoreFolder, "root-only/store", Racer::Start::WhenTheStoreChanges},
        {"the store a link to root's file from the start", Store, "root-only/secret", Racer::Start::AtOnce},
        {"its folder a link to root's store from the start", StoreFolder, "root-only/store", Racer::Start::AtOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        MakeUserHome(sandbox, Nobody(), 300);
        const QStringList rootFolder = Listing(sandbox.Path("root-only/store"));
        const QByteArray rootStore = BytesOf(sandbox.Path("root-only/store/Shared Components.conf"));
        const QByteArray secret = BytesOf(sandbox.Path("root-only/secret"));

        Racer racer(Nobody(), sandbox.Path(c.place), sandbox.Path(c.target), c.start, sandbox.Path(Store));
        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));
        racer.Stop();

        EXPECT_NE(run.exitCode, -2) << run.output.toStdString();
        EXPECT_EQ(BytesOf(sandbox.Path("root-only/secret")), secret);
        EXPECT_EQ(BytesOf(sandbox.Path("root-only/store/Shared Components.conf")), rootStore);
        EXPECT_EQ(Listing(sandbox.Path("root-only/store")), rootFolder);
    }
}

// Without anyone racing, the user's store gets its older entries moved in one rewrite,
// made with the user's rights: the new file is the user's, and nothing else is left in
// the folder.
TEST(UserStoreRace, TheUsersStoreIsRewrittenAsTheUser)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    MakeUserHome(sandbox, Nobody(), 3);

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, StartedBy(Nobody()));

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(sandbox.Path(Store)).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody().user) << run.output.toStdString() << BytesOf(sandbox.Path(Store)).toStdString();
    EXPECT_EQ(Listing(sandbox.Path(StoreFolder)), QStringList({"Shared Components.conf"}));
    EXPECT_EQ(sandbox.Registry().ListValueNames(RegistryRoot::CurrentUser,
                                                "Software/Brevane/Shared Components/Quindle 3/Tessary 3"),
              QStringList({"Entry1", "Entry2", "Entry3"})) << run.output.toStdString() << BytesOf(sandbox.Path(Store)).toStdString();
}

} // namespace
