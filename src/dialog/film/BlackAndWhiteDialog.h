#pragma once

#include "dialog/core/FilterDialog.h"

// The filter window of the black-and-white film: its parameter panel, and the rules that
// grey out controls while the parameter they depend on has no effect. It adds no data to
// FilterDialog.
class BlackAndWhiteDialog : public FilterDialog
{
    Q_OBJECT

public:
    explicit BlackAndWhiteDialog(QWidget* parent) : FilterDialog(parent) {}

    // The pages "Color", "Tone", "Focus", "Grain", "IR" and "Age".
    void CreateParameterControls() override;
    void UpdateDependentControls(int code, QVariant value) override;
};
