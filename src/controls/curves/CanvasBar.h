#pragma once

#include <QWidget>

// A grey ramp beside or below the curve canvas showing the range of the axis it stands
// at: output brightness beside it, input brightness below. A click turns the drawing of
// the canvas and of both bars by 180 degrees; the orientation is shared by every editor
// of the program and starts upright with each new editor.
class CanvasBar : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasBar(QWidget* parent = nullptr);

    // True while canvas and bars are drawn turned by 180 degrees.
    static bool flipped;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
