#pragma once

#include <QRgb>
#include <QToolButton>

#include "controls/color/ScreenEyedropper.h"

// An eyedropper of the tone-curve editor: after a click the user clicks a pixel in the
// preview, whose colour the editor turns into a black (-1), grey (0) or white (1) point.
// The preview shows the unfiltered photo while the pick runs, so the pixel is one of the
// photo as it is. A release anywhere but on the preview ends the pick without a colour.
class ColorPickButton : public QToolButton
{
    Q_OBJECT

public:
    ColorPickButton(QWidget* parent, int pointKind);

    bool IsPicking() const { return eyedropper.IsActive(); }

signals:
    void colorSelected(int pointKind, QRgb pixel);
    void ChangeShowOriginal(bool on);

public slots:
    void GetColor();

private:
    void PickEnded(QPoint globalPosition);

    ScreenEyedropper eyedropper;
    int pointKind;
};
