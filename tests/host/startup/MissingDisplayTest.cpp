#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "ArgumentRecorder.h"
#include "host/startup/MissingDisplay.h"
#include "support/PastedIntoBash.h"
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

StartedProgram Started(const QStringList& arguments)
{
    StartedProgram started;
    started.program = "ombrel";
    for (const QString& argument : arguments)
        started.arguments << argument.toUtf8();
    started.executable = "/nowhere/ombrel";
    return started;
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
        const std::optional<QByteArray> missing = MissingDisplay(Started(c.arguments), Environment(c.variables));
        if (!c.missing) {
            EXPECT_FALSE(missing) << missing->toStdString();
            continue;
        }
        ASSERT_TRUE(missing);
        EXPECT_TRUE(missing->startsWith("ombrel: " + QByteArray(c.missing) +
                                        ", so its window cannot be shown. Run it in a desktop session, or on a "
                                        "virtual display"))
            << missing->toStdString();
        EXPECT_FALSE(missing->contains('\n')) << missing->toStdString();
    }
}

// Runs under Xvfb (host_missing_display_under_xvfb); skipped without an X display.
TEST(MissingDisplay, NothingIsMissingWhereTheXDisplayOpens)
{
    if (!XcbTestConnection().Ok())
        GTEST_SKIP() << "no X display";
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    EXPECT_FALSE(MissingDisplay(Started({}), environment));
    EXPECT_FALSE(MissingDisplay(Started({"-display", environment.value("DISPLAY")}), Environment({})));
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

// Stand-ins for what a virtual display needs beyond the program: dpkg finds its packages
// installed, and the X server, its cookie tool and its probe are scripts, the server reporting
// display :7 at once and living until it is ended.
struct VirtualDisplayStandIns : ArgumentRecorder
{
    VirtualDisplayStandIns()
    {
        Script("bin/dpkg-query", "printf 'install ok installed'");
        Script("bin/Xvfb", "echo 7 >&3\nexec sleep 600");
        Script("bin/xauth", "exit 0");
        Script("bin/xdpyinfo", "exit 0");
    }
};

// The program, started without a display by a link, prints its line; what follows the colon,
// pasted into bash where the program was started, starts whatever is at that link with the
// same arguments (but -display, which the virtual display replaces) on a virtual display:
// the link is made the recorder once the line is printed. Started by a path or by its name on
// PATH, with arguments a shell would take apart or change.
TEST(MissingDisplay, TheLinePastedIntoBashStartsTheProgramAgainWithItsArguments)
{
    const QByteArray marker = "from this folder: ";
    const struct
    {
        const char* name;
        QByteArray program; // as the shell starts it, from the folder "start"
        QByteArrayList arguments;
        QByteArrayList expected; // the recorder's arguments
    } cases[] = {
        {"a relative path and names a shell would take apart",
         "../prog/ombrel",
         {"holiday", "two words.jpg", "it's", "$HOME", "`date`", "line\nbreak", "\xff\xfe.jpg", "M\xc3\xbcnchen",
          "-reverse", "-name", "-odd", "./-dash.jpg", "~"},
         {}},
        {"the name it was found by on PATH", "ombrel", {"/tmp/a photo.jpg", "$(date)"}, {}},
        {"a -display of its own", "../prog/ombrel", {"-display", ":987654", "photo.jpg"}, {"photo.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VirtualDisplayStandIns standIns;
        const QString start = QString::fromUtf8(standIns.Folder("start"));
        const QString link = QString::fromUtf8(standIns.Folder("prog")) + "/ombrel";
        ASSERT_TRUE(QFile::link(QStringLiteral(OMBREL_PROGRAM), link));
        QByteArray argumentFile;
        for (const QByteArray& argument : c.arguments)
            argumentFile += argument + '\0';
        QFile arguments(standIns.FilePath("arguments"));
        ASSERT_TRUE(arguments.open(QIODevice::WriteOnly) && arguments.write(argumentFile) == argumentFile.size());
        arguments.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert("PATH", standIns.FilePath("prog") + ":" + standIns.FilePath("bin") + ":" +
                                       environment.value("PATH"));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(start);
        program.start("/bin/bash", {"-c", "mapfile -d '' arguments < ../arguments; exec \"$0\" \"${arguments[@]}\"",
                                    QString::fromUtf8(c.program)});
        ASSERT_TRUE(program.waitForFinished(20000));
        ASSERT_EQ(program.exitCode(), 255) << program.readAllStandardError().toStdString();
        const QByteArray line = program.readAllStandardError();
        ASSERT_EQ(line.count('\n'), 1) << line.toStdString();
        ASSERT_TRUE(line.contains(marker)) << line.toStdString();
        const QByteArray command = line.mid(line.indexOf(marker) + marker.size()).chopped(1);

        standIns.Recorder("prog/ombrel");
        const PastedIntoBash pasted(command, start, environment);

        ASSERT_EQ(pasted.exitCode, 0) << command.toStdString() << "\n" << pasted.output.toStdString();
        const QByteArrayList started = c.expected.isEmpty() ? c.arguments : c.expected;
        EXPECT_EQ(standIns.Recorded(), VirtualDisplayStandIns::Strings(QByteArrayList{start.toUtf8(), ":7"} + started))
            << command.toStdString();
    }
}

} // namespace
