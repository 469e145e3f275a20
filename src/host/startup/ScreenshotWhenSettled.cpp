#include "host/startup/ScreenshotWhenSettled.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>

#include "dialog/preview/Preview.h"

namespace {

constexpr int PollMilliseconds = 100;
// After the preview's full picture: time for it to be painted.
constexpr qint64 PaintedMilliseconds = 300;
// Without a preview: longer than a preview's refinement delay (half a second after the
// last change) with the renders that follow it.
constexpr qint64 SettledMilliseconds = 1500;
// A run that never settles is still pictured.
constexpr qint64 LongestWaitMilliseconds = 60000;

// A top-level window that shows on the screen (the main window stays off it).
bool RunWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->testAttribute(Qt::WA_DontShowOnScreen))
            return true;
    return false;
}

} // namespace

ScreenshotWhenSettled* ScreenshotWhenSettled::StartIfAsked(QObject* parent)
{
    const QString path = qEnvironmentVariable("OMBREL_SCREENSHOT");
    return path.isEmpty() ? nullptr : new ScreenshotWhenSettled(path, parent);
}

ScreenshotWhenSettled::ScreenshotWhenSettled(const QString& path, QObject* parent) : QObject(parent), path(path)
{
    connect(&poll, &QTimer::timeout, this, &ScreenshotWhenSettled::Look);
    poll.start(PollMilliseconds);
    sinceStart.start();
}

void ScreenshotWhenSettled::WatchNewPreviews()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (Preview* preview : window->findChildren<Preview*>())
            if (!watchedPreviews.contains(preview)) {
                watchedPreviews.insert(preview);
                connect(preview, &Preview::PreviewProcessingDone, this, [this] { previewDone = true; });
            }
}

void ScreenshotWhenSettled::Look()
{
    WatchNewPreviews();
    const bool quiet = RunWindowShown() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    if (!quiet)
        settled.invalidate();
    else if (!settled.isValid())
        settled.start();
    const qint64 wait = previewDone ? PaintedMilliseconds
                                    : (watchedPreviews.isEmpty() ? SettledMilliseconds : LongestWaitMilliseconds);
    if ((settled.isValid() && settled.elapsed() >= wait) || sinceStart.elapsed() >= LongestWaitMilliseconds)
        TakeAndQuit();
}

void ScreenshotWhenSettled::TakeAndQuit()
{
    poll.stop();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(path, "PNG"))
        std::fprintf(stderr, "Cannot save the screen to %s\n", qUtf8Printable(path));
    // Ends every event loop, the run's dialog included; the run then ends as cancelled.
    QCoreApplication::exit(0);
}
