/*
 * Checks three bounds on the dust noise sum at sampled points: the rounding error of the
 * single-precision sum, the steepest change along y, and the error of sums estimated on a coarse
 * grid. DustOctaveSum supplies the exact value in each case. Each test builds every spectrum of
 * the shared table, then holds the deviation it finds against the bound that the render code
 * reports for the same spectrum and octaves. The random generators start from fixed seeds, so a
 * failing point can be met again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "render/noise/DustNoiseBounds.h"
#include "render/noise/DustSpectrum.h"
#include "render/noise/DustSumGrid.h"
#include "render/noise/EvaluateDustNoise.h"

// The scratches decide from an estimated point what the exact evaluation would give; the
// bounds they decide with must hold wherever they are used. These cases throw many random
// points at them, spectra from broad warps to fine streaks, far from the origin too.

namespace {

struct SpectrumCase
{
    const char* name;
    float sizeX;
    float sizeY;
    float amplitude;
    float persistence;
    int seed;
};

const SpectrumCase Spectra[] = {
    {"broad warp", 50000.0f, 50000.0f, 0.3f, 1.0f, 7},
    {"long streak", 1300.0f, 56.0f, 0.5f, 0.69f, 3},
    {"short streak in a preview", 40.0f, 3.0f, 0.5f, 0.3f, -2},
    {"fine dust", 0.5f, 0.5f, 1.0f, 0.4f, 11},
};

// An octave count of 0 leaves the number of octaves to the persistence, so the tests loop up to
// spectrum.octaveCount. The builder takes the seed before the persistence, the reverse of the
// struct's order, and a swap would compile because both are numbers.
DustSpectrum Build(const SpectrumCase& c)
{
    DustSpectrum spectrum;
    BuildDustSpectrum(spectrum, c.sizeX, c.sizeY, c.amplitude, c.seed, c.persistence, 1.0f, 0);
    return spectrum;
}

// SumDustOctaves in single precision, as the render evaluates it.
float SinglePrecisionSum(const DustSpectrum& spectrum, float x, float y, int octaves)
{
    float sum = 0.0f;
    SumDustOctaves(
        spectrum, x, y, sum, [octaves](int done, float) { return done >= octaves; },
        [&spectrum](int, const LatticeCell<float>& cell) { return DustCornersOf(spectrum, cell); });
    return sum;
}

TEST(DustNoiseBoundsTest, TheSinglePrecisionSumStaysWithinItsErrorOfTheExactOne)
{
    std::mt19937 random(5);
    for (const SpectrumCase& c : Spectra) {
        const DustSpectrum spectrum = Build(c);
        // Rounding grows with the coordinate: neighbouring floats lie 1/128 apart near 70000 but
        // 1/131072 apart near 100. The bound is therefore asked for again for each range.
        for (const double largest : {100.0, 9000.0, 70000.0}) {
            std::uniform_real_distribution<float> coordinate(static_cast<float>(-largest), static_cast<float>(largest));
            for (int octaves = 1; octaves <= spectrum.octaveCount; ++octaves) {
                const double error = DustSumError(spectrum, octaves, largest, largest, 0.0);
                double worst = 0.0;
                for (int i = 0; i < 2000; ++i) {
                    const float x = coordinate(random);
                    const float y = coordinate(random);
                    // The drawn floats convert to double exactly, so both sums see the same point
                    // and the gap comes from the arithmetic alone.
                    worst = std::max(worst, std::fabs(SinglePrecisionSum(spectrum, x, y, octaves)
                                                      - DustOctaveSum(spectrum, x, y, octaves)));
                }
                EXPECT_LE(worst, error) << c.name << ", coordinates within " << largest << ", " << octaves
                                        << " octaves";
            }
        }
    }
}

TEST(DustNoiseBoundsTest, TheSumChangesAlongYNoFasterThanItsSlope)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    std::uniform_real_distribution<double> shift(0.0, 2.0);
    for (const SpectrumCase& c : Spectra) {
        const DustSpectrum spectrum = Build(c);
        for (int octaves = 1; octaves <= spectrum.octaveCount; ++octaves) {
            const double slope = DustSumSlopeY(spectrum, octaves);
            for (int i = 0; i < 2000; ++i) {
                const double x = coordinate(random);
                const double y = coordinate(random);
                // The shift follows the cell: it is at most 2/64 of the first octave's cell
                // height, about 1562 for the broad warp and 0.016 for fine dust. One fixed shift
                // could not suit both.
                const double h = shift(random) / (spectrum.frequencyY * 64.0);
                const double change =
                    std::fabs(DustOctaveSum(spectrum, x, y + h, octaves) - DustOctaveSum(spectrum, x, y, octaves));
                // The 1e-12 covers the rounding of the two exact sums, which can outweigh slope *
                // h when the drawn shift is close to zero.
                ASSERT_LE(change, slope * h + 1e-12) << c.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(DustNoiseBoundsTest, GridEstimatesStayWithinTheirErrorOfTheExactSum)
{
    struct Turn
    {
        float cosine;
        float sine;
    };
    // No turn, and the scratches' kind of turns, one past a right angle.
    const Turn turns[] = {{1.0f, 0.0f}, {-0.5870794f, 0.8095312f}, {-0.9990482f, -0.0436194f}};
    for (const SpectrumCase& c : Spectra) {
        const DustSpectrum spectrum = Build(c);
        for (const Turn& turn : turns) {
            for (const int step : {4, 8}) {
                // A band off the origin, narrower and wider than a grid square, rows in order and not.
                DustSumGrid grid(spectrum, turn.cosine, turn.sine, -37, 301, step);
                double worst = 0.0;
                // Rows -9, -8 and -7 straddle a multiple of both steps, and so do 17 and 16. Going
                // from 400 back to 3 asks one grid object for a row it has already moved past.
                for (const int y : {-9, -8, -7, 0, 5, 17, 16, 400, 3}) {
                    const float* row = grid.Row(y);
                    for (int x = -37; x < 304; ++x) {
                        // Turns the pixel into noise coordinates. With the last turn, pixel (100,
                        // 0) lands at about (-99.9, 4.36).
                        const double px = x * static_cast<double>(turn.cosine) + y * static_cast<double>(turn.sine);
                        const double py = y * static_cast<double>(turn.cosine) - x * static_cast<double>(turn.sine);
                        worst = std::max(worst, std::fabs(row[x + 37] - DustOctaveSum(spectrum, px, py, 5)));
                    }
                }
                EXPECT_LE(worst, grid.Error()) << c.name << ", step " << step << ", cosine " << turn.cosine;
            }
        }
    }
}

} // namespace
