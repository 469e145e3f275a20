#pragma once

#include <vector>

#include "render/noise/OctaveWeights.h"

// A seeded multi-octave value noise, stretchable differently along x and y, from which the
// dust and scratches step draws its specks and streaks. It owns its tables; building it
// is BuildDustSpectrum's, reading it EvaluateDustNoise's.
struct DustSpectrum
{
    static constexpr int HashSize = 4096;
    static constexpr int ValueCount = 258;
    // The second level of the hash addresses the first this many values.
    static constexpr int CornerCount = 256;

    // What a lattice point with hash h contributes: its value and the signs (+1 or -1) of
    // its gradient along x and y, side by side so that one load fetches a corner.
    struct Corner
    {
        float value;
        float signX;
        float signY;
        float unused;
    };

    int octaveCount = 0;
    float weights[MaximumOctaves] = {};
    float amplitude = 0.0f;
    // Every octave is scaled by this, 0.75 of the amplitude.
    float octaveScale = 0.0f;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int permutation[HashSize] = {};
    int valueIndex[HashSize] = {};
    float persistence = 0.0f;
    std::vector<float> values = std::vector<float>(ValueCount, 0.0f);
    // Derived from values by BuildDustSpectrum, for the evaluation.
    alignas(16) Corner corners[CornerCount] = {};
};

// Fills spectrum from its seed: lattice cells of sizeX by sizeY pixels divided by
// frequencyScale, values bounded by amplitude, octaves <= 0 choosing the count from the
// persistence. The same arguments always give the same spectrum.
void BuildDustSpectrum(DustSpectrum& spectrum, float sizeX, float sizeY, float amplitude, int seed,
                       float persistence, float frequencyScale, int octaves);
