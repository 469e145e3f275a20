#include "render/steps/ApplyEdgeFalloff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "render/pixels/ConvertToFloat.h"

namespace {

constexpr float Gamma = 2.2f;
// 1 / 2.2 as stored in single precision.
constexpr float InverseGamma = 0.45454544f;

// Where the outline distance r = (u^n + v^n)^(1/n) surely lies inside 1 - f or outside
// 1 + f, the mask is 0 or 1 whatever r's last bits, and its three powers need not be taken.
// A cheap stand-in for r is compared with limits widened by a relative margin of 1e-4,
// hundreds of times the few units in the last place by which the library's powers and the
// stand-in can differ; only pixels near the edge band take the powers.
struct MaskShortcut
{
    // Exponent exactly 2: u * u + v * v stands in for r^2. Otherwise max(u, v), which
    // bounds r from below and, times 2^(1/n), from above.
    bool squared;
    float inside;
    float outside;
};

// Everything of the falloff that does not change from pixel to pixel.
struct Falloff
{
    float feather;
    float exponent;
    float inverseExponent;
    float strength;
    bool lighten;
    float kx;
    float ky;
    MaskShortcut shortcut;
};

constexpr double ShortcutMargin = 1e-4;

MaskShortcut PrepareShortcut(float feather, float exponent)
{
    MaskShortcut shortcut;
    shortcut.squared = exponent == 2.0f;
    // The limits the mask compares r with, as it computes them.
    const double inner = 1.0f - feather;
    const double outer = 1.0f + feather;
    if (shortcut.squared) {
        shortcut.inside = static_cast<float>(inner * inner * (1.0 - ShortcutMargin));
        shortcut.outside = static_cast<float>(outer * outer * (1.0 + ShortcutMargin));
    } else {
        shortcut.inside = static_cast<float>(inner / std::pow(2.0, 1.0 / exponent) * (1.0 - ShortcutMargin));
        shortcut.outside = static_cast<float>(outer * (1.0 + ShortcutMargin));
    }
    // No distance lies inside a limit of 0 or below.
    if (inner <= 0.0)
        shortcut.inside = -1.0f;
    return shortcut;
}

Falloff Prepare(const EdgeFalloffParams& params, const IntRect& outputRect)
{
    Falloff falloff;
    falloff.feather = std::max(params.feather, 1e-7f) * 0.98f + 0.02f;
    falloff.exponent = 2.0f + 6.0f * std::clamp(-params.squareness, 0.0f, 1.0f);
    falloff.inverseExponent = 1.0f / falloff.exponent;
    falloff.shortcut = PrepareShortcut(falloff.feather, falloff.exponent);
    falloff.lighten = params.amount < 0.0f;
    falloff.strength = falloff.lighten ? -params.amount : std::pow(params.amount, Gamma);
    // Squareness pulls the image's ellipse towards a circle: the longer axis shrinks (a2)
    // and both grow (a1) so the outline keeps touching the image edges.
    const int width = outputRect.Width();
    const int height = outputRect.Height();
    const float longer = static_cast<float>(std::max(width, height));
    const float shorter = static_cast<float>(std::min(width, height));
    float a1 = 1.0f;
    float a2 = 1.0f;
    if (params.squareness >= 0.0f) {
        a2 = 1.0f + (shorter / longer - 1.0f) * params.squareness;
        a1 = 1.0f + (longer / shorter - 1.0f) * 0.5f * params.squareness;
    }
    falloff.kx = params.scaleX * a1;
    if (!(width > height))
        falloff.kx *= a2;
    falloff.ky = params.scaleY * a1;
    if (!(width < height))
        falloff.ky *= a2;
    return falloff;
}

float Mask(float r, float f)
{
    if (r < 1.0f - f)
        return 0.0f;
    if (r > 1.0f + f)
        return 1.0f;
    const float t = (r - 1.0f + f) / (2.0f * f);
    return std::clamp(t * t * (3.0f - 2.0f * t), 0.0f, 1.0f);
}

// The mask at the outline offsets (u, v): Mask(r) with r taken only where it matters.
float MaskAt(const Falloff& falloff, float u, float v)
{
    const MaskShortcut& shortcut = falloff.shortcut;
    const float standIn = shortcut.squared ? u * u + v * v : std::max(u, v);
    if (standIn < shortcut.inside)
        return 0.0f;
    if (standIn > shortcut.outside)
        return 1.0f;
    const float r = std::pow(std::pow(u, falloff.exponent) + std::pow(v, falloff.exponent), falloff.inverseExponent);
    return Mask(r, falloff.feather);
}

// The strength is taken off in gamma-2.2 space, clamped before going back. A sample pushed
// below 0 by an earlier step counts as black: its root would be not-a-number and poison
// the written pixel. root is the sample's own root, pow(max(sample, 0), 1 / 2.2).
float DarkenFromRoot(float root, float w)
{
    const float lifted = std::clamp(root + w - 1.0f, 0.0f, 1.0f);
    return std::pow(lifted, Gamma);
}

float Root(float sample)
{
    return std::pow(std::max(sample, 0.0f), InverseGamma);
}

// An 8-bit photo reaches the falloff as exact levels k / 255, unless a layer blended into
// it first: their roots, and their whole darkening where the mask is 1 (beyond the edge
// band every pixel darkens by the same weight), come from tables of the 256 levels,
// computed with the same powers, so every sample keeps its bits. Any other sample takes
// the powers.
class LevelDarkening
{
public:
    explicit LevelDarkening(float outerWeight) : outerWeight(outerWeight)
    {
        for (int k = 0; k < Levels; ++k) {
            levels[k] = ToWorkingValue<unsigned char>(static_cast<unsigned char>(k));
            roots[k] = Root(levels[k]);
            outer[k] = DarkenFromRoot(roots[k], outerWeight);
        }
    }

