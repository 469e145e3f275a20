#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// For looking at the program without a person (scripts/screenshot.sh): once the run's
// window shows what it will go on showing, saves a picture of the whole screen to a PNG
// file and ends the program. A filter window has settled when the photos named have
// reached it, the photo it shows is current, its preview has painted its finished picture
// (the final pass done, no progress bar) and every picture its strips and carousels show is
// drawn; a window without a preview (a message, say), once the thread pool has had nothing
// to do for a while. A run that does not settle within two minutes ends without a picture
// and says on standard error what it still waited for.
// Asked for with OMBREL_SCREENSHOT=<file.png>; without it nothing of this runs.
class ScreenshotWhenSettled : public QObject
{
    Q_OBJECT

public:
    // Whether photos named from outside are still on their way to the window.
    using PhotosOnTheirWay = std::function<bool()>;

    // Starts watching when the environment asks for a picture; null otherwise.
    static ScreenshotWhenSettled* StartIfAsked(PhotosOnTheirWay photosOnTheirWay, QObject* parent);

    ScreenshotWhenSettled(const QString& path, PhotosOnTheirWay photosOnTheirWay, QObject* parent);

    // What the screen still waits for, in words; empty once it has settled.
    QString Awaited();

protected:
    // Saves the screen when nothing is awaited, else says what was; then ends every event
    // loop, the run's dialog's included (the run then ends as cancelled).
    virtual void Finish(const QString& awaited);

private slots:
    void Look();

private:
    // A window without a preview: true once the pool has been idle for a while.
    bool QuietLongEnough();
    void SaveScreen();

    QString path;
    PhotosOnTheirWay photosOnTheirWay;
    QTimer poll;
    // Since when a window has been up and the pool idle; invalid while not.
    QElapsedTimer quiet;
    QElapsedTimer sinceStart;
};
