#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

// For looking at the program without a person (scripts/screenshot.sh): once a window of
// the run is on the screen and its preview has finished its first full-resolution
// picture (or, in a window without a preview, once the thread pool has had nothing to do
// for a while), saves a picture of the whole screen to a PNG file and ends the program.
// Asked for with OMBREL_SCREENSHOT=<file.png>; without it nothing of this runs.
class ScreenshotWhenSettled : public QObject
{
    Q_OBJECT

public:
    // Starts watching when the environment asks for a picture; null otherwise.
    static ScreenshotWhenSettled* StartIfAsked(QObject* parent);

    ScreenshotWhenSettled(const QString& path, QObject* parent);

private slots:
    void Look();

private:
    void TakeAndQuit();
    // Listens to the previews that have appeared since the last look.
    void WatchNewPreviews();

    QString path;
    QSet<QObject*> watchedPreviews;
    bool previewDone = false;
    QTimer poll;
    // Since when a window has been up and the pool idle; invalid while not.
    QElapsedTimer settled;
    QElapsedTimer sinceStart;
};
