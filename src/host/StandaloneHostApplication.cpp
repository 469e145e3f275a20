/*
 * Hands file-open events to the photo intake and every other event to the base class.
 */
#include "host/StandaloneHostApplication.h"

#include <QFileOpenEvent>

#include "host/startup/PhotoIntake.h"
#include "host/window/MainWindow.h"

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv) : BaseGraphicsApplication(argc, argv) {}

StandaloneHostApplication::~StandaloneHostApplication()
{
    hostAdapter.DestroyImagePyramid();
}

void StandaloneHostApplication::SetMainWindow(MainWindow* window)
{
    mainWindow = window;
    // The same window serves twice, as parent widget and as ProgressAbortDelegate.
    hostAdapter.SetMainWindow(window, window);
}

bool StandaloneHostApplication::event(QEvent* event)
{
    // Until SetMainWindow runs, the intake gets a null window.
    if (event->type() == QEvent::FileOpen)
        return TakeFileOpenEvent(*static_cast<QFileOpenEvent*>(event), mainWindow);
    return BaseGraphicsApplication::event(event);
}
