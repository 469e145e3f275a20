#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "host/startup/MissingDisplay.h"
#include "support/XcbTestConnection.h"

namespace {

// A display number no X server listens on.
constexpr const char* NoServer = ":987654";

QProcessEnvironment Environment(const QList<QPair<QString, QString>>& variables)
{
    QProcessEnvironment environment;
    for (const auto& variable : variables)
        environment.insert(variable.first, variable.second);
    return environment;
}

// Without an X display the program says so in one line before the toolkit aborts it; a
// platform other than X11, named on the command line or in the environment, is the
// toolkit's to answer for, and so is a Wayland session that names none.
TEST(MissingDisplay, SaysWhatIsMissingWhereTheToolkitWouldNeedX11)
{
    const struct
    {
        const char* name;
        QStringList arguments;
        QList<QPair<QString, QString>> variables;
        const char* missing; // nullptr: nothing is missing
    } cases[] = {
        {"no display at all", {}, {}, "no X display (DISPLAY is not set)"},
        {"an X display that does not answer", {"photo.jpg"}, {{"DISPLAY", NoServer}},
         "the X display \":987654\" does not open"},
        {"the offscreen platform", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, nullptr},
        {"the offscreen platform named as an option", {"-platform", "offscreen", "photo.jpg"}, {}, nullptr},
        {"X11 named on the command line over the environment's offscreen", {"--platform", "xcb"},
         {{"QT_QPA_PLATFORM", "offscreen"}}, "no X display (DISPLAY is not set)"},
        {"X11 with options of its own", {}, {{"QT_QPA_PLATFORM", "xcb:nomitshm"}},
         "no X display (DISPLAY is not set)"},
        {"a list that falls back to another platform", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, nullptr},
        {"a Wayland session naming no platform", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, nullptr},
        {"a Wayland session with X11 asked for", {}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "XCB"}},
         "no X display (DISPLAY is not set)"},
        {"-display names the display over DISPLAY", {"-display", NoServer}, {{"DISPLAY", ":0"}},
         "the X display \":987654\" does not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> missing = MissingDisplay(c.arguments, "ombrel", Environment(c.variables));
        if (!c.missing) {
            EXPECT_FALSE(missing) << missing->toStdString();
            continue;
        }
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->toStdString(),
                  "ombrel: " + std::string(c.missing) +
                      ", so its window cannot be shown. Run it in a desktop session, or on a virtual display, in "
                      "Ombrel's source folder: \"scripts/install-deps.sh --virtual-display && scripts/with-xvfb.sh "
                      "ombrel\" (the first part installs one, as root or through sudo).");
    }
}

// Runs under Xvfb (host_missing_display_under_xvfb); skipped without an X display.
TEST(MissingDisplay, NothingIsMissingWhereTheXDisplayOpens)
{
    if (!XcbTestConnection().Ok())
        GTEST_SKIP() << "no X display";
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    EXPECT_FALSE(MissingDisplay({}, "ombrel", environment));
    EXPECT_FALSE(MissingDisplay({"-display", environment.value("DISPLAY")}, "ombrel", Environment({})));
}

// Both programs that open the window, started where there is no display at all: the line,
// the status of a program that could not start, and no abort.
TEST(MissingDisplay, TheProgramsEndWithTheLineAndStatus255)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    const struct
    {
        const char* name;
        const char* program;
    } cases[] = {{"ombrel", OMBREL_PROGRAM}, {"ombrel_with_film_window", OMBREL_FILM_WINDOW_PROGRAM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(c.program), {"photo.jpg"});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 255);
        EXPECT_EQ(program.readAllStandardOutput(), QByteArray());
        const QString error = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(error.startsWith(QStringLiteral("%1: no X display (DISPLAY is not set)").arg(c.name)))
            << error.toStdString();
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
    }
}

} // namespace
