#pragma once

#include <QString>

// The stand-alone program from its application object to its end: the main window takes
// the command line's photos, a second start hands them to the instance that runs already
// and ends, and otherwise the event loop runs the one filter run of the launch. Returns
// the exit code: 0 after a run or a hand-over, and after --help or --version; 2 for an
// unknown option (see CommandLineOptions); -1 without a display to show the window on (one
// line on standard error says so, see MissingDisplay) and after a failure at start-up
// (shown in a box titled with the publisher's name while the application object exists).
// A TERM or INT does not return: once the window has cleaned up as after Exit, the signal
// ends the process (TerminationSignals).
//
// The dialogs each filter type runs in must be registered before. programName names the
// program's single instance (SingleInstance::Key): a program that is not the product runs
// under a name of its own, so that its photos are never handed to the product.
int RunStandaloneProgram(int& argc, char** argv, const QString& programName = QString());
