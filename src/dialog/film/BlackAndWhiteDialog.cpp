/*
 * Feeds the film's panel table and its dependency rules to the panel builder and the control
 * updater, keeping no state.
 */
#include "dialog/film/BlackAndWhiteDialog.h"

#include "dialog/panels/BlackAndWhitePanel.h"
#include "dialog/panels/DependentControlRules.h"

void BlackAndWhiteDialog::CreateParameterControls()
{
    BuildParameterPanel(BlackAndWhitePanel(), "BlackAndWhiteDialog");
}

void BlackAndWhiteDialog::UpdateDependentControls(int code, QVariant value)
{
    UpdateDependentControlsFrom(BlackAndWhiteDependentRules(), code, value);
}
