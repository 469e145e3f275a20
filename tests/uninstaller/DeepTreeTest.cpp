#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "support/TempFolder.h"
#include "uninstaller/ways/TreeRemoval.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

// Walks down a chain of depth folders "d" below folder, making each when asked, and gives
// the deepest one's descriptor to work; paths that long cannot be named, only reached.
template <typename Work>
bool AtTheBottom(const QString& folder, int depth, bool make, Work work, const std::string& name = "d")
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        if (make)
            ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const bool done = work(fd);
    ::close(fd);
    return done;
}

// A tree 20,000 folders deep in the program folder goes whole; in one that cannot go (2,000
// deep, its path still far longer than a line) the file that stays is named once, and so is
// each folder that stays for it, each in a short line of root's list of the steps that failed,
// up to the report's bound; the exit status says the uninstall failed. Whatever stays is
// removed by the test itself (rm walks any depth).
TEST(DeepTree, ATreeOfAnyDepthGoesOrIsNamedOnce)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "a file at the bottom that cannot go" : "nothing in the way");
        UninstallSandbox sandbox;
        const FinishedProcess install = InstallBuild(sandbox);
        ASSERT_EQ(install.exitCode, 0) << install.output.left(2000).toStdString();
        const QString top = sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/deep");
        const int depth = stuck ? 2000 : 20000;
        const bool made =
            AtTheBottom(top, depth, true, [&](int bottom) { return !stuck || SetStuck(bottom, true); });
        if (stuck && !made) {
            RunProcess("rm", {"-rf", top}, QProcessEnvironment::systemEnvironment());
            GTEST_SKIP() << "the file system keeps no immutable files";
        }
        ASSERT_TRUE(made);

        // Inside the sandbox's bind mounts every step back up ("..") costs the kernel a walk
        // to the mount's root, so the deepest tree takes a while on a busy machine.
        const FinishedProcess run =
            RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(), {}, stuck ? LongestRun : 2 * LongestRun);

        if (stuck)
            AtTheBottom(top, depth, false, [](int bottom) { return SetStuck(bottom, false); });
        const bool left = sandbox.Exists("prefix/lib/Caskel/Ombrel/deep");
        RunProcess("rm", {"-rf", top}, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, stuck ? 4 : 0) << run.output.left(2000).toStdString();
        EXPECT_EQ(left, stuck);
        const QStringList lines = run.output.split('\n').filter("Program folder: ");
        if (stuck) {
            // Once on standard error, by no other step: the final message leaves root's lists to it.
            EXPECT_EQ(lines.filter("could not delete").size(), 1) << run.output.left(2000).toStdString();
            EXPECT_EQ(lines.size(), UninstallReport::MostKept) << run.output.left(2000).toStdString();
            // A place too long for a line shows its two ends: the start of the tree is there,
            // whole or in part, however long the temporary folder's own path made it.
            for (const QString& line : lines) {
                EXPECT_LT(line.size(), 600) << line.left(2000).toStdString();
                EXPECT_TRUE(line.contains(top.left(100))) << line.left(2000).toStdString();
            }
        } else {
            EXPECT_TRUE(lines.isEmpty()) << run.output.left(2000).toStdString();
        }
    }
}

// A deep tree of long names goes without the text of any place being built: building
// the whole path at every level made the walk take time in the square of the depth.
TEST(DeepTree, TheWalkNamesNoPlaceWhenNothingStays)
{
    TempFolder folder;
    const QString top = folder.filePath("deep");
    ASSERT_EQ(::mkdir(QFile::encodeName(top).constData(), 0755), 0);
    const auto leaveAFile = [](int bottom) {
        return ::close(::openat(bottom, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0;
    };
    ASSERT_TRUE(AtTheBottom(top, 1000, true, leaveAFile, std::string(200, 'n')));
    UninstallReport report;
    TreeRemoval removal(report, false);

    const FolderHandle parent = FolderHandle::Open(QFile::encodeName(folder.path()).toStdString());
    const bool removed = removal.Remove(parent, "deep", parent.Subfolder("deep"), top);

    EXPECT_TRUE(removed);
    EXPECT_FALSE(QFile::exists(top));
    EXPECT_TRUE(report.Lines().isEmpty()) << report.Lines().join('\n').left(2000).toStdString();
    EXPECT_EQ(removal.PlacesShown(), 0);
}

} // namespace
