#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "render/noise/DustSpectrum.h"
#include "render/noise/LatticeCell.h"

// The lattice values and gradient signs at the four corners of a cell (in the order
// (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1)), for one cell or one per lane.
template <typename Floats>
struct DustCorners
{
    Floats value[4];
    Floats signX[4];
    Floats signY[4];

    // The corner's lattice value plus its gradient at the offsets (ex, ey) from it. The
    // signs are multiplied in (exact for +-1) because branches on random hashes mispredict.
    Floats Value(int corner, Floats ex, Floats ey) const
    {
        return value[corner] + ex * signX[corner] + ey * signY[corner];
    }
};

// The hashes of the four corners of cell (i, j).
inline void DustCornerHashes(const DustSpectrum& spectrum, int i, int j, int hashes[4])
{
    constexpr int Mask = DustSpectrum::HashSize - 1;
    const int a = spectrum.permutation[i & Mask];
    const int b = spectrum.permutation[(i + 1) & Mask];
    const int j0 = j & Mask;
    const int j1 = (j + 1) & Mask;
    hashes[0] = spectrum.valueIndex[a ^ j0];
    hashes[1] = spectrum.valueIndex[b ^ j0];
    hashes[2] = spectrum.valueIndex[a ^ j1];
    hashes[3] = spectrum.valueIndex[b ^ j1];
}

inline DustCorners<float> DustCornersOf(const DustSpectrum& spectrum, const LatticeCell<float>& cell)
{
    int hashes[4];
    DustCornerHashes(spectrum, cell.i, cell.j, hashes);
    DustCorners<float> corners;
    for (int k = 0; k < 4; ++k) {
        const DustSpectrum::Corner& corner = spectrum.corners[hashes[k]];
        corners.value[k] = corner.value;
        corners.signX[k] = corner.signX;
        corners.signY[k] = corner.signY;
    }
    return corners;
}

// A corner record as one vector of its four floats.
inline FloatLanes CornerRecord(const DustSpectrum& spectrum, int hash)
{
    static_assert(sizeof(DustSpectrum::Corner) == sizeof(FloatLanes), "one corner record per vector");
    FloatLanes record;
    std::memcpy(&record, &spectrum.corners[hash], sizeof(record));
    return record;
}

// The corners of cell (i, j) in every lane.
inline DustCorners<FloatLanes> SharedDustCorners(const DustSpectrum& spectrum, int i, int j)
{
    static_assert(LaneCount == 4, "a corner record spreads over four lanes");
    DustCorners<FloatLanes> corners;
    int hashes[4];
    DustCornerHashes(spectrum, i, j, hashes);
    for (int k = 0; k < 4; ++k) {
        const FloatLanes record = CornerRecord(spectrum, hashes[k]);
        corners.value[k] = __builtin_shuffle(record, IntLanes{0, 0, 0, 0});
        corners.signX[k] = __builtin_shuffle(record, IntLanes{1, 1, 1, 1});
        corners.signY[k] = __builtin_shuffle(record, IntLanes{2, 2, 2, 2});
    }
    return corners;
}

inline DustCorners<FloatLanes> DustCornersOf(const DustSpectrum& spectrum, const LatticeCell<FloatLanes>& cell)
{
    static_assert(LaneCount == 4, "the corner records are transposed four lanes at a time");
    // Neighbouring pixels mostly share a cell of the coarser octaves: its corners are
    // looked up once and spread over the lanes.
    if (AreUniform(cell.i, cell.j))
        return SharedDustCorners(spectrum, cell.i[0], cell.j[0]);
    DustCorners<FloatLanes> corners;
    int hashes[LaneCount][4];
    for (int lane = 0; lane < LaneCount; ++lane)
        DustCornerHashes(spectrum, cell.i[lane], cell.j[lane], hashes[lane]);
    for (int k = 0; k < 4; ++k) {
        // Each lane's record of corner k becomes one column: a 4 x 4 transpose.
        const FloatLanes r0 = CornerRecord(spectrum, hashes[0][k]);
        const FloatLanes r1 = CornerRecord(spectrum, hashes[1][k]);
        const FloatLanes r2 = CornerRecord(spectrum, hashes[2][k]);
        const FloatLanes r3 = CornerRecord(spectrum, hashes[3][k]);
        const FloatLanes low01 = __builtin_shuffle(r0, r1, IntLanes{0, 4, 1, 5});
        const FloatLanes low23 = __builtin_shuffle(r2, r3, IntLanes{0, 4, 1, 5});
        const FloatLanes high01 = __builtin_shuffle(r0, r1, IntLanes{2, 6, 3, 7});
        const FloatLanes high23 = __builtin_shuffle(r2, r3, IntLanes{2, 6, 3, 7});
        corners.value[k] = __builtin_shuffle(low01, low23, IntLanes{0, 1, 4, 5});
        corners.signX[k] = __builtin_shuffle(low01, low23, IntLanes{2, 3, 6, 7});
        corners.signY[k] = __builtin_shuffle(high01, high23, IntLanes{0, 1, 4, 5});
    }
    return corners;
}

