#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/root/ChannelUserPart.h"
#include "uninstaller/shared/UninstallReport.h"
#include "uninstaller/user/LocalUserPart.h"
#include "uninstaller/user/UserPartServer.h"

namespace {

struct Frame
{
    char kind;
    QStringList texts;
};

// A user's part that answers whatever it is asked with the frames given, in a child process
// of its own, and ends; the root part's side talks to it over a socket pair.
class ScriptedUserPart
{
public:
    explicit ScriptedUserPart(const std::vector<Frame>& answers)
    {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(sockets[0]);
            PartChannel channel(sockets[1]);
            for (const Frame& frame : answers)
                channel.Send(frame.kind, frame.texts);
            ::_exit(0);
        }
        ::close(sockets[1]);
        root_ = sockets[0];
    }

    // The root part's side; it owns the socket.
    ChannelUserPart RootSide() const { return ChannelUserPart(root_, child_); }

private:
    pid_t child_ = -1;
    int root_ = -1;
};

// Whatever the user's part sends, the root part keeps no more than its bounds: a question's
// answer larger than a word ends the talk (nothing was asked, so nothing goes), a flood of
// lines keeps a few hundred and counts the rest, a long line is cut, and an answer about
// files it was not asked about counts for nothing.
TEST(PartChannel, TheRootPartKeepsWhatItHearsBounded)
{
    {
        SCOPED_TRACE("an answer larger than a word");
        ScriptedUserPart user({{PartChannel::Answer, {QString(1000, 'y')}}});
        ChannelUserPart root = user.RootSide();

        EXPECT_FALSE(root.Ask("Uninstall", "Are you sure?").has_value());
        EXPECT_EQ(root.Finish(0), ChannelUserPart::CouldNotAsk);
    }
    {
        SCOPED_TRACE("a flood of lines, a long one, and answers beyond the files asked about");
        QStringList flood = {QStringLiteral("7")};
        for (int i = 0; i < 10000; ++i)
            flood.append(QStringLiteral("Shared component files: refused to delete '/opt/f%1'").arg(i));
        flood[1] = QString(1000000, 'x');
        ScriptedUserPart user({{PartChannel::Answer, {"yes"}},
                               {PartChannel::Failures, flood},
                               {PartChannel::Removed, {"0", "/home/u/preset"}},
                               {PartChannel::Answers, {"1x1111"}}});
        ChannelUserPart root = user.RootSide();

        EXPECT_EQ(root.Ask("Uninstall", "Are you sure?"), std::optional<bool>(true));
        const UserWork work = root.Work("Ombrel", {"/a", "/b", "/c"});

        EXPECT_TRUE(work.done);
        EXPECT_EQ(work.failures.size(), UninstallReport::MostKept);
        EXPECT_EQ(work.omittedFailures, 7 + 10000 - UninstallReport::MostKept);
        EXPECT_EQ(work.failures.first().size(), PartChannel::MostLineLength + 3);
        EXPECT_EQ(work.removed, QStringList({"/home/u/preset"}));
        EXPECT_EQ(work.remove, std::vector<bool>({true, false, true}));
        EXPECT_EQ(root.Finish(4), 4);
    }
}

// The user's part's side answers each request of the root part through the part that runs
// in its process, and the root part hears the same as it would in one process.
TEST(PartChannel, BothSidesTellEachOtherTheWholeRun)
{
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(sockets[0]);
        // No store and no data folder: nothing of the user's is there to change.
        LocalUserPart part{QString(), QString()};
        ::_exit(UserPartServer(sockets[1], part).Serve() ? 0 : 1);
    }
    ::close(sockets[1]);
    ChannelUserPart root(sockets[0], child);

    root.Show(UserPart::Box::Information, "Uninstall", "Shown on standard error");
    const std::optional<bool> yes = root.Ask("Uninstall", "Are you sure?");
    const UserWork work = root.Work("Ombrel", {"/a"});

    EXPECT_EQ(yes, std::optional<bool>(false)); // nobody to say Yes
    EXPECT_TRUE(work.done);
    EXPECT_EQ(work.remove, std::vector<bool>({false}));
    EXPECT_TRUE(work.failures.isEmpty());
    EXPECT_EQ(root.Finish(0), 0);
}

} // namespace
