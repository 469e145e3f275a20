#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "formats/codec/ImageDecoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/model/BVImageBuffer.h"
#include "platform/FileNameRules.h"
#include "platform/OpenFolder.h"
#include "support/RunAgainInUserNamespace.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// The customary unprivileged user, there on every system.
constexpr uid_t OtherUser = 65534;

// The calling thread alone becomes user (raw system calls: the C library's wrappers would
// change every thread of the process). False where the system refuses.
bool BecomeUserOnThisThread(uid_t user)
{
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, user, user, user) == 0
           && ::syscall(SYS_setresuid, user, user, user) == 0;
}

// Runs work on a thread of its own that is user; false, without running it, where the
// process may not change users (it is not the superuser).
bool RunAsUser(uid_t user, const std::function<void()>& work)
{
    bool ran = false;
    std::thread thread([&] {
        if (!BecomeUserOnThisThread(user))
            return;
        ran = true;
        work();
    });
    thread.join();
    return ran;
}

void SetMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

// Another user's process that watches a folder it may write into and, the moment an entry
// whose name starts with a dot is made there (a save's temporary file), renames a link
// to victim over it. Only system calls run in the forked process.
class LinkSwapper
{
public:
    LinkSwapper(const QString& folder, const QString& victim)
    {
        const QByteArray folderName = QFile::encodeName(folder);
        const QByteArray victimName = QFile::encodeName(victim);
        int ready[2];
        int stop[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            Watch(folderName.constData(), victimName.constData(), ready[1], stop[0]);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char answer = 0;
        watching_ = child_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LinkSwapper() { Stop(); }

    bool Watching() const { return watching_; }

    // Ends the watch; how many links it put in place.
    int Stop()
    {
        if (child_ <= 0)
            return swaps_;
        ::close(stop_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        swaps_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        return swaps_;
    }

private:
    [[noreturn]] static void Watch(const char* folder, const char* victim, int ready, int stop)
    {
        const int directory = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        const bool set = directory >= 0 && watch >= 0 && BecomeUserOnThisThread(OtherUser)
                         && ::inotify_add_watch(watch, folder, IN_CREATE) >= 0;
        const char answer = set ? '1' : '0';
        if (::write(ready, &answer, 1) != 1 || !set)
            ::_exit(0);
        int swaps = 0;
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd waits[2] = {{watch, POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 || (waits[1].revents != 0 && waits[0].revents == 0))
                ::_exit(swaps);
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || event->name[0] != '.' || std::strcmp(event->name, ".swap") == 0)
                    continue;
                ::unlinkat(directory, ".swap", 0);
                if (::symlinkat(victim, directory, ".swap") == 0
                    && ::renameat(directory, ".swap", directory, event->name) == 0 && swaps < 100)
                    ++swaps;
            }
        }
    }

    pid_t child_ = -1;
    int stop_ = -1;
    bool watching_ = false;
    int swaps_ = 0;
};

// A photo of the given size written as the program writes photos.
QString WritePhoto(const QString& path, int width, int height)
{
    TestJpegOptions options;
    options.width = width;
    options.height = height;
    WriteTestJpeg(path, options);
    return path;
}

boost::shared_ptr<BVImageBuffer> SmallerPixels(int width, int height)
{
    auto pixels = boost::make_shared<BVImageBuffer>(0, 0, width, height, 1, 3);
    std::memset(pixels->data, 128, static_cast<size_t>(pixels->rowBytes) * height);
    return pixels;
}

// In a folder that others may also write into (a group's shared folder, without the sticky
// bit), one of them renames a link to a file of the saving user's over the save's temporary
// file as soon as it appears: the writer still writes only the file it made, and that other
// file keeps its bytes, for either container, at the photo's own size and a smaller one.
TEST(SavingIntoAFolderOthersWrite, ALinkPutInPlaceOfTheTemporaryFileNeverReachesAnotherFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user, which only the superuser can become";
    const struct
    {
        const char* name;
        const char* leaf;
        int savedWidth; // 0: the photo's own size
    } cases[] = {
        {"jpeg_at_its_size", "saved.jpg", 0},
        {"jpeg_reduced", "saved.jpg", 160},
        {"tiff_at_its_size", "saved.tif", 0},
        {"tiff_reduced", "saved.tif", 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder base;
        SetMode(base.path(), 0755);
        const QString shared = base.filePath("shared");
        ASSERT_TRUE(QDir().mkpath(shared));
        SetMode(shared, 0777);
        const QByteArray notesText = "the saving user's own notes\n";
        const QString notes = base.writeFile("notes.txt", notesText);
        const QString source = WritePhoto(base.filePath("photo.jpg"), 640, 480);
        ImageIO io;
        io.Load(source);
        const boost::shared_ptr<BVImageBuffer> pixels =
            c.savedWidth > 0 ? SmallerPixels(c.savedWidth, c.savedWidth * 3 / 4) : io.pixels;

        LinkSwapper other(shared, notes);
        ASSERT_TRUE(other.Watching()) << "the other user's watch could not be set";
        QString failure;
        int systemError = 0;
        try {
            io.Save(source, OpenFolder(shared), c.leaf, pixels, 0.9f);
        } catch (const ImageIOException& error) {
            failure = QString::fromUtf8(error.what());
            systemError = error.TargetFileSystemError();
        }
        const int swaps = other.Stop();

        const QByteArray notesNow = ReadFileBytes(notes);
        EXPECT_TRUE(notesNow == notesText) << "the other file now holds " << notesNow.size() << " bytes; the link was put "
                                           << swaps << " times; " << qPrintable(failure);
        const QFileInfo saved(shared + '/' + c.leaf);
        if (failure.isEmpty()) {
            // Saved: what lies under the name is the photo written, never the link.
            ASSERT_FALSE(saved.isSymLink());
            const auto decoder = OpenImageDecoder(saved.filePath());
            EXPECT_EQ(decoder->Width(), c.savedWidth > 0 ? c.savedWidth : 640);
        } else {
            // Refused: the target was never made, and the folder's sentence says why.
            EXPECT_FALSE(saved.exists());
            EXPECT_GT(swaps, 0) << qPrintable(failure);
            EXPECT_TRUE(FileWriteSentence(systemError, shared).contains("Another program")) << qPrintable(failure);
            EXPECT_TRUE(failure.contains("Another program")) << qPrintable(failure);
        }
    }
}

// A drop box: a folder the user may write into and enter, but not list (mode 0733). It
// takes a save as any folder does, for a user the modes bind (the superuser passes them).
TEST(SavingIntoADropBox, AFolderTheUserMayWriteButNotListTakesTheSave)
{
    TempFolder base;
    SetMode(base.path(), 0755);
    const QString dropBox = base.filePath("drop-box");
    ASSERT_TRUE(QDir().mkpath(dropBox));
    SetMode(dropBox, 0733);
    const QString source = WritePhoto(base.filePath("photo.jpg"), 64, 48);
    SetMode(source, 0644);
    const bool ran = RunAsUser(OtherUser, [&] {
        const OpenFolder folder(dropBox);
        ASSERT_TRUE(folder.IsOpen()) << std::strerror(folder.OpenError());
        EXPECT_EQ(folder.WriteProblem(1), 0);
        for (const char* leaf : {"saved.jpg", "saved.tif"}) {
            ImageIO io;
            io.Load(source);
            try {
                io.Save(source, folder, leaf, io.pixels, 0.9f);
            } catch (const ImageIOException& error) {
                ADD_FAILURE() << leaf << ": " << error.what();
            }
        }
    });
    if (!ran)
        GTEST_SKIP() << "needs a user the folder's modes bind, which only the superuser can become";
    for (const char* leaf : {"saved.jpg", "saved.tif"}) {
        const QString saved = dropBox + '/' + leaf;
        ASSERT_TRUE(QFileInfo(saved).isFile()) << leaf;
        EXPECT_EQ(QFileInfo(saved).ownerId(), OtherUser) << leaf;
        EXPECT_EQ(OpenImageDecoder(saved)->Width(), 64) << leaf;
    }
}

// Without /proc (a container, a chroot), a photo is read and saved as anywhere else.
TEST(SavingWithoutProc, ASaveNeedsNoProcFileSystem)
{
    TempFolder folder;
    const QString source = WritePhoto(folder.filePath("photo.jpg"), 64, 48);
    // An empty file system in place of /proc, for this thread alone.
    const bool ran = RunOnSmallTmpfs(QStringLiteral("/proc"), 4096, [&] {
        ASSERT_FALSE(QFileInfo::exists("/proc/self")) << "/proc is still there";
        for (const char* leaf : {"saved.jpg", "saved.tif"}) {
            try {
                ImageIO io;
                io.Load(source);
                io.Save(source, OpenFolder(folder.path()), leaf, io.pixels, 0.9f);
            } catch (const ImageIOException& error) {
                ADD_FAILURE() << leaf << ": " << error.what();
            }
        }
    });
    if (!ran) {
        RunAgainInUserNamespace();
        return;
    }
    for (const char* leaf : {"saved.jpg", "saved.tif"})
        EXPECT_EQ(OpenImageDecoder(folder.filePath(leaf))->Width(), 64) << leaf;
}

} // namespace
