#pragma once

// Weights and lattice offsets of the multi-octave noises (grain and dust).
constexpr int MaximumOctaves = 5;

// Fixed per-octave lattice offsets (x, y), so that the octaves' lattices do not line up.
extern const float OctaveOffsets[MaximumOctaves][2];

// Fills weights with 1, p, p^2, p^3, p^4 (p = persistence) normalised to sum 1 and
// returns the octave count: requestedOctaves when positive, else the index of the first
// weight below 0.03 (5 when none is). The used weights are then normalised again and
// scaled by 1.33.
int ComputeOctaveWeights(float persistence, int requestedOctaves, float weights[MaximumOctaves]);
