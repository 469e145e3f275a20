/*
 * Turns one line of a panel table into the matching widget. BuildParameterPanel calls it once per
 * line and then places and registers the result itself. The label and tool tip are translated
 * first, then the kind picks the class, and kinds that bring their own texts ignore both.
 */
#include "dialog/panels/CreatePanelControl.h"

#include <QCoreApplication>

#include "controls/choice/CheckboxControl.h"
#include "controls/choice/ListBoxControl.h"
#include "controls/choice/RandomSeedControl.h"
#include "controls/color/ColorControl.h"
#include "controls/curves/ToneCurveControl.h"
#include "controls/layers/LayerCompositionControl.h"
#include "controls/mixer/ChannelMixerControl.h"
#include "controls/slider/DoubleSliderControl.h"
#include "controls/slider/IntSliderControl.h"

ParameterControl* CreatePanelControl(const PanelControl& line, const char* context, QWidget* dialog)
{
    // A null source gives an empty string, which is what the entries made by PanelEntry::Control
    // rely on.
    const auto text = [context](const char* source) {
        return source ? QCoreApplication::translate(context, source) : QString();
    };
    const QString label = text(line.label);
    const QString toolTip = text(line.toolTip);
    switch (line.kind) {
    case ControlKind::IntSlider:
        // The table stores every range as double; IntSlider lines were filled from ints, so the
        // cast back loses nothing.
        return new IntSliderControl(line.code, label, toolTip, static_cast<int>(line.minimum),
                                    static_cast<int>(line.maximum));
    case ControlKind::DoubleSlider:
        return new DoubleSliderControl(line.code, label, toolTip, line.minimum, line.maximum);
    case ControlKind::Checkbox:
        return new CheckboxControl(line.code, label, toolTip);
    case ControlKind::ListBox: {
        auto* list = new ListBoxControl(line.code, label, toolTip);
        for (const ListItem& item : line.items)
            list->AddItem(item.value, text(item.text));
        return list;
    }
    case ControlKind::Color:
        // Every colour of the film panels can be picked from the screen.
        return new ColorControl(line.code, label, toolTip, true);
    case ControlKind::RandomSeed:
        return new RandomSeedControl(line.code);
    case ControlKind::ChannelMixer:
        return new ChannelMixerControl(line.code);
    case ControlKind::ToneCurve:
        // The line's code is not passed on here, unlike for the other kinds.
        return new ToneCurveControl(dialog);
    case ControlKind::LayerComposition:
        return new LayerCompositionControl(line.code, dialog);
    }
    // Every ControlKind has a case above, so a new kind needs one too.
    return nullptr;
}
