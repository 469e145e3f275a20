#pragma once

#include <cmath>

// The normalised weights of the Taps source pixels around one position of a
// separable resize: taps c - (Taps/2 - 1) to c + Taps/2 with c = trunc(position).
// A tap at distance d reads the filter table (range `range` source pixels over
// lastIndex + 1 entries) at entry min(trunc(d / range * lastIndex), lastIndex); no
// interpolation. The raw weights are summed in tap order and scaled by the reciprocal
// of the sum, so a constant factor in the table has no effect.
// Returns the index of the first tap.
template <int Taps>
int FilterTapWeights(float position, const float* table, int lastIndex, float range, float* weights)
{
    static_assert(Taps % 2 == 0, "taps lie symmetrically around the position");
    constexpr int before = Taps / 2 - 1;
    const float lookupFactor = 1.0f / range;
    const float last = static_cast<float>(lastIndex);
    const int c = static_cast<int>(position);
    const float f = position - static_cast<float>(c);

    float sum = 0.0f;
    for (int m = 0; m < Taps; ++m) {
        const float distance = std::fabs(f + static_cast<float>(before - m));
        const float scaled = (distance * lookupFactor) * last;
        // Written so that a distance off the table (or not a number) reads the last entry.
        const int entry = scaled < last ? static_cast<int>(scaled) : lastIndex;
        weights[m] = table[entry];
        sum = sum + weights[m];
    }
    const float normaliser = 1.0f / sum;
    for (int m = 0; m < Taps; ++m)
        weights[m] = weights[m] * normaliser;
    return c - before;
}
