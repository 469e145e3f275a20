#pragma once

#include <QStringList>

class MainWindow;
class QFileOpenEvent;

// How photos named from outside reach the main window's pending list: a folder is
// searched (AddImageFilesFromFolder) and every photo found is taken with its absolute
// path; any other path is taken as it was given when its suffix is "jpg" or "jpeg" in
// any case, without looking whether the file exists (a missing photo fails when it is
// loaded); everything else is left out without a message.
void TakePhotoPath(const QString& path, MainWindow& window);

// The command line's arguments after the program's name, in order. When there was any
// argument at all, the window hears that the command line brought its photos.
void TakeCommandLine(const QStringList& arguments, MainWindow& window);

// A file-open event: its path is taken like a command-line argument and handed to the
// host as soon as a dialog is up to show it, even while one runs. With no window the
// path is dropped. The event is always consumed.
bool TakeFileOpenEvent(const QFileOpenEvent& event, MainWindow* window);
