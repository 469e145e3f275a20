#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

namespace {

// A number of workers the program cannot take is refused in words before anything needs a
// display, with the status of a bad argument; one it takes leaves the start as it was
// (without a display: the line that says so, and 255).
TEST(WorkerCountAtStart, AVariableThatNamesNoNumberOfWorkersIsRefusedBeforeTheDisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const struct
    {
        const char* workers;
        int exitCode;
        const char* error;
    } cases[] = {
        {"many", 2, "ombrel: OMBREL_WORKERS must be a whole number of workers from 1 to 1024, not \"many\"\n"},
        {"0", 2, "ombrel: OMBREL_WORKERS must be a whole number of workers from 1 to 1024, not \"0\"\n"},
        {"1", 255, "no X display"},
        {"", 255, "no X display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("OMBREL_WORKERS=") + c.workers);
        environment.insert(QStringLiteral("OMBREL_WORKERS"), QString::fromUtf8(c.workers));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(OMBREL_PROGRAM), {QStringLiteral("one.jpg")});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const std::string error = program.readAllStandardError().toStdString();
        if (c.exitCode == 2)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
