#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// For looking at the program without a person (scripts/screenshot.sh): once a window of
// the run is on the screen and the thread pool has had nothing to do for a while (the
// first full preview is drawn), saves a picture of the whole screen to a PNG file and
// ends the program. Asked for with OMBREL_SCREENSHOT=<file.png>; without it nothing of
// this runs.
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

    QString path;
    QTimer poll;
    // Since when a window has been up and the pool idle; invalid while not.
    QElapsedTimer settled;
    QElapsedTimer sinceStart;
};
