#pragma once

#include <vector>

#include "render/noise/DustSpectrum.h"

// Estimates of a dust noise's octave sum (before its clamp) at every pixel of a band's
// rows, the noise read at each pixel's position turned by a rotation, (x cos + y sin,
// y cos - x sin), as the scratches read their warp. The estimates interpolate exact sums
// on a grid of step pixels, a few evaluations where every pixel would need one; Error
// bounds how far an estimate can lie from the exact sum at its pixel, so a caller can
// tell where an estimate already decides what the pixel's own evaluation would give.
class DustSumGrid
{
public:
    // For the pixels left .. right - 1 of any row, and up to three beyond, so that whole
    // groups of lanes can read their estimates. cosine and sine are the rotation's, as the
    // single-precision evaluation multiplies with them.
    DustSumGrid(const DustSpectrum& spectrum, float cosine, float sine, int left, int right, int step);

    // The estimates of row y, the first for pixel left; valid until the next call. Rows
    // are cheapest asked for in order.
    const float* Row(int y);

    // At most how far an estimate lies from the exact sum at its exactly turned pixel.
    double Error() const { return error; }

private:
    // The exact sums along the grid row at gridY.
    void FillGridRow(int gridY, std::vector<double>& sums) const;

    const DustSpectrum& spectrum;
    double cosine;
    double sine;
    int left;
    int step;
    // The grid columns around the pixels, the first at firstColumn * step.
    int firstColumn;
    int columns;
    double error;
    // The grid rows above and below the last row asked for: upper at upperRow * step.
    int upperRow;
    bool filled = false;
    std::vector<double> upper;
    std::vector<double> lower;
    std::vector<float> row;
};
