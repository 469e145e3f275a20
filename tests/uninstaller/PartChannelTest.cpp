#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/root/ChannelUserPart.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/files/SystemCalls.h"
#include "uninstaller/files/UninstallReport.h"
#include "uninstaller/user/LocalUserPart.h"
#include "uninstaller/user/UserPartServer.h"

namespace {

struct Frame
{
    char kind;
    QStringList texts;
};

// What a scripted user's part does once it has sent its frames and its tail of bytes.
enum class Then
{
    End,
    // Stays for ever, answering nothing more.
    Stay,
    // Ends, but another process (of the same user) has seized it with ptrace first and
    // never reaps it: nobody else can, while that process lives.
    EndHeld,
    // Stays, seized as EndHeld is: killed, it ends but is not reaped either.
    StayHeld,
    // Its main thread ends, and a thread it started stays for ever: the process has not ended,
    // though its state in /proc says its first thread is a zombie.
    ThreadStays
};

bool IsHeld(Then then)
{
    return then == Then::EndHeld || then == Then::StayHeld;
}

// A user's part that answers whatever it is asked with the frames given, in a child process
// of its own, then writes the bytes of tail and does what then says; the root part's side
// talks to it over a socket pair.
class ScriptedUserPart
{
public:
    explicit ScriptedUserPart(const std::vector<Frame>& answers, Then then = Then::End,
                              const QByteArray& tail = QByteArray())
    {
        int sockets[2];
        int seized[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0 || ::pipe2(seized, O_CLOEXEC) != 0)
            return;
        // A scripted part may answer before it is asked, before the root side is made. The
        // system names the sender of bytes only where the receiving end asked for it when
        // they were sent, so that end asks before the part exists, as the real part, which
        // speaks only when spoken to, always finds it.
        const int passCredentials = 1;
        if (::setsockopt(sockets[0], SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(sockets[0]);
            char held = 'y';
            if (IsHeld(then) && (::read(seized[0], &held, 1) != 1 || held != 'y'))
                ::_exit(3);
            PartChannel channel(sockets[1]);
            // One that ends once held answers only when it is asked: had it ended first, the
            // root side could not even hand it the question.
            char asked = 0;
            QStringList question;
            if (IsHeld(then) && !channel.Receive(asked, question, 1 << 20, -1))
                ::_exit(3);
            for (const Frame& frame : answers)
                channel.Send(frame.kind, frame.texts);
            if (!tail.isEmpty() && ::write(sockets[1], tail.constData(), static_cast<size_t>(tail.size())) < 0)
                ::_exit(3);
            while (then == Then::Stay || then == Then::StayHeld)
                ::pause();
            if (then == Then::ThreadStays) {
                std::thread([] {
                    for (;;)
                        ::pause();
                }).detach();
                ::syscall(SYS_exit, 0); // this thread alone
            }
            ::_exit(0);
        }
        ::close(sockets[1]);
        root_ = sockets[0];
        if (IsHeld(then)) {
            tracer_ = ::fork();
            if (tracer_ == 0) {
                const char held = ::ptrace(PTRACE_SEIZE, child_, nullptr, nullptr) == 0 ? 'y' : 'n';
                if (::write(seized[1], &held, 1) != 1 || ::write(seized[1], &held, 1) != 1)
                    ::_exit(3);
                for (;;)
                    ::pause();
            }
            // The tracer tells the part and this process alike.
            char held = 'n';
            held_ = ::read(seized[0], &held, 1) == 1 && held == 'y';
        }
        ::close(seized[0]);
        ::close(seized[1]);
    }
    ~ScriptedUserPart()
    {
        if (tracer_ > 0) {
            ::kill(tracer_, SIGKILL);
            ::waitpid(tracer_, nullptr, 0);
        }
        // A part the root side did not reap is still this process's child: it goes now.
        siginfo_t state = {};
        if (child_ > 0 && ::waitid(P_PID, static_cast<id_t>(child_), &state, WEXITED | WNOHANG | WNOWAIT) == 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    ScriptedUserPart(const ScriptedUserPart&) = delete;
    ScriptedUserPart& operator=(const ScriptedUserPart&) = delete;

    // Whether the tracer holds the part (Then::EndHeld, Then::StayHeld).
    bool Held() const { return held_; }
    // The root part's side; it owns the socket.
    ChannelUserPart RootSide(const UserPartWaits& waits = UserPartWaits()) const
    {
        return ChannelUserPart(root_, child_, -1, waits);
    }

private:
    pid_t child_ = -1;
    pid_t tracer_ = -1;
    bool held_ = false;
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
        EXPECT_EQ(root.Finish(0), ExitStatus::NobodyAsked);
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
        LocalUserPart part{QString(), QString(), QString()};
        ::_exit(UserPartServer(sockets[1], part).Serve() ? 0 : 1);
    }
    ::close(sockets[1]);
    ChannelUserPart root(sockets[0], child);

    root.Show(UserPart::Box::Information, "Uninstall", "Shown on standard error", "");
    const std::optional<bool> yes = root.Ask("Uninstall", "Are you sure?");
    const UserWork work = root.Work("Ombrel", {"/a"});

    EXPECT_EQ(yes, std::optional<bool>(false)); // nobody to say Yes
    EXPECT_TRUE(work.done);
    EXPECT_EQ(work.remove, std::vector<bool>({false}));
    EXPECT_TRUE(work.failures.isEmpty());
    EXPECT_EQ(root.Finish(0), 0);
}

// Waits short enough for a test where a case waits them out: each wait's end is what is
// shown, not its length. Those a case expects met are not shortened, or a loaded machine
// would run them out first: the scripted part answers a question as soon as it runs, and a
// killed part ends as soon as it runs again; a minute for the answer runs out only where it
// never comes.
UserPartWaits ShortWaits()
{
    UserPartWaits waits;
    waits.person = 60 * 1000;
    waits.work = 300;
    waits.frame = 300;
    waits.ending = 300;
    return waits;
}

// Takes pidfd_open() away while it lives, as a container's filter or an older kernel does.
class WithoutPidfds
{
public:
    WithoutPidfds() : saved_(SystemCalls::PidfdOpen)
    {
        SystemCalls::PidfdOpen = [](pid_t, unsigned int) {
            errno = ENOSYS;
            return -1;
        };
    }
    ~WithoutPidfds() { SystemCalls::PidfdOpen = saved_; }
    WithoutPidfds(const WithoutPidfds&) = delete;
    WithoutPidfds& operator=(const WithoutPidfds&) = delete;

private:
    int (*saved_)(pid_t, unsigned int);
};

// Every wait of the root part's on the user's part ends: on a frame that stops halfway, on
// work that never comes, on a message larger than the socket holds that the part never takes,
// on a part that has ended but that another process holds (so that it cannot be reaped), and
// on a part that stays, with or without a pidfd to wait on, one thread of it or all. What the run ends with says what
// was left undone, and root's line says what became of the part: one held once it has ended,
// by itself or once killed, is not said to live on.
TEST(PartChannel, EveryWaitOnTheUserPartEnds)
{
    // Half of a frame's header: its length's first bytes.
    const QByteArray halfAFrame("\x05\x00", 2);
    struct Case
    {
        const char* name;
        std::vector<Frame> answers;
        Then then;
        QByteArray tail;
        bool askFirst;
        bool answered;
        bool work;
        bool largeMessage;
        bool pidfds;
        int exitCode;
        const char* line; // a part of root's last line, when one is looked for
    };
    const char* const endedHeld = "could not be reaped: it has ended";
    const Case cases[] = {
        {"half of a frame, then nothing", {}, Then::Stay, halfAFrame, true, false, false, false, true,
         ExitStatus::NobodyAsked, nullptr},
        {"an answer, then no work", {{PartChannel::Answer, {"yes"}}}, Then::Stay, {}, true, true, true, false, true,
         ExitStatus::Finished, nullptr},
        {"an answer, then a large message never taken", {{PartChannel::Answer, {"yes"}}}, Then::Stay, {}, true, true,
         false, true, true, ExitStatus::Finished, nullptr},
        {"an answer, then an end held by a tracer", {{PartChannel::Answer, {"yes"}}}, Then::EndHeld, {}, true, true,
         false, false, true, ExitStatus::StepsFailed, endedHeld},
        {"an answer, then an end held by a tracer, without a pidfd", {{PartChannel::Answer, {"yes"}}}, Then::EndHeld,
         {}, true, true, false, false, false, ExitStatus::StepsFailed, endedHeld},
        {"an answer, then a stay held by a tracer", {{PartChannel::Answer, {"yes"}}}, Then::StayHeld, {}, true, true,
         false, false, true, ExitStatus::StepsFailed, endedHeld},
        {"an answer, then a stay held by a tracer, without a pidfd", {{PartChannel::Answer, {"yes"}}},
         Then::StayHeld, {}, true, true, false, false, false, ExitStatus::StepsFailed, endedHeld},
        {"nothing, without a pidfd", {}, Then::Stay, {}, false, false, false, false, false,
         ExitStatus::Finished, nullptr},
        {"an end, without a pidfd", {}, Then::End, {}, false, false, false, false, false,
         ExitStatus::Finished, nullptr},
        {"a main thread's end while another thread stays, without a pidfd", {}, Then::ThreadStays, {}, false, false,
         false, false, false, ExitStatus::Finished, "it did not end once the talk was over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WithoutPidfds> withoutPidfds(c.pidfds ? nullptr : new WithoutPidfds);
        ScriptedUserPart user(c.answers, c.then, c.tail);
        if (IsHeld(c.then) && !user.Held()) {
            std::printf("left out: this process may not trace its own child processes\n");
            continue;
        }
        ChannelUserPart root = user.RootSide(ShortWaits());

        if (c.askFirst) {
            EXPECT_EQ(root.Ask("Uninstall", "Are you sure?").has_value(), c.answered);
        }
        if (c.work) {
            EXPECT_FALSE(root.Work("Ombrel", {"/a"}).done);
        }
        if (c.largeMessage)
            root.Show(UserPart::Box::Warning, "Uninstall", "These steps failed:", QString(4 * 1024 * 1024, 'x'));

        testing::internal::CaptureStderr();
        const int exitCode = root.Finish(ExitStatus::Finished);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(exitCode, c.exitCode) << said;
        if (c.line) {
            EXPECT_NE(said.find(c.line), std::string::npos) << said;
        }
    }
}

// The statuses the child that starts the user's part ends with when it cannot (126: it could
// not become the user) are explained only when the child said so on its pipe; a part that
// chose the same status itself is said to have ended with its own.
TEST(PartChannel, AStatusIsExplainedOnlyWhenTheStarterSaidIt)
{
    for (const bool starterSaidIt : {true, false}) {
        SCOPED_TRACE(starterSaidIt ? "the starter said it" : "the part chose it");
        int sockets[2];
        int report[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const unsigned char status = ExitStatus::CouldNotBecome;
            if (starterSaidIt && ::write(report[1], &status, 1) != 1)
                ::_exit(3);
            ::_exit(ExitStatus::CouldNotBecome);
        }
        ::close(sockets[1]);
        ::close(report[1]);
        ChannelUserPart root(sockets[0], child, -1, ShortWaits(), report[0]);

        EXPECT_FALSE(root.Ask("Uninstall", "Are you sure?").has_value());
        testing::internal::CaptureStderr();
        EXPECT_EQ(root.Finish(ExitStatus::Finished), ExitStatus::NobodyAsked);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_NE(said.find(starterSaidIt ? "(status 126: it could not become the user who started the uninstaller)"
                                          : "(status 126, its own)"),
                  std::string::npos)
            << said;
    }
}

} // namespace
