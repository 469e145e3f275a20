#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdlib>

#include "application/TerminationSignals.h"
#include "host/RunTestSupport.h"
#include "support/TempFolder.h"

namespace {

// The files a clean exit removes: the single-instance segment's and its semaphore's keys.
QStringList InstanceFiles(const QString& folder)
{
    return QDir(folder).entryList({"qipc_sharedmemory_*", "qipc_systemsem_*"}, QDir::Files | QDir::System);
}

// The program (or a command around it) started in a private session with its temporary
// files in a folder of their own, once the program has claimed its single instance.
class StartedProgram
{
public:
    StartedProgram(const QString& command, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", temporaries.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(command, arguments);
        started = process.waitForStarted(10000) &&
                  QTest::qWaitFor([&] { return InstanceFiles(temporaries.path()).size() == 2; }, 20000);
    }

    QStringList InstanceFilesLeft() const { return InstanceFiles(temporaries.path()); }

    PrivateSession session;
    TempFolder temporaries;
    QProcess process;
    bool started = false;
};

// A TERM from the session's end or an INT from the terminal ends the program as Exit does
// (the keys of its segment and semaphore, which outlive a process a signal kills outright,
// go) and then by that very signal, as a shell expects of a program it ended.
TEST(TerminationSignals, EndTheProgramAsExitDoesAndThenByTheSignal)
{
    const struct
    {
        const char* name;
        int signal;
    } cases[] = {{"TERM", SIGTERM}, {"INT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartedProgram program(QStringLiteral(OMBREL_PROGRAM), {});
        ASSERT_TRUE(program.started) << "the program never claimed its instance";

        ::kill(static_cast<pid_t>(program.process.processId()), c.signal);
        ASSERT_TRUE(program.process.waitForFinished(20000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(program.process.exitCode(), c.signal) << "the signal that ended it";
        EXPECT_EQ(program.InstanceFilesLeft(), QStringList());
    }
}

// Ctrl-C on the program inside a shell loop ends the loop: the terminal's INT reaches the
// shell and the program, and the shell goes on only when the program survived the signal.
TEST(TerminationSignals, CtrlCOnTheProgramEndsTheShellLoopAroundIt)
{
    // setsid: a process group of its own, as the terminal's foreground job is.
    StartedProgram loop(QStringLiteral("setsid"),
                        {"bash", "-c", "for round in 1 2; do \"$0\"; echo \"went on after $?\"; done",
                         QStringLiteral(OMBREL_PROGRAM)});
    ASSERT_TRUE(loop.started) << "the program never claimed its instance";
    QByteArray output;
    const auto wentOn = [&] {
        output += loop.process.readAllStandardOutput();
        return output.contains("went on");
    };

    ::kill(-static_cast<pid_t>(loop.process.processId()), SIGINT);
    const bool answered =
        QTest::qWaitFor([&] { return wentOn() || loop.process.state() == QProcess::NotRunning; }, 20000);
    if (loop.process.state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(loop.process.processId()), SIGKILL);
        loop.process.waitForFinished(10000);
    }
    EXPECT_TRUE(answered) << "the loop neither ended nor went on";
    EXPECT_FALSE(wentOn()) << output.toStdString();
    EXPECT_EQ(loop.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(loop.process.exitCode(), SIGINT) << "the signal that ended the shell";
}

// A signal whose wake-up no event loop has seen, as one that comes while the windows
// close, is still the one the program ends by once they have. In a child process: the
// request it raises is never withdrawn.
TEST(TerminationSignalsDeathTest, ASignalThatCameWhileNoEventLoopRanEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals terminationSignals;
            ::raise(SIGTERM);
            const int taken = terminationSignals.RestoreDefaultActions();
            if (taken != SIGTERM)
                std::_Exit(taken);
            TerminationSignals::EndProgramBy(taken);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
