#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "host/startup/CommandLineOptions.h"

namespace {

// The toolkit's own options and their values are the toolkit's; everything else, an option
// of the toolkit's without its value among it, is the program's to answer.
TEST(CommandLineOptions, TheToolkitsOwnOptionsAreLeftToIt)
{
    const struct
    {
        QStringList arguments;
        QStringList left;
    } cases[] = {
        {{"-platform", "offscreen", "one.jpg"}, {"one.jpg"}},
        {{"--platform", "offscreen", "--bogus"}, {"--bogus"}},
        {{"-reverse", "-style=fusion", "-stylesheet", "a.qss", "two.jpg"}, {"two.jpg"}},
        {{"-display", ":1", "-name", "camera", "-sync"}, {}},
        {{"one.jpg", "-platform"}, {"one.jpg", "-platform"}},
        {{"-bogus", "offscreen"}, {"-bogus", "offscreen"}},
        {{"-", "-platformx"}, {"-", "-platformx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(WithoutToolkitOptions(c.arguments), c.left);
    }
}

// Every option is answered before anything needs a display: with none to be had (no X, no
// Wayland, no platform named) the program still answers, and never aborts in the toolkit.
TEST(CommandLineOptions, OptionsAreAnsweredWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const struct
    {
        QStringList arguments;
        int exitCode;
        const char* output;
        const char* refused;
    } cases[] = {
        {{"--help"}, 0, "Usage: ombrel [PHOTO|FOLDER ...]\n", nullptr},
        {{"--version"}, 0, "Ombrel ", nullptr},
        {{"--bogus"}, 2, "", "--bogus"},
        {{"one.jpg", "-"}, 2, "", "-"},
        {{"-platform", "offscreen", "--bogus"}, 2, "", "--bogus"},
        {{"one.jpg", "-platform"}, 2, "", "-platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(OMBREL_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QString error = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(*c.output ? output.startsWith(c.output) : output.isEmpty()) << output.toStdString();
        const QString expectedError =
            c.refused ? QStringLiteral("ombrel: unknown option '%1'\nUsage: ombrel [PHOTO|FOLDER ...]\n").arg(c.refused)
                      : QString();
        EXPECT_EQ(error, expectedError) << error.toStdString();
    }
}

} // namespace
