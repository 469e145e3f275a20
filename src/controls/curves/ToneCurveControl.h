#pragma once

#include <QRgb>

#include "controls/ParameterControl.h"
#include "render/curves/ToneCurveSet.h"

class CanvasBar;
class ColorPickButton;
class CurveCanvas;
class DoubleSpinBox;
class IntSliderControl;
class QComboBox;
class QPushButton;

// The tone-curve editor of the film dialogs' "Tone" page. It serves the four curve
// parameters (the RGB or grey curve, red, green, blue), each the curve text of one
// channel, and keeps its own copy of all four curves: the canvas edits one channel at a
// time, two boxes show and set the selected point, three eyedroppers make a picked colour
// black, neutral grey or white, four sliders adjust contrast, shadows, midtones and
// highlights of the channel, and the curves can be saved to and loaded from curve files
// (".f1c"). Each change reports the text of every channel it changed.
//
// In the black-and-white dialog (grey mode) only the grey channel is offered and the grey
// eyedropper is off; the control still serves all four codes.
class ToneCurveControl : public ParameterControl
{
    Q_OBJECT

public:
    // The dialog is not kept; grey mode follows the current filter.
    explicit ToneCurveControl(QWidget* dialog);

    QVector<int> GetKeys() override { return keys; }

    // Adjustment sliders carry these keys of their own, not parameter codes.
    enum SliderKey { ContrastKey = 0, ShadowsKey = 1, MidtonesKey = 2, HighlightsKey = 3 };

signals:
    void AddUndoStep();
    // The preview should show the unfiltered photo (while an eyedropper picks) or not.
    void ChangeShowOriginal(bool on);

public slots:
    void currentChannelChanged(int index);
    // The canvas's read-out into the point boxes.
    void OnmouseMoved(float input, float output, bool valid, bool hover);
    // A point the canvas selected, shown in the point boxes without being set from them.
    void ShowSelectedPoint(float input, float output);
    // Shows the curve text of the code's channel; reports nothing.
    void SetValueWithKey(int key, QVariant value) override;
    // The sliders follow the current channel's adjustments; the point boxes empty
    // themselves when no point is selected.
    void UpdateSlidersFromValues();
    // Delete is offered only while the selected point is one it may take.
    void UpdateDeleteButton();
    void SendUndoStep();
    void setRGBChannel();
    void setRedChannel();
    void setGreenChannel();
    void setBlueChannel();
    void sendNewCurve();
    void sliderChanged(int key, QVariant value);
    void Save();
    void Load();
    void Reset();
    // An eyedropper's colour (-1 black point, 0 grey point, 1 white point).
    void setColor(int pointKind, QRgb pixel);
    void onChangeShowOriginal(bool on);

private:
    void BuildLayout();
    void ConnectParts();
    void ReportChannel(int channel);
    void ReportAllChannels();
    void SelectChannel(int channel);
    // Shows a critical message about a curve file.
    void ShowFileError(const QString& text);

    QVector<int> keys;
    ToneCurveSet curveSet;
    CurveCanvas* canvas = nullptr;
    QComboBox* channelCombo = nullptr;
    int currentChannel = 0;
    DoubleSpinBox* inputSpinBox = nullptr;
    DoubleSpinBox* outputSpinBox = nullptr;
    IntSliderControl* contrastSlider = nullptr;
    IntSliderControl* shadowsSlider = nullptr;
    IntSliderControl* midtonesSlider = nullptr;
    IntSliderControl* highlightsSlider = nullptr;
    bool grayMode = false;

    CanvasBar* outputBar = nullptr;
    CanvasBar* inputBar = nullptr;
    QPushButton* deleteButton = nullptr;
    ColorPickButton* eyedroppers[3] = {};
    QPushButton* loadButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* resetButton = nullptr;
};
