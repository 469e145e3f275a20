#pragma once

#include <QStringList>

class MainWindow;
class QFileOpenEvent;

// The command line's arguments after the program's name, in order: the window keeps them
// until it knows whether it hands them to a running instance or searches them itself
// (MainWindow::IsAnotherInstanceRunning). When there was any argument at all, the window
// hears that the command line brought its photos.
void TakeCommandLine(const QStringList& arguments, MainWindow& window);

// A file-open event: its path is searched like a command-line argument, and the photos it
// brings reach the host as soon as a dialog is up to show them, even while one runs. With
// no window the path is dropped. The event is always consumed.
bool TakeFileOpenEvent(const QFileOpenEvent& event, MainWindow* window);
