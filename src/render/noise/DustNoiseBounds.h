#pragma once

#include "render/noise/DustSpectrum.h"

// Bounds on the dust noise's octave sum (SumDustOctaves, before its clamp), so that a
// caller can decide from an estimate of a point what the exact single-precision sum there
// would give. Each octave's blend is a smooth function of its lattice position: corner
// values within 0.6 plus unit gradients, blended by the cubic fade, so its slope along
// either axis stays within 7.3 and its second derivatives within 31.2 per lattice unit
// (squared), everywhere, across cell edges too (the blend is continuously differentiable).
// "The sum" below is that of exact arithmetic, with the spectrum's single-precision
// weights, frequencies and offsets; "at most" bounds hold with room to spare.

// The sum of the first octaves octaves at (x, y) in pixels, in double precision: within
// a part in a billion of the exact sum.
double DustOctaveSum(const DustSpectrum& spectrum, double x, double y, int octaves);

// At most how far SumDustOctaves' single-precision sum of the first octaves octaves lies
// from the sum, at a point whose coordinates lie within largestX and largestY of 0 and
// were computed pointError away from the exact point (0 for a point taken as given).
double DustSumError(const DustSpectrum& spectrum, int octaves, double largestX, double largestY,
                    double pointError);

// At most how much the sum of the first octaves octaves changes per pixel along y.
double DustSumSlopeY(const DustSpectrum& spectrum, int octaves);

// At most how far the sum of all octaves at the point (x cos a + y sin a, y cos a - x sin a)
// lies from its bilinear interpolation between the corners of a square of step pixels
// around (x, y) (cosine and sine are |cos a| and |sin a|).
double DustSumInterpolationError(const DustSpectrum& spectrum, double step, double cosine, double sine);
