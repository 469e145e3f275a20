#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include "imaging/BVColor.h"

class QLabel;
class ColorSwatch;

// A labelled colour swatch carrying its value as BVColor text ("RGB: r g b "). A click on
// the swatch opens the host's colour picker; an accepted colour is shown and announced
// with ValueChanged. Values pushed in with SetValueWithKey are shown without being
// announced.
//
// The preferences use this narrow form (keys 1 to 3 of their own, no menu); the
// parameter controls add the colour menu, the recent colours and the eyedropper.
class ColorControl : public QWidget
{
    Q_OBJECT

public:
    // Made without a parent; its owner places it in a layout.
    ColorControl(int key, const QString& label, const QString& toolTip, bool showEyedropper);

    BVColor GetColor() const;

signals:
    void ValueChanged(int key, const QVariant& value);

public slots:
    // Shows the colour read from value's text (RGB 192, 192, 192 when it names no colour)
    // when k is this control's key; other keys are ignored.
    void SetValueWithKey(int k, const QVariant& value);

private:
    void SwatchClicked();

    int key = 0;
    QLabel* label = nullptr;
    ColorSwatch* swatch = nullptr;
};
