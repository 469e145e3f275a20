#include <QFile>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "InProcessUninstall.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

const QString ComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3/Ombrel");

// Two places of listed files the uninstall reads: a manual in the product's shared data
// folder, which is read to tell whether it is the installation's, to name it, as nothing there
// goes, and a file outside the product's folders that the user's list of shared-component
// files names, which is read before it is removed.
const char* const Manual = "prefix/share/Caskel/Ombrel/Product Manual.pdf";
const char* const ComponentFile = "prefix/lib/Brevane/Quindle 3/ombrel-only.so";
const char* const Places[] = {Manual, ComponentFile};

// The record of an install that wrote both files with these bytes, saying what each was.
void InstallBoth(const UninstallSandbox& sandbox)
{
    InstallationRecord record;
    record.product = QStringLiteral("Ombrel");
    record.prefix = sandbox.Path("prefix");
    record.programFolder = sandbox.Path("prefix/lib/Caskel/Ombrel");
    record.format = InstallationKey::FormatWithIdentities;
    for (const char* file : Places) {
        QFile written(sandbox.MakeFile(file));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("what the install wrote") > 0);
        written.close();
        record.files.append(sandbox.Path(file));
        record.identities.insert(sandbox.Path(file), FileIdentity::OfPath(sandbox.Path(file)));
    }
    ASSERT_TRUE(record.Write(sandbox.Path("etc/xdg")));
    sandbox.Registry().WriteRegistryText(RegistryRoot::CurrentUser, ComponentFiles, "1", sandbox.Path(ComponentFile));
}

// Watches a file for being opened or read.
class OpenWatch
{
public:
    explicit OpenWatch(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS | IN_DONT_FOLLOW);
    }
    ~OpenWatch() { ::close(fd_); }
    bool IsWatching() const { return fd_ >= 0; }
    // What happened to it since the watch began (IN_OPEN, IN_ACCESS).
    uint32_t Seen() const
    {
        alignas(inotify_event) char events[4096];
        uint32_t seen = 0;
        const ssize_t size = ::read(fd_, events, sizeof events);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen |= event->mask;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return seen;
    }

private:
    int fd_;
};

bool LinesName(const UninstallReport& report, const QString& path, const QString& why)
{
    for (const QString& line : report.Lines()) {
        if (line.contains(QStringLiteral("'%1': it %2").arg(path, why)))
            return true;
    }
    return false;
}

// A listed place can hold anything by the time the uninstall runs: another user's copy of
// the file, a file far larger than the install wrote, a pipe, a device. Each is judged
// before a byte of it is read, and what its status shows not to be the install's is not even
// opened: it stays and, where it is not the user's own changed file, is named with the
// reason. The file as installed is read, and goes, but from the shared data folder, where it
// stays and is named.
TEST(ListedFile, IsJudgedBeforeAByteOfItIsRead)
{
    enum class Put
    {
        Nothing,
        OthersCopy,
        LargerFile,
        Pipe,
        Device
    };
    // Why a line names what stays, at each place (none: no line names it).
    struct Case
    {
        const char* name;
        Put put;
        const char* named[2];
    };
    const Case cases[] = {
        {"as installed", Put::Nothing, {"lies in", nullptr}},
        {"another user's copy", Put::OthersCopy, {"belongs to the user", "belongs to the user"}},
        // The user's own look saved over a factory one stays without a word, as any
        // changed file of theirs does there.
        {"a file far larger than the install wrote", Put::LargerFile,
         {nullptr, "is no longer what the installation wrote"}},
        {"a pipe", Put::Pipe, {"is a named pipe, not a file", "is a named pipe, not a file"}},
        {"a device that reads as endless zeros", Put::Device, {"is a device, not a file", "is a device, not a file"}},
    };
    bool leftOut = false;
    for (const Case& c : cases) {
        const bool needsRoot = c.put == Put::OthersCopy || c.put == Put::Device;
        if (needsRoot && (::geteuid() != 0 || Nobody().user == 0)) {
            leftOut = true;
            continue;
        }
        for (const int at : {0, 1}) {
            const char* place = Places[at];
            SCOPED_TRACE(std::string(c.name) + " at " + place);
            UninstallSandbox sandbox;
            InstallBoth(sandbox);
            const QString path = sandbox.Path(place);
            const QByteArray bytes = QFile::encodeName(path);
            if (c.put == Put::OthersCopy) {
                ASSERT_TRUE(GiveTo(path, Nobody()));
            } else if (c.put == Put::LargerFile) {
                ASSERT_EQ(::truncate(bytes.constData(), qint64(256) << 20), 0);
            } else if (c.put == Put::Pipe) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_EQ(::mkfifo(bytes.constData(), 0644), 0);
            } else if (c.put == Put::Device) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_EQ(::mknod(bytes.constData(), S_IFCHR | 0644, makedev(1, 5)), 0);
            }
            const OpenWatch watch(path);
            ASSERT_TRUE(watch.IsWatching());

            const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

            const bool read = c.put == Put::Nothing;
            EXPECT_EQ(sandbox.Exists(place), !read || place == Manual) << report.Lines().join('\n').toStdString();
            const uint32_t seen = watch.Seen();
            EXPECT_EQ((seen & IN_ACCESS) != 0, read) << "read";
            EXPECT_EQ((seen & IN_OPEN) != 0, read) << "opened";
            if (c.named[at])
                EXPECT_TRUE(LinesName(report, path, QString::fromLatin1(c.named[at])))
                    << report.Lines().join('\n').toStdString();
            else
                EXPECT_TRUE(report.Lines().filter(path).isEmpty()) << report.Lines().join('\n').toStdString();
        }
    }
    if (leftOut)
        GTEST_SKIP() << "another user's copy and a device need root and the user nobody; the other cases passed";
}

