#pragma once

#include <initializer_list>
#include <utility>

#include "controls/ParameterControl.h"

class CustomSlider;
class QCheckBox;

// The black-and-white film's channel mixer: how many percent of red, green and blue go
// into the grey result (-100 to 100 each), and whether the three are kept adding up to
// 100 ("Equalize Channels"). The value travels as the text "red green blue 1|0".
class ChannelMixerControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit ChannelMixerControl(int code);

    QVector<int> GetKeys() override { return {key}; }

    // "%1 %2 %3 %4": the three contributions in their shortest form (at most six
    // significant digits, decimal point) and 1 or 0 for the equalize box.
    static QString ValueText(double red, double green, double blue, bool equalize);

signals:
    void AddUndoStep();

public slots:
    // Takes a text of exactly four parts separated by single blanks; anything else is
    // ignored.
    void SetValueWithKey(int code, QVariant value) override;
    void OnRedValueChanged(int value);
    void OnGreenValueChanged(int value);
    void OnBlueValueChanged(int value);
    void SendUndoStep();
    void OnEqualizeCheckboxChanged(int state);

private:
    // The user moved one channel: balance the other two (when equalizing), show them and
    // report the value.
    void ChannelChanged(double& changed, double& other1, CustomSlider* slider1, double& other2,
                        CustomSlider* slider2);
    void Balance(double changed, double& other1, double& other2);
    // Moves sliders to the contributions (truncated) without reporting: a slider that
    // really moves stores its whole number in its channel.
    void ShowChannels(std::initializer_list<std::pair<CustomSlider*, double>> positions);
    void EmitValue();

    CustomSlider* redSlider = nullptr;
    CustomSlider* greenSlider = nullptr;
    CustomSlider* blueSlider = nullptr;
    QCheckBox* equalizeCheckBox = nullptr;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    int key;
    // Set while the control moves its own sliders.
    bool updating = false;
};