// The corners of the cells the last groups of points shared, one per octave: points
// crossing a cell many groups wide look its corners up once. Belongs to one spectrum and
// one thread.
class DustCornerCache
{
public:
    explicit DustCornerCache(const DustSpectrum& spectrum) : spectrum(spectrum) {}

    // The corners, valid until the next call.
    const DustCorners<FloatLanes>& operator()(int octave, const LatticeCell<FloatLanes>& cell)
    {
        if (!AreUniform(cell.i, cell.j)) {
            scattered = DustCornersOf(spectrum, cell);
            return scattered;
        }
        Slot& slot = remembered[octave];
        if (!slot.filled || slot.i != cell.i[0] || slot.j != cell.j[0])
            slot = Slot{true, cell.i[0], cell.j[0], SharedDustCorners(spectrum, cell.i[0], cell.j[0])};
        return slot.corners;
    }

private:
    struct Slot
    {
        bool filled;
        int i;
        int j;
        DustCorners<FloatLanes> corners;
    };

    const DustSpectrum& spectrum;
    Slot remembered[MaximumOctaves] = {};
    DustCorners<FloatLanes> scattered = {};
};

// Sums the octaves of the dust noise whose lattice cells cellAt(octave) gives, before the
// clamp to the amplitude, for one point (Floats = float) or a group of points (FloatLanes),
// with the same bits either way. After each octave but the last, stop(octavesDone, sum)
// may end the sum early: the function then returns false and sum holds only the octaves
// done. cornersOf(octave, cell) gives the corners of an octave's cell (DustCornersOf, or a
// DustCornerCache). Only reads the spectrum, so one spectrum serves every thread; inline
// because the dust step calls it for every pixel.
template <typename Floats, typename CellAt, typename Stop, typename CornersOf>
bool SumDustOctavesIn(const DustSpectrum& spectrum, CellAt&& cellAt, Floats& sum, Stop&& stop, CornersOf&& cornersOf)
{
    sum = Splat<Floats>(0.0f);
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        if (o > 0 && stop(o, sum))
            return false;
        const LatticeCell<Floats> cell = cellAt(o);
        const DustCorners<Floats>& corners = cornersOf(o, cell);
        const Floats c00 = corners.Value(0, cell.dx, cell.dy);
        const Floats c10 = corners.Value(1, cell.dx - 1.0f, cell.dy);
        const Floats c01 = corners.Value(2, cell.dx, cell.dy - 1.0f);
        const Floats c11 = corners.Value(3, cell.dx - 1.0f, cell.dy - 1.0f);
        const Floats top = c00 + cell.fx * (c10 - c00);
        const Floats bottom = c01 + cell.fx * (c11 - c01);
        sum = sum + spectrum.weights[o] * spectrum.octaveScale * (top + cell.fy * (bottom - top));
    }
    return true;
}

// Octave o's lattice is 2^o times as fine as the first one's.
inline float DustOctaveFactor(int octave)
{
    return static_cast<float>(1 << octave);
}

// Where the pixel coordinate v lies along octave's lattice, along x (axis 0) or y (axis 1).
template <typename Floats>
LatticeAxis<Floats> DustOctaveAxis(const DustSpectrum& spectrum, int axis, int octave, Floats v)
{
    const float frequency = axis == 0 ? spectrum.frequencyX : spectrum.frequencyY;
    return LatticeAxis<Floats>::At(v * frequency * DustOctaveFactor(octave) + OctaveOffsets[octave][axis]);
}