// Hands every open of one file to a listener first (fanotify), which swaps another file
// into its place the first time, before the open goes on: the uninstall judges and reads
// the file it opened, and its name holds another one by the time it is removed. Without a
// replacement, the name is removed instead, as by someone else.
class SwapOnOpen
{
public:
    SwapOnOpen(const QString& path, const QString& replacement)
        : path_(QFile::encodeName(path)), replacement_(QFile::encodeName(replacement)),
          fd_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0
            || ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path_.constData()) != 0)
            return;
        listener_ = std::thread([this] { Listen(); });
    }
    ~SwapOnOpen()
    {
        if (listener_.joinable()) {
            [[maybe_unused]] const ssize_t written = ::write(stop_[1], "x", 1);
            listener_.join();
        }
        for (int fd : {fd_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool IsListening() const { return listener_.joinable(); }
    bool Swapped() const { return swapped_; }

private:
    void Listen()
    {
        for (;;) {
            pollfd waits[] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0)
                return;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t size = ::read(fd_, buffer, sizeof buffer);
            const auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
            for (ssize_t left = size; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (!swapped_)
                    swapped_ = (replacement_.isEmpty() ? ::unlink(path_.constData())
                                                       : ::rename(replacement_.constData(), path_.constData()))
                               == 0;
                const fanotify_response allow = {event->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t written = ::write(fd_, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    QByteArray path_;
    QByteArray replacement_;
    int fd_;
    int stop_[2] = {-1, -1};
    std::atomic<bool> swapped_{false};
    std::thread listener_;
};

// A listed file replaced between the check that read it and its removal: what stands there
// now was never judged and stays, and the line says what happened in plain words, never as
// an error of the system's. (The shared data folder's manual is never removed.)
TEST(ListedFile, ReplacedAfterItWasJudgedStaysAndIsNamedSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the listener that swaps the file in mid-open (fanotify) is root's";
    for (const char* place : {ComponentFile}) {
        SCOPED_TRACE(place);
        UninstallSandbox sandbox;
        InstallBoth(sandbox);
        const QString path = sandbox.Path(place);
        QFile replacement(sandbox.MakeFile("prefix/replacement"));
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly) && replacement.write("put there meanwhile") > 0);
        replacement.close();
        SwapOnOpen swap(path, replacement.fileName());
        if (!swap.IsListening())
            GTEST_SKIP() << "the system lets no listener hold a file's opening (fanotify): " << std::strerror(errno);

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        ASSERT_TRUE(swap.Swapped()) << report.Lines().join('\n').toStdString();
        EXPECT_EQ(BytesOf(path), QByteArray("put there meanwhile"));
        EXPECT_TRUE(LinesName(report, path, QStringLiteral("was replaced while it was being removed")))
            << report.Lines().join('\n').toStdString();
        EXPECT_TRUE(report.Lines().filter(QString::fromLocal8Bit(std::strerror(EAGAIN))).isEmpty())
            << report.Lines().join('\n').toStdString();
    }
}

// A listed file someone else removed between the check that read it and its removal was not
// left: nothing stands there, and no line says that something does.
TEST(ListedFile, RemovedMeanwhileIsNotNamedAsLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the listener that removes the file in mid-open (fanotify) is root's";
    for (const char* place : Places) {
        SCOPED_TRACE(place);
        UninstallSandbox sandbox;
        InstallBoth(sandbox);
        const QString path = sandbox.Path(place);
        SwapOnOpen removal(path, QString());
        if (!removal.IsListening())
            GTEST_SKIP() << "the system lets no listener hold a file's opening (fanotify): " << std::strerror(errno);

        const UninstallReport report = UninstallInProcess(sandbox, "Ombrel");

        ASSERT_TRUE(removal.Swapped()) << report.Lines().join('\n').toStdString();
        EXPECT_FALSE(sandbox.Exists(place));
        EXPECT_TRUE(report.Lines().filter(path).isEmpty()) << report.Lines().join('\n').toStdString();
    }
}

} // namespace
