/*
 * Builds the colour film's panel from its page table, with the strips page only when a stored
 * setting asks for it, then ties four window-wide shortcuts to the tone curve's channels. The
 * curve is looked up among the registered controls, so the panel has to be built first.
 */
#include "dialog/film/ColorFilmDialog.h"

#include <QSettings>
#include <QShortcut>

#include "controls/curves/ToneCurveControl.h"
#include "dialog/panels/ColorFilmPanel.h"
#include "dialog/panels/DependentControlRules.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"

namespace {

const char* const PanelContext = "ColorFilmDialog";

} // namespace

void ColorFilmDialog::CreateParameterControls()
{
    QSettings settings;
    // The groups nest: the key is read below the filter dialogs' group and this class's own name.
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    settings.beginGroup(FilterClassName());
    // Nothing in the program writes it: the dye strips are for those who tune films.
    const bool showStripTab = settings.value(QStringLiteral("Show Strip Tab"), false).toBool();
    BuildParameterPanel(ColorFilmPanel(showStripTab), PanelContext);

    // The cast gives null when no curve is registered under this code; the panel then goes without
    // channel shortcuts.
    auto* toneCurve = qobject_cast<ToneCurveControl*>(registeredControls.value(ParameterCodes::CurveRgb));
    if (!toneCurve)
        return;
    const auto channelShortcut = [this, toneCurve](const char* keys, void (ToneCurveControl::*select)()) {
        auto* shortcut = new QShortcut(QKeySequence(tr(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, toneCurve, select);
    };
    channelShortcut("Ctrl+2", &ToneCurveControl::setRGBChannel);
    channelShortcut("Ctrl+3", &ToneCurveControl::setRedChannel);
    channelShortcut("Ctrl+4", &ToneCurveControl::setGreenChannel);
    channelShortcut("Ctrl+5", &ToneCurveControl::setBlueChannel);
}

void ColorFilmDialog::UpdateDependentControls(int code, QVariant value)
{
    UpdateDependentControlsFrom(ColorFilmDependentRules(), code, value);
}
