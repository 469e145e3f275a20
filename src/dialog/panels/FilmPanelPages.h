#pragma once

#include <vector>

#include "dialog/panels/PanelTable.h"

// What the colour-film and black-and-white panels have in common, page for page, in
// texts, codes, ranges and order.

// "Tone": the tone-curve editor.
PanelPage FilmTonePage();
// "Focus": sharpen and blur.
PanelPage FilmFocusPage();
// "Grain": amount, type and size; the colour film also varies the grain's colour.
PanelPage FilmGrainPage(bool withColorVariation);
// The two halation sliders of the "IR" page.
std::vector<PanelControl> HalationControls();
// "Age" up to its random seed: vignette, dust and scratches, the seed.
PanelPage FilmAgePage();
