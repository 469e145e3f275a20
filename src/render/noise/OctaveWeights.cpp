#include "render/noise/OctaveWeights.h"

#include <algorithm>

const float OctaveOffsets[MaximumOctaves][2] = {
    {0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};

namespace {
// Octaves whose share falls below this add nothing visible.
constexpr float NegligibleWeight = 0.03f;
// Gain of the summed octaves.
constexpr float OctaveGain = 1.33f;
}

int ComputeOctaveWeights(float persistence, int requestedOctaves, float weights[MaximumOctaves])
{
    float power = 1.0f;
    float sum = 0.0f;
    for (int i = 0; i < MaximumOctaves; ++i) {
        weights[i] = power;
        sum += power;
        power *= persistence;
    }
    int automaticCount = MaximumOctaves;
    for (int i = 0; i < MaximumOctaves; ++i) {
        weights[i] /= sum;
        if (weights[i] < NegligibleWeight && automaticCount == MaximumOctaves)
            automaticCount = i;
    }
    // A request beyond the table would read past it; five octaves is all there is.
    const int count = requestedOctaves > 0 ? std::min(requestedOctaves, MaximumOctaves) : automaticCount;
    float usedSum = 0.0f;
    for (int i = 0; i < count; ++i)
        usedSum += weights[i];
    for (int i = 0; i < count; ++i)
        weights[i] = weights[i] / usedSum * OctaveGain;
    return count;
}
