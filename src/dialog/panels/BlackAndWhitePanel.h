#pragma once

#include "dialog/panels/PanelTable.h"

// The black-and-white film's parameter panel: "Color" (channel mixer and two toning inks),
// "Tone", "Focus", "Grain", "IR" and "Age". Its texts are translated in the context
// "BlackAndWhiteDialog".
PanelTable BlackAndWhitePanel();
