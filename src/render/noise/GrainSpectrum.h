#pragma once

#include <cstdint>
#include <vector>

#include "render/noise/OctaveWeights.h"

// The film grain noise: up to five octaves of a lattice noise, each twice as fine as the
// one before, giving three independent values per pixel. A value type that owns all its
// tables, so a grain step keeps one on its stack and nothing needs freeing by hand.
// BuildGrainPermutation and BuildGrainSpectrum fill it; EvaluateGrainNoise reads it.
struct GrainSpectrum
{
    static constexpr int PermutationSize = 8192;
    // Lattice corners address this many entries; with the two channels after it an index
    // stays inside the value tables.
    static constexpr int CornerCount = 512;
    static constexpr int DefaultTableSize = 516;
    // The evaluation reads each table four entries at a time from a corner's index, one per
    // channel and one it drops, so the tables hold at least this many.
    static constexpr int SmallestTableSize = CornerCount + 3;

    // Value tables of tableSize entries, raised to SmallestTableSize when smaller.
    explicit GrainSpectrum(int tableSize = DefaultTableSize);

    int octaveCount = 0;
    float octaveWeights[MaximumOctaves] = {};
    float octaveOffsets[MaximumOctaves][2] = {};
    float amplitude = 0.0f;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    float inverseCellWidth = 1.0f;
    float inverseCellHeight = 1.0f;
    std::vector<int> permutation;
    // Two bytes an entry (every index is below CornerCount): the noise reads it at random,
    // and at this size it stays in the processor's first-level cache beside the value tables.
    std::vector<std::uint16_t> cornerIndex;
    float persistence = 0.0f;
    int tableSize;
    std::vector<float> gradientX;
    std::vector<float> gradientY;
    std::vector<float> valueOffset;
};

// Fills the spectrum's two hash tables from seed: a shuffle of 0..8191 and, shuffled by
// the same swaps, each entry's corner index (the entry modulo 512).
void BuildGrainPermutation(GrainSpectrum& spectrum, int seed);

// Draws the spectrum's lattice values from seed and sets its cell size (cellWidth and
// cellHeight divided by cellDivisor), octave weights and offsets. octaveOverride 0 picks
// the octave count from the persistence. The hash tables are not touched.
void BuildGrainSpectrum(GrainSpectrum& spectrum, float cellWidth, float cellHeight, float amplitude, int seed,
                        float persistence, float cellDivisor, int octaveOverride);
