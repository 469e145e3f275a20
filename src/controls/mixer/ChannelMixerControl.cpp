/*
 * Shows three channel contributions as sliders with number boxes and, on request, keeps them
 * balanced to a sum of 100. A slider moved by the user reaches ChannelChanged through its
 * channel's slot, which stores the number; the other two are then balanced and shown, and the
 * value is reported as text. The control's own slider moves run through the same slots, and the
 * updating flag ends them after the storing, so they neither balance again nor report.
 */
#include "controls/mixer/ChannelMixerControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include "controls/mixer/BalanceChannels.h"
#include "controls/slider/CustomSlider.h"
#include "controls/slider/IntSpinBox.h"

namespace {

constexpr int Percent = 100;
constexpr int ValueParts = 4;

} // namespace

ChannelMixerControl::ChannelMixerControl(int code) : key(code)
{
    auto* layout = new QVBoxLayout(this);
    // One row (caption, box) and a slider under it per channel; box and slider follow
    // each other.
    auto addChannel = [this, layout](const QString& caption, const QString& toolTip) {
        auto* label = new QLabel(caption);
        auto* box = new IntSpinBox;
        box->setRange(-Percent, Percent);
        auto* slider = new CustomSlider;
        slider->setRange(-Percent, Percent);
        for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(box),
                                static_cast<QWidget*>(slider)})
            widget->setToolTip(toolTip);
        // The two connections do not chase each other: setting a value that is already there emits
        // nothing, so the echo ends after one round. A number typed in the box reaches the channel
        // by way of the slider.
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(slider, &CustomSlider::AddUndoStep, this, &ChannelMixerControl::SendUndoStep);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addStretch();
        row->addWidget(box);
        layout->addLayout(row);
        layout->addWidget(slider);
        return slider;
    };
    redSlider = addChannel(tr("Red %"), tr("Percent of the red channel to mix into the result"));
    greenSlider = addChannel(tr("Green %"), tr("Percent of the green channel to mix into the result"));
    blueSlider = addChannel(tr("Blue %"), tr("Percent of the blue channel to mix into the result"));
    // Connected only once the three sliders exist, because a change in one channel moves the
    // sliders of the other two.
    connect(redSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnRedValueChanged);
    connect(greenSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnGreenValueChanged);
    connect(blueSlider, &QSlider::valueChanged, this, &ChannelMixerControl::OnBlueValueChanged);

    equalizeCheckBox = new QCheckBox(tr("Equalize Channels"));
    equalizeCheckBox->setToolTip(tr("Adjust channel contributions to add up to 100%"));
    // stateChanged also follows a change made by code, while clicked comes from the user alone and
    // after the state has changed. The new value is therefore reported first and the undo step
    // second.
    connect(equalizeCheckBox, &QCheckBox::stateChanged, this, &ChannelMixerControl::OnEqualizeCheckboxChanged);
    connect(equalizeCheckBox, &QCheckBox::clicked, this, &ChannelMixerControl::SendUndoStep);
    layout->addWidget(equalizeCheckBox);
}

QString ChannelMixerControl::ValueText(double red, double green, double blue, bool equalize)
{
    // Six significant digits turn a third of 100 into "33.3333"; whole numbers stay short, as in
    // "60 20 20 1".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::number(red, 'g', 6), QString::number(green, 'g', 6), QString::number(blue, 'g', 6),
             QLatin1String(equalize ? "1" : "0"));
}

void ChannelMixerControl::SetValueWithKey(int code, QVariant value)
{
    if (code != key)
        return;
    const QStringList parts = value.toString().split(QLatin1Char(' '));
    if (parts.size() != ValueParts)
        return;
    {
        // Unblocked, ticking the box here would spread a share over the old contributions and
        // report them before the new ones are read.
        const QSignalBlocker blocker(equalizeCheckBox);
        equalizeCheckBox->setChecked(parts[3] == QLatin1String("1"));
    }
    // A part that is no number reads as 0. The contributions are set before the sliders move, so a
    // slider already at its position, which emits nothing, still leaves the new value in its
    // channel.
    red = parts[0].toDouble();
    green = parts[1].toDouble();
    blue = parts[2].toDouble();
    ShowChannels({{redSlider, red}, {greenSlider, green}, {blueSlider, blue}});
}

void ChannelMixerControl::OnRedValueChanged(int value)
{
    red = value;
    ChannelChanged(red, green, greenSlider, blue, blueSlider);
}

void ChannelMixerControl::OnGreenValueChanged(int value)
{
    green = value;
    ChannelChanged(green, blue, blueSlider, red, redSlider);
}

void ChannelMixerControl::OnBlueValueChanged(int value)
{
    blue = value;
    ChannelChanged(blue, green, greenSlider, red, redSlider);
}

void ChannelMixerControl::ChannelChanged(double& changed, double& other1, CustomSlider* slider1, double& other2,
                                         CustomSlider* slider2)
{
    // The control moving its own sliders: only the stored whole number changes.
    if (updating)
        return;
    // With equalizing on and 50, 25, 25 held, moving red to 60 leaves 40 for the equal other two:
    // 20 each. The references are the control's own members, so the balanced numbers are what
    // EmitValue reports.
    Balance(changed, other1, other2);
    ShowChannels({{slider1, other1}, {slider2, other2}});
    EmitValue();
}

void ChannelMixerControl::SendUndoStep()
{
    emit AddUndoStep();
}

void ChannelMixerControl::OnEqualizeCheckboxChanged(int state)
{
    if (state != Qt::Unchecked) {
        // The same amount goes to each channel, which keeps the differences between them: 50, 30
        // and -10 add up to 70, each gets 10, and the result is 60, 40 and 0. Unticking leaves the
        // contributions alone and just reports the new flag.
        const double share = (Percent - red - green - blue) / 3.0;
        red += share;
        green += share;
        blue += share;
        Balance(red, green, blue);
        ShowChannels({{redSlider, red}, {greenSlider, green}, {blueSlider, blue}});
    }
    EmitValue();
}

void ChannelMixerControl::Balance(double changed, double& other1, double& other2)
{
    if (updating || !equalizeCheckBox->isChecked())
        return;
    BalanceChannels(changed, other1, other2);
}

void ChannelMixerControl::ShowChannels(std::initializer_list<std::pair<CustomSlider*, double>> positions)
{
    // setValue runs the channel's slot before it returns, so the flag has to span the whole loop.
    // The list holds copies of the contributions, and a slot storing its whole number cannot
    // disturb the entries still to come. A contribution of 33.7 puts the slider at 33; if the
    // slider was there already, the channel keeps 33.7.
    updating = true;
    for (const auto& [slider, contribution] : positions)
        slider->setValue(int(contribution));
    updating = false;
}

void ChannelMixerControl::EmitValue()
{
    emit ValueChanged(key, QVariant(ValueText(red, green, blue, equalizeCheckBox->isChecked())));
}
