#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "support/TempFolder.h"

namespace {

// Makes a chain of depth folders "d" below the open folder; paths that deep cannot be named.
bool MakeChain(int folder, int depth)
{
    int fd = ::dup(folder);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        ::mkdirat(fd, "d", 0755);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd >= 0 && ::close(fd) == 0;
}

bool MakeFileAt(int folder, const char* name)
{
    return ::close(::openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) == 0;
}

// The sandbox goes whole, whatever a test left in it, also when the test ended early at a
// failed assertion: names that are not UTF-8, folders made read-only, files and folders made
// immutable or append-only, trees too deep to be named by a path, and, where root made them,
// other users' files. A link in it goes, never what it leads to. Where a case cannot be made
// here (an ordinary user sets no such flags and gives nothing away), it is said and left out.
TEST(UninstallSandbox, GoesWholeWhateverATestLeftInIt)
{
    const TempFolder outside;
    const QString kept = outside.writeFile("kept/file", "outside the sandbox");
    const struct
    {
        const char* what;
        std::function<bool(UninstallSandbox&, int folder)> make;
    } cases[] = {
        {"names that are not UTF-8",
         [](UninstallSandbox&, int folder) {
             return ::mkdirat(folder, "Film\xff", 0755) == 0 && MakeFileAt(folder, "Film\xff/Look.f1s")
                    && MakeFileAt(folder, "Look\xff.f1s");
         }},
        {"a folder made read-only",
         [](UninstallSandbox& sandbox, int) {
             sandbox.MakeFile("share/read-only/file");
             return ::chmod(QFile::encodeName(sandbox.Path("share/read-only")).constData(), 0500) == 0
                    && ::chmod(QFile::encodeName(sandbox.Path("share")).constData(), 0500) == 0;
         }},
        {"an immutable file", [](UninstallSandbox&, int folder) { return SetStuck(folder, true); }},
        {"an immutable folder",
         [](UninstallSandbox& sandbox, int) {
             sandbox.MakeFile("share/stuck/file");
             return SetFolderStuck(sandbox.Path("share/stuck"), true);
         }},
        {"an append-only file and folder",
         [](UninstallSandbox& sandbox, int) {
             return SetAppendOnly(sandbox.MakeFile("share/growing/file"), true)
                    && SetAppendOnly(sandbox.Path("share/growing"), true);
         }},
        {"a tree deeper than a path may be long", [](UninstallSandbox&, int folder) { return MakeChain(folder, 3000); }},
        {"another user's files in a folder only that user may open",
         [](UninstallSandbox& sandbox, int) {
             const QString folder = sandbox.MakeFolder("home/theirs");
             const QString file = sandbox.MakeFile("home/theirs/file");
             return ::geteuid() == 0 && Nobody().user != 0 && GiveTo(file, Nobody()) && GiveTo(folder, Nobody())
                    && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
         }},
        {"a link to a folder outside",
         [&](UninstallSandbox& sandbox, int) {
             sandbox.MakeLink("home/elsewhere", outside.filePath("kept"));
             return true;
         }},
    };
    QStringList notMade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<UninstallSandbox> sandbox(std::in_place);
        const QString root = sandbox->Path("");
        const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        const bool made = c.make(*sandbox, folder);
        ::close(folder);

        sandbox.reset();

        EXPECT_FALSE(QFileInfo::exists(root)) << root.toStdString();
        if (!made)
            notMade << c.what;
    }
    EXPECT_TRUE(QFileInfo::exists(kept)) << "what a link led to";
    if (!notMade.isEmpty())
        GTEST_SKIP() << "could not be made here: " << notMade.join(", ").toStdString();
}

} // namespace
