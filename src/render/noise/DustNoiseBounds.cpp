#include "render/noise/DustNoiseBounds.h"

#include <cmath>

#include "render/noise/EvaluateDustNoise.h"

namespace {

// The blend's largest slope and second derivative per lattice unit (see the header),
// rounded up.
constexpr double LargestSlope = 7.4;
constexpr double LargestCurvature = 31.5;
// A relative rounding of single precision.
constexpr double Rounding = 1.0 / (1 << 24);
// The blend's own roundings: about twenty operations on values within 3.
constexpr double BlendRounding = 64.0 * Rounding;

// The weight of octave o as the evaluation multiplies it in.
double Weight(const DustSpectrum& spectrum, int o)
{
    return std::fabs(static_cast<double>(spectrum.weights[o] * spectrum.octaveScale));
}

} // namespace

double DustOctaveSum(const DustSpectrum& spectrum, double x, double y, int octaves)
{
    const double x0 = x * static_cast<double>(spectrum.frequencyX);
    const double y0 = y * static_cast<double>(spectrum.frequencyY);
    double sum = 0.0;
    double octaveFactor = 1.0;
    for (int o = 0; o < octaves && o < spectrum.octaveCount; ++o) {
        const double cellX = x0 * octaveFactor + static_cast<double>(OctaveOffsets[o][0]);
        const double cellY = y0 * octaveFactor + static_cast<double>(OctaveOffsets[o][1]);
        octaveFactor *= 2.0;
        // Lattice positions stay far inside the int range (pixel coordinates times a
        // frequency), so a truncation stepped down below the value is the floor.
        const int i = static_cast<int>(cellX) - (static_cast<double>(static_cast<int>(cellX)) > cellX);
        const int j = static_cast<int>(cellY) - (static_cast<double>(static_cast<int>(cellY)) > cellY);
        const double dx = cellX - i;
        const double dy = cellY - j;
        const double fx = dx * dx * (3.0 - 2.0 * dx);
        const double fy = dy * dy * (3.0 - 2.0 * dy);
        int hashes[4];
        DustCornerHashes(spectrum, i, j, hashes);
        const double ex[4] = {dx, dx - 1.0, dx, dx - 1.0};
        const double ey[4] = {dy, dy, dy - 1.0, dy - 1.0};
        double c[4];
        for (int k = 0; k < 4; ++k) {
            const DustSpectrum::Corner& corner = spectrum.corners[hashes[k]];
            c[k] = corner.value + ex[k] * corner.signX + ey[k] * corner.signY;
        }
        const double top = c[0] + fx * (c[1] - c[0]);
        const double bottom = c[2] + fx * (c[3] - c[2]);
        sum += static_cast<double>(spectrum.weights[o] * spectrum.octaveScale) * (top + fy * (bottom - top));
    }
    return sum;
}

double DustSumError(const DustSpectrum& spectrum, int octaves, double largestX, double largestY, double pointError)
{
    const double x0 = largestX * spectrum.frequencyX;
    const double y0 = largestY * spectrum.frequencyY;
    // Scaling by the frequency rounds once; the octave's factor is a power of two; adding
    // the offset rounds once more, by at most a rounding of the lattice position.
    const double x0Error = pointError * spectrum.frequencyX + Rounding * x0;
    const double y0Error = pointError * spectrum.frequencyY + Rounding * y0;
    double error = 0.0;
    double weights = 0.0;
    double octaveFactor = 1.0;
    for (int o = 0; o < octaves && o < spectrum.octaveCount; ++o) {
        const double cellX = octaveFactor * x0 + std::fabs(OctaveOffsets[o][0]);
        const double cellY = octaveFactor * y0 + std::fabs(OctaveOffsets[o][1]);
        const double positionError =
            octaveFactor * (x0Error + y0Error) + Rounding * (cellX + cellY) + 2.0 * Rounding;
        error += Weight(spectrum, o) * (LargestSlope * positionError + BlendRounding);
        weights += Weight(spectrum, o);
        octaveFactor *= 2.0;
    }
    // Each octave's product with its weight and its addition to the sum round once more.
    return error + 2.0 * Rounding * LargestDustBlend * weights * (octaves + 1);
}

double DustSumSlopeY(const DustSpectrum& spectrum, int octaves)
{
    double slope = 0.0;
    double octaveFactor = 1.0;
    for (int o = 0; o < octaves && o < spectrum.octaveCount; ++o) {
        slope += Weight(spectrum, o) * LargestSlope * octaveFactor * spectrum.frequencyY;
        octaveFactor *= 2.0;
    }
    return slope;
}

double DustSumInterpolationError(const DustSpectrum& spectrum, double step, double cosine, double sine)
{
    // Along x the lattice position moves by (fx cos, -fy sin) per pixel, along y by
    // (fx sin, fy cos), each times the octave's factor; a second derivative along a
    // direction is at most the largest curvature times the square of its lattice steps.
    const double fx = spectrum.frequencyX;
    const double fy = spectrum.frequencyY;
    const double alongX = (fx * cosine + fy * sine) * (fx * cosine + fy * sine);
    const double alongY = (fx * sine + fy * cosine) * (fx * sine + fy * cosine);
    double curvature = 0.0;
    double octaveFactor = 1.0;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        curvature += Weight(spectrum, o) * LargestCurvature * octaveFactor * octaveFactor * (alongX + alongY);
        octaveFactor *= 2.0;
    }
    // Linear interpolation over h misses by at most h^2 / 8 times the second derivative;
    // bilinear by the sum of that along both axes.
    return step * step / 8.0 * curvature;
}
