#include "host/startup/PhotoIntake.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTimer>

#include "host/startup/AddImageFilesFromFolder.h"
#include "host/window/MainWindow.h"

namespace {

bool HasPhotoSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

} // namespace

void TakePhotoPath(const QString& path, MainWindow& window)
{
    if (QFileInfo(path).isDir()) {
        QStringList found;
        AddImageFilesFromFolder(found, path);
        for (const QString& photo : found)
            window.fileAdded(photo);
    } else if (HasPhotoSuffix(path)) {
        window.fileAdded(path);
    }
}

void TakeCommandLine(const QStringList& arguments, MainWindow& window)
{
    for (const QString& argument : arguments)
        TakePhotoPath(argument, window);
    if (!arguments.isEmpty())
        window.AddedFilesFromCommandLine();
}

bool TakeFileOpenEvent(const QFileOpenEvent& event, MainWindow* window)
{
    if (!window)
        return true;
    TakePhotoPath(event.file(), *window);
    window->AddedFilesFromCommandLine();
    QTimer::singleShot(0, window, &MainWindow::sendFilesToHostAdapter);
    return true;
}
