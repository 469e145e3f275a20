#include "host/startup/StandaloneProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "application/HostDialogService.h"
#include "application/TerminationSignals.h"
#include "host/StandaloneHostApplication.h"
#include "host/instance/SingleInstance.h"
#include "host/startup/CommandLineOptions.h"
#include "host/startup/MissingDisplay.h"
#include "host/startup/PhotoIntake.h"
#include "host/startup/ScreenshotWhenSettled.h"
#include "host/window/ProductMainWindow.h"
#include "imaging/io/ImageIO.h"
#include "platform/ByteExactFileNames.h"
#include "threads/StartOnThread.h"
#include "threads/WorkerCount.h"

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

// The application object, the catching of TERM and INT, and the main window, taken down
// in the opposite order: the window first, while the application (and the host the window
// points to) still exists, and while a signal still waits for its clean-up.
struct Program
{
    std::unique_ptr<StandaloneHostApplication> application;
    std::unique_ptr<TerminationSignals> terminationSignals;
    std::unique_ptr<ProductMainWindow> window;

    // Answers the signal that ended the program, 0 when none did.
    int TearDown()
    {
        if (application)
            application->SetMainWindow(nullptr);
        window.reset();
        // The window's parts stopped their work as they went; what still runs (news being
        // read) ends before the application and the objects made once per program go.
        WaitForWorksOnThreads();
        const int signal = terminationSignals ? terminationSignals->RestoreDefaultActions() : 0;
        terminationSignals.reset();
        application.reset();
        return signal;
    }

    ~Program() { TearDown(); }
};

int RunProgram(Program& program, int& argc, char** argv, const QString& programName)
{
    program.application = std::make_unique<StandaloneHostApplication>(argc, argv);
    StandaloneHostApplication& application = *program.application;
    // Before the first name is read: photos named on the command line among them.
    ByteExactFileNames::Install();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (const std::optional<int> refused = RefuseUnknownOptions(arguments, ProgramName(argv), err))
        return *refused;
    // From here on a TERM or INT ends the program as Exit does, through the teardown: the
    // single-instance segment and a save's temporaries go with it.
    program.terminationSignals = std::make_unique<TerminationSignals>();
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
    return application.exec();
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
    // The workers' number, asked for by the environment, is read once, as the pool starts:
    // a value it cannot take is said now, before the window opens, never taken silently.
    const QString workers = WorkerCount::FromEnvironment().Refusal();
    if (!workers.isEmpty()) {
        err << ProgramName(argv) << ": " << workers << '\n';
        err.flush();
        return 2;
    }
    if (const std::optional<QByteArray> missing =
            MissingDisplay(StartedProgram::OfThisProcess(argc, argv), QProcessEnvironment::systemEnvironment())) {
        err.flush();
        std::fprintf(stderr, "%s\n", missing->constData());
        return -1;
    }
    Program program;
    int status = -1;
    try {
        status = RunProgram(program, argc, argv, programName);
    } catch (...) {
        ShowStartupFailure(program);
    }
    // A signal ends the program by itself once the windows have cleaned up, as a shell
    // expects of a program it ended.
    if (const int signal = program.TearDown())
        TerminationSignals::EndProgramBy(signal);
    return status;
}
