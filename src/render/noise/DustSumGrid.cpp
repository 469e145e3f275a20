#include "render/noise/DustSumGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/noise/DustNoiseBounds.h"
#include "render/noise/EvaluateDustNoise.h"

namespace {

// Extra pixels read past the right end: a group of lanes starting at the last pixel.
constexpr int TrailingPixels = 3;

int FloorDivide(int value, int divisor)
{
    const int quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

DustSumGrid::DustSumGrid(const DustSpectrum& spectrum, float cosine, float sine, int left, int right, int step)
    : spectrum(spectrum), cosine(cosine), sine(sine), left(left), step(step),
      firstColumn(FloorDivide(left, step)),
      columns(FloorDivide(right + TrailingPixels, step) - FloorDivide(left, step) + 2),
      row(static_cast<std::size_t>(std::max(right - left, 0) + TrailingPixels + 1))
{
    // The interpolation's own miss, the double-precision sums' (far below a part in a
    // billion), and the rounding of each estimate to single precision.
    const double largestSum = DustOctavesReach(spectrum, 0);
    error = DustSumInterpolationError(spectrum, step, std::fabs(this->cosine), std::fabs(this->sine)) + 1e-9
            + largestSum / (1 << 23);
}

void DustSumGrid::FillGridRow(int gridY, std::vector<double>& sums) const
{
    sums.resize(static_cast<std::size_t>(columns));
    const double y = static_cast<double>(gridY) * step;
    for (int c = 0; c < columns; ++c) {
        const double x = static_cast<double>(firstColumn + c) * step;
        sums[static_cast<std::size_t>(c)] =
            DustOctaveSum(spectrum, x * cosine + y * sine, y * cosine - x * sine, spectrum.octaveCount);
    }
}

const float* DustSumGrid::Row(int y)
{
    const int gridRow = FloorDivide(y, step);
    if (!filled || gridRow != upperRow) {
        if (filled && gridRow == upperRow + 1) {
            std::swap(upper, lower);
        } else {
            FillGridRow(gridRow, upper);
        }
        FillGridRow(gridRow + 1, lower);
        upperRow = gridRow;
        filled = true;
    }
    // Each grid column's stretch of pixels: the interpolation down the column's two grid
    // points, then across to the next column's.
    const double down = static_cast<double>(y - gridRow * step) / step;
    const int end = left + static_cast<int>(row.size());
    const double inverseStep = 1.0 / step;
    for (int c = 0; c + 1 < columns; ++c) {
        const int gridX = (firstColumn + c) * step;
        const int first = std::max(gridX, left);
        const int last = std::min(gridX + step, end);
        if (first >= last)
            continue;
        const auto k = static_cast<std::size_t>(c);
        const double start = upper[k] + down * (lower[k] - upper[k]);
        const double slope = (upper[k + 1] + down * (lower[k + 1] - upper[k + 1]) - start) * inverseStep;
        float* estimate = row.data() + (first - left);
        for (int x = first; x < last; ++x)
            *estimate++ = static_cast<float>(start + static_cast<double>(x - gridX) * slope);
    }
    return row.data();
}
