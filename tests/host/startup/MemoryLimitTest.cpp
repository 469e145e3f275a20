#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/XcbTestConnection.h"

namespace {

// The program, started on one ordinary photo under an address-space limit (`ulimit -v`,
// kibibytes) as a shared machine sets it, with settings and data folders of its own, asked
// for a picture of its screen once it has settled (OMBREL_SCREENSHOT), which ends it.
struct LimitedRun
{
    LimitedRun(const QString& photo, int limitKib)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("XDG_CACHE_HOME", folder.filePath("cache"));
        environment.insert("TMPDIR", folder.path());
        environment.insert("OMBREL_SCREENSHOT", screenshot);
        program.setProcessEnvironment(environment);
        program.start("bash", {"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitKib),
                               QStringLiteral(OMBREL_PROGRAM), photo});
        // A picture comes within seconds of the start.
        ended = program.waitForFinished(100000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        errors = QString::fromUtf8(program.readAllStandardError());
    }

    TempFolder folder;
    const QString screenshot = folder.filePath("screen.png");
    QProcess program;
    bool ended = false;
    QString errors;
};

// Runs under Xvfb (host_memory_limit_under_xvfb). A limit of 1 GB leaves an ordinary photo
// room to open, or at least to be refused in words: the program neither dies by a signal
// nor lets running short of memory escape from an event, and shows its window with the
// photo or the refusal until the picture of it is taken.
TEST(MemoryLimit, TheProgramShowsAnOrdinaryPhotoOrItsRefusalUnderAnAddressSpaceLimit)
{
    if (!XcbTestConnection().Ok())
        GTEST_SKIP() << "no X display";
    TempFolder photos;
    TestJpegOptions photo;
    photo.width = 2560;
    photo.height = 1600;
    photo.quality = 90;
    const QString path = photos.filePath("holiday.jpg");
    WriteTestJpeg(path, photo);

    LimitedRun run(path, 1000000);
    ASSERT_TRUE(run.ended) << "the program did not end: " << run.errors.toStdString();
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << run.program.exitCode() << ": " << run.errors.toStdString();
    EXPECT_EQ(run.program.exitCode(), 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("exception")) << run.errors.toStdString();
    EXPECT_GT(QFileInfo(run.screenshot).size(), 0) << "no picture of the screen: " << run.errors.toStdString();
}

} // namespace
