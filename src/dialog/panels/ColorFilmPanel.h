#pragma once

#include "dialog/panels/PanelTable.h"

// The colour film's parameter panel: "Color", "Tone", "Strips" (only when asked for),
// "Focus", "Grain", "IR" and "Age". Its texts are translated in the context
// "ColorFilmDialog".
PanelTable ColorFilmPanel(bool withStripsPage);
