/*
 * Builds a lattice noise in two stages and answers point queries from it. The constructor shuffles
 * the hash tables; Initialize then fills the gradient table and fixes the lattice spacing. Until
 * Initialize has run the gradients are all zero, and so is the noise. The queries only read,
 * passing through Clamped or Raw.
 */
#include "render/noise/NoiseField.h"

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/model/RandomNumberGenerator.h"

// A corner reads three entries in a row, hence the two extra: with a count of 256 the highest
// index, 255, reads up to entry 257 of 258. The count must be at least 1, since the hash is taken
// modulo it.
NoiseField<float>::NoiseField(bool wrap, int wrapWidth, int wrapHeight, int gradientCount, int seed)
    : wrap(wrap), wrapWidth(wrapWidth), wrapHeight(wrapHeight), gradientLength(gradientCount + 2),
      gradients(static_cast<std::size_t>(gradientCount + 2), 0.0f)
{
    for (int i = 0; i < HashSize; ++i) {
        permutation[i] = i;
        gradientIndex[i] = i % gradientCount;
    }
    // Both tables take the same swaps, so gradientIndex stays permutation mod count and
    // an index and its two successors always lie inside the gradient table.
    RandomNumberGenerator random(seed);
    for (int i = 0; i < HashSize; ++i) {
        const int j = random.NextInt(HashSize);
        std::swap(permutation[i], permutation[j]);
        std::swap(gradientIndex[i], gradientIndex[j]);
    }
}

void NoiseField<float>::Initialize(float cellWidth, float cellHeight, float amplitude, int seed, float scale,
                                   bool quintic)
{
    this->quintic = quintic;
    this->amplitude = amplitude;
    RandomNumberGenerator random(seed);
    const int n = gradientLength;
    // An even ramp over [-1.2a, 1.2a], then shuffled.
    for (int i = 0; i < n; ++i) {
        // For amplitude 1 and five entries the steps are 0, 0.5, 1, 1.5 and 2, giving -1.2, -0.6,
        // 0, 0.6 and 1.2.
        const float step = static_cast<float>(static_cast<double>(2.0f * amplitude) * i / (n - 1));
        gradients[static_cast<std::size_t>(i)] = (-amplitude + step) * 1.2f;
    }
    for (int i = 0; i < n; ++i) {
        const int j = random.NextInt(n);
        std::swap(gradients[static_cast<std::size_t>(i)], gradients[static_cast<std::size_t>(j)]);
    }
    this->cellWidth = cellWidth;
    this->cellHeight = cellHeight;
    // A wrap width of 100 with cells of 30 rounds to 3 cells, stretched to about 33.3. At least
    // one cell remains even when a cell is far larger than the period.
    if (wrap) {
        // A whole number of cells spans the period exactly.
        periodX = std::max(1, static_cast<int>(std::floor(wrapWidth / this->cellWidth + 0.5f)));
        this->cellWidth = static_cast<float>(wrapWidth) / static_cast<float>(periodX);
        periodY = std::max(1, static_cast<int>(std::floor(wrapHeight / this->cellHeight + 0.5f)));
        this->cellHeight = static_cast<float>(wrapHeight) / static_cast<float>(periodY);
    }
    // Scaling follows the fit, so the period keeps its cell count: at scale 2 those 3 cells span
    // 50 pixels.
    this->cellWidth /= scale;
    this->cellHeight /= scale;
    frequencyX = 1.0f / this->cellWidth;
    frequencyY = 1.0f / this->cellHeight;
}

float NoiseField<float>::GetValue(const int* point) const
{
    return Clamped(static_cast<float>(point[0]), static_cast<float>(point[1]));
}

float NoiseField<float>::GetValue(const float* point) const
{
    return Clamped(point[0], point[1]);
}

float NoiseField<float>::GetRawValue(const int* point) const
{
    return Raw(static_cast<float>(point[0]), static_cast<float>(point[1]));
}

float NoiseField<float>::GetRawValue(const float* point) const
{
    return Raw(point[0], point[1]);
}