    float operator()(float sample, float w) const
    {
        // Written so that a NaN fails the test and takes the powers.
        if (sample >= 0.0f && sample <= 1.0f) {
            const int k = static_cast<int>(sample * 255.0f + 0.5f);
            // -0 equals level 0, whose root and darkening it shares.
            if (levels[k] == sample)
                return w == outerWeight ? outer[k] : DarkenFromRoot(roots[k], w);
        }
        return DarkenFromRoot(Root(sample), w);
    }

private:
    static constexpr int Levels = 256;
    float outerWeight;
    float levels[Levels];
    float roots[Levels];
    float outer[Levels];
};

// A distortion field's values over the tile, row by row. A field of exactly the noise
// class is evaluated from its column and row parts, each worked out once per tile column
// and once per row; a field of a derived class keeps its own GetValue.
class FieldRows
{
public:
    FieldRows(const NoiseField<float>& field, const IntRect& bounds)
        : field(field), left(bounds.left), plain(typeid(field) == typeid(NoiseField<float>))
    {
        if (plain) {
            columns.reserve(static_cast<std::size_t>(bounds.Width()));
            for (int x = bounds.left; x < bounds.right; ++x)
                columns.push_back(field.ColumnAxis(static_cast<float>(x)));
        }
    }

    void StartRow(int rowY)
    {
        y = rowY;
        if (plain)
            row = field.RowAxis(static_cast<float>(y));
    }

    // GetValue at (x, y) of the current row.
    float At(int x) const
    {
        if (plain)
            return field.Clamped(columns[static_cast<std::size_t>(x - left)], row);
        const int point[2] = {x, y};
        return field.GetValue(point);
    }

private:
    const NoiseField<float>& field;
    int left;
    bool plain;
    std::vector<NoiseField<float>::Axis> columns;
    NoiseField<float>::Axis row{};
    int y = 0;
};

// Where the pixels of a row surely lie inside the outline's clear centre, however far the
// distortion fields move them: there the mask is 0 and the pixel stays as it was, so the
// fields need not be evaluated. A plain noise field never moves a pixel by more than its
// amplitude; the stand-in distance is bounded in double precision, widened far beyond
// the roundings of the per-pixel arithmetic, and held against the same inner limit.
class ClearCentre
{
public:
    ClearCentre(const Falloff& falloff, const EdgeFalloffParams& params, const IntRect& bounds, double reachX,
                double reachY)
        : falloff(falloff), cosine(std::fabs(params.rotationCos)), sine(std::fabs(params.rotationSin)),
          centerX(params.centerX), centerY(params.centerY)
    {
        const double coordinates = std::max({std::abs(bounds.left), std::abs(bounds.right), std::abs(bounds.top),
                                             std::abs(bounds.bottom), std::abs(centerX), std::abs(centerY)});
        const double slack = Slack + RelativeSlack * (2.0 * coordinates + reachX + reachY);
        this->reachX = reachX + slack;
        this->reachY = reachY + slack;
    }