// SumDustOctavesIn at (x, y) in pixels.
template <typename Floats, typename Stop, typename CornersOf>
bool SumDustOctaves(const DustSpectrum& spectrum, Floats x, Floats y, Floats& sum, Stop&& stop, CornersOf&& cornersOf)
{
    const Floats x0 = x * spectrum.frequencyX;
    const Floats y0 = y * spectrum.frequencyY;
    const auto cellAt = [&](int o) {
        const float octaveFactor = DustOctaveFactor(o);
        return LatticeCell<Floats>::At(x0 * octaveFactor + OctaveOffsets[o][0], y0 * octaveFactor + OctaveOffsets[o][1]);
    };
    return SumDustOctavesIn(spectrum, cellAt, sum, stop, cornersOf);
}

// SumDustOctaves at a group of pixels of one row, with the same bits, given the lattice
// axes of each octave o along x at their columns (across[o]) and along y at the row
// (down[o]): a noise read at unturned pixel positions shares a column's x axes among all
// its rows, and a row's y axes among all its pixels.
template <typename Stop, typename CornersOf>
bool SumDustOctavesAlongRow(const DustSpectrum& spectrum, const LatticeAxis<FloatLanes>* across,
                            const LatticeAxis<float>* down, FloatLanes& sum, Stop&& stop, CornersOf&& cornersOf)
{
    const auto cellAt = [&](int o) {
        const LatticeAxis<FloatLanes>& x = across[o];
        const LatticeAxis<float>& y = down[o];
        const int j = y.cell;
        return LatticeCell<FloatLanes>{
            x.cell, IntLanes{j, j, j, j}, x.offset, Splat<FloatLanes>(y.offset), x.fade, Splat<FloatLanes>(y.fade)};
    };
    return SumDustOctavesIn(spectrum, cellAt, sum, stop, cornersOf);
}

// The dust noise at (x, y) in pixels, within [-amplitude, amplitude].
template <typename Floats>
Floats EvaluateDustNoise(const DustSpectrum& spectrum, Floats x, Floats y)
{
    Floats sum;
    SumDustOctaves(
        spectrum, x, y, sum, [](int, const Floats&) { return false; },
        [&spectrum](int, const LatticeCell<Floats>& cell) { return DustCornersOf(spectrum, cell); });
    const float a = spectrum.amplitude;
    return Clamp(sum, -a, a);
}

// The same for a group of points, with the corners of cells whole groups share
// remembered in cache (which belongs to spectrum).
inline FloatLanes EvaluateDustNoise(const DustSpectrum& spectrum, FloatLanes x, FloatLanes y, DustCornerCache& cache)
{
    FloatLanes sum;
    SumDustOctaves(
        spectrum, x, y, sum, [](int, const FloatLanes&) { return false; }, cache);
    const float a = spectrum.amplitude;
    return Clamp(sum, -a, a);
}

// The same for a group of pixels of one row, given their columns' axes and the row's (see
// SumDustOctavesAlongRow).
inline FloatLanes EvaluateDustNoiseAlongRow(const DustSpectrum& spectrum, const LatticeAxis<FloatLanes>* across,
                                            const LatticeAxis<float>* down, DustCornerCache& cache)
{
    FloatLanes sum;
    SumDustOctavesAlongRow(
        spectrum, across, down, sum, [](int, const FloatLanes&) { return false; }, cache);
    const float a = spectrum.amplitude;
    return Clamp(sum, -a, a);
}

inline float EvaluateDustNoise(const DustSpectrum& spectrum, const float* point)
{
    return EvaluateDustNoise(spectrum, point[0], point[1]);
}

// How far the octaves from firstOctave on can move the sum, at most. A corner's value is
// a lattice value (within 0.6) plus offsets within 1 times signs, and the corners are
// blended with weights w that add up to 1; the x offsets are dx or dx - 1 on the sides the
// fade puts 1 - f(dx) and f(dx) on, so they contribute at most (1 - f) dx + f (1 - dx) =
// 0.5 + (dx - 0.5)(1 - 2f) <= 0.5 (f = 3dx^2 - 2dx^3 lies on dx's side of 0.5), likewise
// along y: an octave's blend stays within 0.6 + 0.5 + 0.5 = 1.6 before its weight. The
// bound uses 1.61, which also covers the rounding of the corner and blend arithmetic.
constexpr double LargestDustBlend = 1.61;

inline double DustOctavesReach(const DustSpectrum& spectrum, int firstOctave)
{
    double reach = 0.0;
    for (int o = firstOctave; o < spectrum.octaveCount; ++o)
        reach += std::fabs(static_cast<double>(spectrum.weights[o] * spectrum.octaveScale)) * LargestDustBlend;
    return reach;
}
