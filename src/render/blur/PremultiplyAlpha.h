#pragma once

#include "imaging/model/Image.h"

// Blurs must weigh colour by coverage, or transparent pixels bleed their (meaningless)
// colour into their neighbours: colour samples are multiplied by alpha before and divided
// again after. Both leave an image without alpha as it is.

// Multiplies every colour sample by the pixel's alpha and marks the layout premultiplied
// (alpha mode 0).
void PremultiplyAlpha(Image<float>& image);

// Divides every colour sample by alpha where alpha is above 0 and marks the layout
// straight again (alpha mode 1). Pixels of alpha 0 keep colour 0.
void UnpremultiplyAlpha(Image<float>& image);