    // The largest distance |x - centerX| up to which every pixel of row y is surely clear;
    // -1 when none is. widest: the farthest any pixel of the row lies.
    int HalfWidth(int y, int widest) const
    {
        const double dy = std::fabs(static_cast<double>(y) - centerY) + reachY;
        if (!Clear(reachX, dy))
            return -1;
        int clear = 0;
        int beyond = widest + 1;
        while (beyond - clear > 1) {
            const int middle = clear + (beyond - clear) / 2;
            (Clear(middle + reachX, dy) ? clear : beyond) = middle;
        }
        return clear;
    }

private:
    // Absolute, and per unit of coordinate, room for the roundings of the distorted
    // position and its offset from the centre.
    static constexpr double Slack = 0.01;
    static constexpr double RelativeSlack = 1e-5;
    // Room for the roundings of the outline offsets and the stand-in, a few units in the
    // last place of single precision.
    static constexpr double StandInSlack = 1e-5;

    // Whether every offset within (dx, dy) of the centre surely has a mask of 0.
    bool Clear(double dx, double dy) const
    {
        const double u = (cosine * dy + sine * dx) * std::fabs(static_cast<double>(falloff.ky));
        const double v = (cosine * dx + sine * dy) * std::fabs(static_cast<double>(falloff.kx));
        const double standIn = falloff.shortcut.squared ? u * u + v * v : std::max(u, v);
        return standIn * (1.0 + StandInSlack) < static_cast<double>(falloff.shortcut.inside);
    }

    const Falloff& falloff;
    double cosine;
    double sine;
    int centerX;
    int centerY;
    double reachX;
    double reachY;
};

} // namespace

void ApplyEdgeFalloff(Image<float>& tile, const IntRect& outputRect, NoiseField<float>& distortX,
                      NoiseField<float>& distortY, const EdgeFalloffParams& params, ProgressUpdateSink* progress,
                      AbortTester* abort)
{
    const Falloff falloff = Prepare(params, outputRect);
    const IntRect bounds = tile.Bounds();
    const int first = tile.layout.FirstColourIndex();
    const int colours = tile.layout.colourChannels;
    const float centerX = static_cast<float>(params.centerX);
    const float centerY = static_cast<float>(params.centerY);
    // A field of amplitude 0 only ever answers 0 (or -0), which moves no position: the
    // usual undistorted vignette skips evaluating it, with the same result.
    const bool distortedX = distortX.Amplitude() != 0.0f;
    const bool distortedY = distortY.Amplitude() != 0.0f;
    FieldRows shiftX(distortX, distortedX ? bounds : IntRect());
    FieldRows shiftY(distortY, distortedY ? bounds : IntRect());
    // Only plain fields promise to stay within their amplitude, and only a finite strength
    // leaves a mask of 0 without effect.
    const bool plainFields = (!distortedX || typeid(distortX) == typeid(NoiseField<float>))
                             && (!distortedY || typeid(distortY) == typeid(NoiseField<float>));
    const bool clearCentre = plainFields && std::isfinite(falloff.strength);
    const ClearCentre centre(falloff, params, bounds, distortedX ? std::fabs(distortX.Amplitude()) : 0.0,
                             distortedY ? std::fabs(distortY.Amplitude()) : 0.0);
    const int widest = std::max(std::abs(bounds.left - params.centerX), std::abs(bounds.right - 1 - params.centerX));
    const LevelDarkening darken(1.0f - falloff.strength);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abort->ThrowIfAborted();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / bounds.Height());
        shiftX.StartRow(y);
        shiftY.StartRow(y);
        const int clear = clearCentre ? centre.HalfWidth(y, widest) : -1;
        float* samples = tile.PixelAddress(bounds.left, y) + first;
        for (int x = bounds.left; x < bounds.right; ++x, samples += tile.pixelStride) {
            if (std::abs(x - params.centerX) <= clear)
                continue;
            const float px = distortedX ? static_cast<float>(x) + shiftX.At(x) : static_cast<float>(x);
            const float py = distortedY ? static_cast<float>(y) + shiftY.At(x) : static_cast<float>(y);
            const float dx = px - centerX;
            const float dy = py - centerY;
            const float u = std::fabs((params.rotationCos * dy + params.rotationSin * dx) * falloff.ky);
            const float v = std::fabs((params.rotationCos * dx - params.rotationSin * dy) * falloff.kx);
            const float w = 1.0f - falloff.strength * MaskAt(falloff, u, v);
            // Where the edge does not reach, the pixel stays as it was: the round trips below
            // would change the last bits of most samples, and the write-back to 8 bits would
            // turn a third of all levels into the level below across the clear centre.
            if (w == 1.0f)
                continue;
            for (int c = 0; c < colours; ++c)
                samples[c] = falloff.lighten ? (samples[c] - 1.0f) * w + 1.0f : darken(samples[c], w);
        }
    }
}
