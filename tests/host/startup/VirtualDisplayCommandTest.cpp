#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "ArgumentRecorder.h"
#include "host/startup/VirtualDisplayCommand.h"
#include "support/PastedIntoBash.h"

namespace {

// A source folder's two scripts as stand-ins (the installer finds everything installed; the
// virtual display runs the command as it is given), a folder the program was started in, a
// recorder at bin/ombrel and another program of that name.
struct Places : ArgumentRecorder
{
    Places()
    {
        Folder("start/holiday");
        Script("source/scripts/install-deps.sh", "[ \"$*\" = --virtual-display ]");
        Script("source/scripts/with-xvfb.sh", "exec \"$@\"");
        Recorder("bin/ombrel");
        Script("other/ombrel", "exit 3");
    }
};

// An installed program does not know the source folder: its line is run there, and still
// starts the program that printed it, in the folder it was started in, with its arguments,
// relative or not.
// Known, the source folder's scripts are named so that the line runs where the program started.
TEST(VirtualDisplayCommand, RunWhereItSaysItStartsTheSameProgramInTheSameFolder)
{
    const Places places;
    const QByteArray start = places.Folder("start");
    const QByteArray recorder = places.Folder("bin") + "/ombrel";
    const struct
    {
        const char* name;
        QByteArray program;
        QByteArray searchPath;
        QByteArrayList arguments;
        bool sourceKnown;
    } cases[] = {
        {"a relative path and a relative photo", "../bin/ombrel", "", {"holiday", "it's here"}, false},
        {"its name on PATH and absolute photos", "ombrel", places.Folder("bin"), {start + "/holiday"}, false},
        {"its name, with another program of that name first on PATH", "ombrel",
         places.Folder("other") + ":" + places.Folder("bin"), {"holiday"}, false},
        {"an absolute path and no arguments", recorder, "", {}, false},
        {"a relative path, the source folder known", "../bin/ombrel", "", {"holiday", "$HOME"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        places.Forget();
        StartedProgram started;
        started.program = c.program;
        started.arguments = c.arguments;
        started.executable = recorder;
        started.folder = start;
        started.searchPath = c.searchPath;

        const VirtualDisplayCommand command =
            VirtualDisplayCommand::For(started, c.sourceKnown ? places.Folder("source") : QByteArray());

        EXPECT_EQ(command.inSourceFolder, !c.sourceKnown);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        if (!c.searchPath.isEmpty())
            environment.insert("PATH", QString::fromUtf8(c.searchPath) + ":" + environment.value("PATH"));
        const PastedIntoBash pasted(command.line, QString::fromUtf8(c.sourceKnown ? start : places.Folder("source")),
                                    environment);
        ASSERT_EQ(pasted.exitCode, 0) << command.line.toStdString() << "\n" << pasted.output.toStdString();
        EXPECT_EQ(places.Recorded(), Places::Strings(QByteArrayList{start, ""} + c.arguments))
            << command.line.toStdString();
    }
}

} // namespace
