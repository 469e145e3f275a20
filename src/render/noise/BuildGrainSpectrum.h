#pragma once

#include "render/noise/GrainSpectrum.h"

// Draws the spectrum's lattice values from seed and sets its cell size (cellWidth and
// cellHeight divided by cellDivisor), octave weights and offsets. octaveOverride 0 picks
// the octave count from the persistence. The hash tables are not touched.
void BuildGrainSpectrum(GrainSpectrum& spectrum, float cellWidth, float cellHeight, float amplitude, int seed,
                        float persistence, float cellDivisor, int octaveOverride);
