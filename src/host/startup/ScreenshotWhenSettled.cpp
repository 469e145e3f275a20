#include "host/startup/ScreenshotWhenSettled.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThreadPool>
#include <QWidget>
#include <cstdio>

namespace {

constexpr int PollMilliseconds = 100;
// Longer than the preview's refinement delay (half a second after the last change) with
// the renders that follow it.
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

void ScreenshotWhenSettled::Look()
{
    const bool quiet = RunWindowShown() && QThreadPool::globalInstance()->activeThreadCount() == 0;
    if (!quiet)
        settled.invalidate();
    else if (!settled.isValid())
        settled.start();
    if ((settled.isValid() && settled.elapsed() >= SettledMilliseconds) || sinceStart.elapsed() >= LongestWaitMilliseconds)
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
