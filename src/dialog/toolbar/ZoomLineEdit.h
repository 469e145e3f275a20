#pragma once

#include <QString>

#include "controls/slider/NumberLineEdit.h"

// The editable line of the tool bar's zoom box. It shows the preview's zoom as a
// percentage ("12.50 %" below 100 %, "250 %" above) and reports a typed percentage as a
// zoom factor between 0.01 and 32. Only a percentage can be typed, with a decimal point
// in every language, as the field writes it; what it refuses, or holds to its limits, is
// said under it (NumberLineEdit). Ctrl+Z and Ctrl+Y go to the window's undo and redo.
class ZoomLineEdit : public NumberLineEdit
{
    Q_OBJECT

public:
    explicit ZoomLineEdit(QWidget* parent = nullptr);

    static constexpr double MinimumZoom = 0.01;
    static constexpr double MaximumZoom = 32.0;

signals:
    // A zoom factor the user asked for; 1.0 is 100 %.
    void NewZoomLevel(double zoom);

public slots:
    // Reports the text when it changed since the last time: the factor it reads as, or,
    // for text that is no number, the zoom last shown, so the preview writes it back.
    void textModified();
    // Shows a zoom factor without reporting it.
    void newZoomValue(double zoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double zoom = 1.0;
    QString lastText;
};
