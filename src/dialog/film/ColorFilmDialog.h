#pragma once

#include "dialog/core/FilterDialog.h"

// The filter window of the colour film: its parameter panel, and the rules that grey out
// controls while the parameter they depend on has no effect. It adds no data to
// FilterDialog; the product window derives from it and drops both again.
class ColorFilmDialog : public FilterDialog
{
    Q_OBJECT

public:
    explicit ColorFilmDialog(QWidget* parent) : FilterDialog(parent) {}

    // The pages "Color", "Tone", "Strips" (when the per-filter preference "Show Strip Tab"
    // asks for it), "Focus", "Grain", "IR" and "Age"; Ctrl+2 to Ctrl+5 pick the tone
    // curve's channel from anywhere in the window.
    void CreateParameterControls() override;
    void UpdateDependentControls(int code, QVariant value) override;
};
