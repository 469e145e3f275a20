#pragma once

#include <QWidget>

#include "imaging/color/BVColor.h"

// The colour of a colour control, 32 x 24 pixels in a thin frame. A left click opens the
// host's colour dialog on it; the colour the user accepts is announced with ColorPicked.
class ColorControlSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorControlSwatch(QWidget* parent = nullptr);

    // The colour shown; the owning control sets it and repaints.
    BVColor color;

signals:
    // The colour dialog accepted a colour, which color already holds.
    void ColorPicked(const BVColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Asks the host's colour dialog for a colour starting from the one shown.
    bool PickThroughHost();

    bool pressed = false;
    // The colour dialog is open for this swatch: a release meanwhile starts no second one.
    bool picking = false;
};
