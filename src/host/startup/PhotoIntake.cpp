/*
 * Passes photo paths from the command line or a file-open event to the window, which then hides
 * its button for adding files.
 */
#include "host/startup/PhotoIntake.h"

#include <QFileOpenEvent>

#include "host/window/MainWindow.h"

void TakeCommandLine(const QStringList& arguments, MainWindow& window)
{
    window.SetCommandLinePaths(arguments);
    if (!arguments.isEmpty())
        window.AddedFilesFromCommandLine();
}

bool TakeFileOpenEvent(const QFileOpenEvent& event, MainWindow* window)
{
    if (!window)
        return true;
    window->TakeNamedPaths({event.file()});
    window->AddedFilesFromCommandLine();
    return true;
}
