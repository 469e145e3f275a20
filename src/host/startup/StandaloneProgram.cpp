#include "host/startup/StandaloneProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "application/HostDialogService.h"
#include "application/TerminationSignals.h"
#include "host/StandaloneHostApplication.h"
#include "host/instance/SingleInstance.h"
#include "host/startup/CommandLineOptions.h"
#include "host/startup/PhotoIntake.h"
#include "host/startup/ScreenshotWhenSettled.h"
#include "host/window/ProductMainWindow.h"
#include "imaging/ImageIO.h"

namespace {

QString ProgramName(char** argv)
{
    return QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
}

QStringList RawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The application object and its main window, taken down in that order: the window
// first, while the application (and the host the window points to) still exists.
struct Program
{
    std::unique_ptr<StandaloneHostApplication> application;
    std::unique_ptr<ProductMainWindow> window;

    ~Program()
    {
        if (application)
            application->SetMainWindow(nullptr);
        window.reset();
        application.reset();
    }
};

int RunProgram(Program& program, int& argc, char** argv, const QString& programName)
{
    program.application = std::make_unique<StandaloneHostApplication>(argc, argv);
    StandaloneHostApplication& application = *program.application;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (const std::optional<int> refused = RefuseUnknownOptions(arguments, ProgramName(argv), err))
        return *refused;
    // From here on a TERM or INT ends the program as Exit does, through the destructors
    // below: the single-instance segment and a save's temporaries go with them.
    const TerminationSignals terminationSignals;
    program.window = std::make_unique<ProductMainWindow>(&application.hostAdapter);
    ProductMainWindow& window = *program.window;
    application.SetMainWindow(&window);
    // The end of the launch's one run ends the program.
    QObject::connect(&window.RunStates(), &QStateMachine::finished, &application, &QCoreApplication::quit);

    if (!programName.isEmpty())
        window.SetSingleInstanceKey(SingleInstance::Key(programName));
    TakeCommandLine(arguments, window);
    if (window.IsAnotherInstanceRunning())
        return 0;
    // A save's copy survives only a process killed outright; the first instance tidies up.
    ImageIO::RemoveStaleCopies();
    const QPointer<ProductMainWindow> named(&window);
    ScreenshotWhenSettled::StartIfAsked([named] { return named && named->PhotosOnTheirWay(); }, &application);
    window.setVisible(true);
    const int status = application.exec();
    return terminationSignals.ExitStatus() != 0 ? terminationSignals.ExitStatus() : status;
}

void ShowStartupFailure(const Program& program)
{
    const QString text = QCoreApplication::translate(
        "QObject", "A general error occurred while starting the application.  Reinstalling may fix the problem.");
    if (program.application)
        HostDialogService::Current().ShowCritical(nullptr, BaseGraphicsApplication::PublisherName(), text);
    else // no toolkit to show a box with
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

} // namespace

int RunStandaloneProgram(int& argc, char** argv, const QString& programName)
{
    const QStringList arguments = RawArguments(argc, argv);
    QTextStream out(stdout);
    if (const std::optional<int> answered = AnswerInformationOptions(arguments, ProgramName(argv), out))
        return *answered;
    // Answered before the application object exists, which needs a display.
    QTextStream err(stderr);
    if (const std::optional<int> refused = RefuseUnknownOptions(WithoutToolkitOptions(arguments), ProgramName(argv), err))
        return *refused;
    Program program;
    try {
        return RunProgram(program, argc, argv, programName);
    } catch (...) {
        ShowStartupFailure(program);
        return -1;
    }
}
