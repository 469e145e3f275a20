#include "host/startup/ScreenshotWhenSettled.h"

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "dialog/core/FilterDialog.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "threads/StartOnThread.h"
#include "threads/WorkerPool.h"

namespace {

constexpr int PollMilliseconds = 100;
// A window without a preview has no event that says it is done: the pool idle for
// longer than a render's start-up takes stands for it.
constexpr qint64 QuietMilliseconds = 1500;
// Far longer than a run on large photos of a busy machine takes to settle.
constexpr qint64 LongestWaitMilliseconds = 120000;

// The top-level windows that show on the screen (the main window stays off it).
QList<QWidget*> ShownWindows()
{
    QList<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->testAttribute(Qt::WA_DontShowOnScreen))
            shown << window;
    return shown;
}

// What a shown filter window still waits for; empty when nothing.
QString AwaitedBy(const FilterDialog& dialog)
{
    if (!dialog.PreviewSettled())
        return QStringLiteral("the preview's finished picture of the current photo");
    for (const MultipleThumbnailsWidget* strip : dialog.findChildren<MultipleThumbnailsWidget*>())
        if (strip->isVisible() && !strip->PicturesInViewDrawn())
            return QStringLiteral("the pictures of the photo strip and the carousels");
    return QString();
}

} // namespace

ScreenshotWhenSettled* ScreenshotWhenSettled::StartIfAsked(PhotosOnTheirWay photosOnTheirWay, QObject* parent)
{
    const QString path = qEnvironmentVariable("OMBREL_SCREENSHOT");
    return path.isEmpty() ? nullptr : new ScreenshotWhenSettled(path, std::move(photosOnTheirWay), parent);
}

ScreenshotWhenSettled::ScreenshotWhenSettled(const QString& path, PhotosOnTheirWay photosOnTheirWay, QObject* parent)
    : QObject(parent), path(path), photosOnTheirWay(std::move(photosOnTheirWay))
{
    // A child, so that a test can wait for the looks.
    poll.setParent(this);
    poll.setObjectName(QStringLiteral("screenshotPoll"));
    connect(&poll, &QTimer::timeout, this, &ScreenshotWhenSettled::Look);
    poll.start(PollMilliseconds);
    sinceStart.start();
}

QString ScreenshotWhenSettled::Awaited()
{
    const QList<QWidget*> windows = ShownWindows();
    if (windows.isEmpty())
        return QStringLiteral("a window on the screen");
    if (photosOnTheirWay && photosOnTheirWay())
        return QStringLiteral("the photos named to arrive");
    bool anyFilterWindow = false;
    for (const QWidget* window : windows) {
        if (const auto* dialog = qobject_cast<const FilterDialog*>(window)) {
            anyFilterWindow = true;
            const QString awaited = AwaitedBy(*dialog);
            if (!awaited.isEmpty())
                return awaited;
        }
    }
    if (!anyFilterWindow && !QuietLongEnough())
        return QStringLiteral("the work in the background to end");
    return QString();
}

bool ScreenshotWhenSettled::QuietLongEnough()
{
    if (WorkerPool::Shared().Busy() > 0 || RunningOnThreads() > 0) {
        quiet.invalidate();
        return false;
    }
    if (!quiet.isValid())
        quiet.start();
    return quiet.elapsed() >= QuietMilliseconds;
}

void ScreenshotWhenSettled::Look()
{
    const QString awaited = Awaited();
    if (awaited.isEmpty() || sinceStart.elapsed() >= LongestWaitMilliseconds) {
        poll.stop();
        Finish(awaited);
    }
}

void ScreenshotWhenSettled::Finish(const QString& awaited)
{
    if (awaited.isEmpty())
        SaveScreen();
    else
        std::fprintf(stderr, "No picture of the screen was taken: after %lld seconds it still waited for %s.\n",
                     static_cast<long long>(LongestWaitMilliseconds / 1000), qUtf8Printable(awaited));
    QCoreApplication::exit(0);
}

void ScreenshotWhenSettled::SaveScreen()
{
    // A picture handed to a strip is painted later: everything is painted now, and the
    // screen is read after those paints on the same connection.
    for (QWidget* window : ShownWindows())
        window->repaint();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(path, "PNG"))
        std::fprintf(stderr, "Cannot save the screen to %s\n", qUtf8Printable(path));
}
