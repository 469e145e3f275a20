#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "host/RunTestSupport.h"
#include "support/TempFolder.h"

namespace {

// The files a clean exit removes: the single-instance segment's and its semaphore's keys.
QStringList InstanceFiles(const QString& folder)
{
    return QDir(folder).entryList({"qipc_sharedmemory_*", "qipc_systemsem_*"}, QDir::Files | QDir::System);
}

// A TERM from the session's end or an INT from the terminal ends the program as Exit does:
// the keys of its segment and semaphore, which outlive a process the signal kills, go.
TEST(TerminationSignals, EndTheProgramAsExitDoes)
{
    const struct
    {
        const char* name;
        int signal;
    } cases[] = {{"TERM", SIGTERM}, {"INT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSession session;
        TempFolder temporaries;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", temporaries.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(OMBREL_PROGRAM), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return InstanceFiles(temporaries.path()).size() == 2; }, 20000))
            << "the program never claimed its instance";

        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + c.signal);
        EXPECT_EQ(InstanceFiles(temporaries.path()), QStringList());
    }
}

} // namespace
