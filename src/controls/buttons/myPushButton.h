#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QToolButton>

// The product window's image button: drawn entirely from compiled-in pictures
// (":/buttons/<name>.png" with "-hover", "-pressed" and, when checkable, "-active" and
// "-active-hover" variants), nothing else: no frame, no text, no icon. It sits at an anchor
// in pixels of a design picture (the camera, the carousel panel); its owner maps the anchor
// into the window and scales the button with the picture (SetPositionAndScale).
//
// It takes the keyboard's focus by Tab and shows it with a ring once the keyboard moved the
// focus; Return and Enter press it, as Space does where the window leaves Space to it.
//
// Two seconds after it is made it blinks twice, showing its hover picture for 100 ms, its
// normal one for 200 ms and its hover one for 100 ms again, so the user notices the buttons
// of a new window.
class myPushButton : public QToolButton
{
    Q_OBJECT

public:
    // x and y: the button's top-left corner in pixels of the window's design picture.
    myPushButton(QWidget* parent, const QString& name, const QString& toolTip, int x, int y, bool checkable);

    // Blink phases still to show; 0 when the button does not blink.
    int flashCount = 4;

    // The picture painted now: while blinking the blink decides; then pressed, hovered
    // (the active variant when checked) and normal (active when checked), in that order.
    // The pictures at the button's scale once it has been placed, else the design ones.
    const QImage& CurrentImage() const;

    QPoint Anchor() const { return QPoint(anchorX, anchorY); }
    // A further shift in design pixels, applied after the anchor is mapped, so it scales
    // with the picture but is never stretched with it.
    void SetOffset(int x, int y);
    // Scales the pictures (each edge truncated to whole pixels), takes the size of the
    // scaled normal picture and moves to (x, y) plus the offset at that scale. x and y are
    // the mapped anchor in the parent's coordinates.
    void SetPositionAndScale(int x, int y, double scale);

public slots:
    // One phase of the blink.
    void flash();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QImage normalImage;
    QImage hoverImage;
    QImage pressedImage;
    QImage activeImage;
    QImage activeHoverImage;
    // The same pictures at the button's current scale; null until it is placed.
    QImage scaledNormalImage;
    QImage scaledHoverImage;
    QImage scaledPressedImage;
    QImage scaledActiveImage;
    QImage scaledActiveHoverImage;
    bool hovered = false;
    int anchorX;
    int anchorY;
    int offsetX = 0;
    int offsetY = 0;
    // Runs the next blink phase; inactive once the blink is over.
    QTimer flashTimer;

private:
    // Shows the hover picture exactly while the pointer is over the button.
    void FollowPointer();
    // The design picture or, once placed, the scaled one.
    const QImage& Shown(const QImage& design, const QImage& scaled) const;
};
