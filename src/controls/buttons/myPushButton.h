#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QToolButton>

// The product window's image button: drawn entirely from compiled-in pictures
// (":/buttons/<name>.png" with "-hover", "-pressed" and, when checkable, "-active" and
// "-active-hover" variants). Two seconds after it is made it blinks twice, showing its
// hover picture for 100 ms, its normal one for 200 ms and its hover one for 100 ms
// again, so the user notices the buttons of a new window.
class myPushButton : public QToolButton
{
    Q_OBJECT

public:
    // x and y: the button's top-left corner in pixels of the window's design picture.
    myPushButton(QWidget* parent, const QString& name, const QString& toolTip, int x, int y, bool checkable);

    // Blink phases still to show; 0 when the button does not blink.
    int flashCount = 4;

    // The picture painted now.
    const QImage& CurrentImage() const;

public slots:
    // One phase of the blink.
    void flash();

protected:
    void paintEvent(QPaintEvent* event) override;

    QImage normalImage;
    QImage hoverImage;
    QImage pressedImage;
    QImage activeImage;
    QImage activeHoverImage;
    int anchorX;
    int anchorY;
    int offsetX = 0;
    int offsetY = 0;
    // Runs the next blink phase; inactive once the blink is over.
    QTimer flashTimer;
};
