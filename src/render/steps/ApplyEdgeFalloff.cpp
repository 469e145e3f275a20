#include "render/steps/ApplyEdgeFalloff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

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
// the written pixel.
float Darken(float sample, float w)
{
    const float lifted = std::clamp(std::pow(std::max(sample, 0.0f), InverseGamma) + w - 1.0f, 0.0f, 1.0f);
    return std::pow(lifted, Gamma);
}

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
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abort->ThrowIfAborted();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / bounds.Height());
        shiftX.StartRow(y);
        shiftY.StartRow(y);
        float* samples = tile.PixelAddress(bounds.left, y) + first;
        for (int x = bounds.left; x < bounds.right; ++x, samples += tile.pixelStride) {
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
                samples[c] = falloff.lighten ? (samples[c] - 1.0f) * w + 1.0f : Darken(samples[c], w);
        }
    }
}
