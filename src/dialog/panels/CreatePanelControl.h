#pragma once

#include "dialog/panels/PanelTable.h"

class ParameterControl;
class QWidget;

// The control a panel table's line describes, its texts translated in context; made
// without a parent. The tone-curve and layer controls are given the dialog.
ParameterControl* CreatePanelControl(const PanelControl& line, const char* context, QWidget* dialog);
