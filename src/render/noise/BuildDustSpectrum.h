#pragma once

#include "render/noise/DustSpectrum.h"

// Fills spectrum from its seed: lattice cells of sizeX by sizeY pixels divided by
// frequencyScale, values bounded by amplitude, octaves <= 0 choosing the count from the
// persistence. The same arguments always give the same spectrum.
void BuildDustSpectrum(DustSpectrum& spectrum, float sizeX, float sizeY, float amplitude, int seed,
                       float persistence, float frequencyScale, int octaves);
