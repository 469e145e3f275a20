#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QString>

class QWidget;

// One pick of a pixel on the screen, shared by the colour control and the tone-curve
// eyedroppers. While a pick runs, an eyedropper cursor replaces every cursor of the
// program and mouse presses and moves go to no widget; the next mouse-button release
// ends it. The owner decides what the pixel means.
class ScreenEyedropper : public QObject
{
    Q_OBJECT

public:
    explicit ScreenEyedropper(QObject* parent = nullptr);
    // Ends a pick still running, so no cursor or filter outlives its owner.
    ~ScreenEyedropper() override;

    // Whether this display system lets a program read the screen: X11 does; Wayland and
    // the offscreen platform do not.
    static bool IsAvailable();
    // Why the eyedroppers are off, for their tool tips.
    static QString UnavailableReason();
    // The pixel shown at a position on the screen (global coordinates); black where the
    // screen cannot be read.
    static QRgb PixelAt(const QPoint& globalPosition);

    // Starts a pick with the cursor image (16 x 16, its hot spot in the lower left corner).
    // A visible pointerHolder takes hold of the pointer for the pick, so that pixels
    // outside the program's windows can be picked too.
    void Start(const QString& cursorImage, QWidget* pointerHolder = nullptr);
    bool IsActive() const { return active; }

signals:
    // The pointer moved during the pick.
    void Moved(QPoint globalPosition);
    // The pick has ended (cursor and mouse back to normal) with a button released here.
    void Released(QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();

    bool active = false;
    QPointer<QWidget> holder;
};
