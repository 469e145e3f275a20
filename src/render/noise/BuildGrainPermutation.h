#pragma once

#include "render/noise/GrainSpectrum.h"

// Fills the spectrum's two hash tables from seed: a shuffle of 0..8191 and, shuffled by
// the same swaps, each entry's corner index (the entry modulo 512).
void BuildGrainPermutation(GrainSpectrum& spectrum, int seed);
