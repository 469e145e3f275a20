#include "render/steps/ApplyEdgeFalloff.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <typeinfo>
#include <vector>

#include "render/pixels/ConvertToFloat.h"
#include "render/pixels/FloatLanes.h"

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

// Mask(r) at pixel x of offsets' current row, with r = (u^n + v^n)^(1/n) taken only
// where it matters: the powers are asked for only there.
template <typename RowOffsets>
float MaskAt(const Falloff& falloff, RowOffsets& offsets, int x)
{
    const MaskShortcut& shortcut = falloff.shortcut;
    const float u = offsets.U(x);
    const float v = offsets.V(x);
    const float standIn = shortcut.squared ? u * u + v * v : std::max(u, v);
    if (standIn < shortcut.inside)
        return 0.0f;
    if (standIn > shortcut.outside)
        return 1.0f;
    const float r = std::pow(offsets.PowerU(x) + offsets.PowerV(x), falloff.inverseExponent);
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

// The outline offsets (u, v) of a pixel.
struct Offsets
{
    float u;
    float v;
};

// Where the outline lies and how it turns: a pixel's offsets from its (moved) position.
// Held by value, so that loops over many pixels keep it in registers.
struct Outline
{
    float centerX;
    float centerY;
    float rotationCos;
    float rotationSin;
    float kx;
    float ky;

    Outline(const EdgeFalloffParams& params, const Falloff& falloff)
        : centerX(static_cast<float>(params.centerX)), centerY(static_cast<float>(params.centerY)),
          rotationCos(params.rotationCos), rotationSin(params.rotationSin), kx(falloff.kx), ky(falloff.ky)
    {}

    Offsets At(float px, float py) const
    {
        const float dx = px - centerX;
        const float dy = py - centerY;
        return {std::fabs((rotationCos * dy + rotationSin * dx) * ky),
                std::fabs((rotationCos * dx - rotationSin * dy) * kx)};
    }
};

// The columns of a row that the falloff visits: those outside its clear centre, in up to
// two runs [from, to).
struct Span
{
    int from;
    int to;
};

using RowSpans = std::array<Span, 2>;

// clear: the largest distance from the centre column of the row's clear pixels; -1 when
// none is.
RowSpans OutsideClearCentre(const IntRect& bounds, int centerX, int clear)
{
    if (clear < 0)
        return {{{bounds.left, bounds.right}, {bounds.right, bounds.right}}};
    return {{{bounds.left, std::min(bounds.right, centerX - clear)},
             {std::max(bounds.left, centerX + clear + 1), bounds.right}}};
}

// Without distortion or rotation, u depends on the row alone and v on the column alone (a
// rotation of 0 adds only a signed zero, which the absolute value drops): they and their
// powers are worked out once per row and once per tile column, by the same operations on
// the same values as for every pixel, so no bit changes. A column's power is taken the
// first time a pixel in the edge band asks for it.
class StraightOffsets
{
public:
    StraightOffsets(const Outline& outline, float exponent, const IntRect& bounds)
        : outline(outline), exponent(exponent), left(bounds.left)
    {
        const std::size_t width = static_cast<std::size_t>(bounds.Width());
        columns.reserve(width);
        for (int x = bounds.left; x < bounds.right; ++x)
            columns.push_back(outline.At(static_cast<float>(x), static_cast<float>(bounds.top)).v);
        columnPowers.assign(width, 0.0f);
        columnPowerKnown.assign(width, 0);
    }

    void StartRow(int y, const RowSpans&)
    {
        u = outline.At(static_cast<float>(left), static_cast<float>(y)).u;
        rowPower.reset();
    }

    float U(int) const { return u; }
    float V(int x) const { return columns[Column(x)]; }

    float PowerU(int)
    {
        if (!rowPower)
            rowPower = std::pow(u, exponent);
        return *rowPower;
    }

    float PowerV(int x)
    {
        const std::size_t column = Column(x);
        if (!columnPowerKnown[column]) {
            columnPowers[column] = std::pow(columns[column], exponent);
            columnPowerKnown[column] = 1;
        }
        return columnPowers[column];
    }

private:
    std::size_t Column(int x) const { return static_cast<std::size_t>(x - left); }

    Outline outline;
    float exponent;
    int left;
    std::vector<float> columns;
    std::vector<float> columnPowers;
    std::vector<unsigned char> columnPowerKnown;
    float u = 0.0f;
    std::optional<float> rowPower;
};

// A distortion field's values over the tile, row by row. A field of exactly the noise
// class is evaluated from its column and row parts, each worked out once per tile column
// and once per row, and LaneCount columns at a time where they share a lattice cell (the
// same operations in every lane); a field of a derived class keeps its own GetValue.
class FieldRows
{
public:
    FieldRows(const NoiseField<float>& field, const IntRect& bounds)
        : field(field), left(bounds.left), plain(typeid(field) == typeid(NoiseField<float>))
    {
        if (!plain)
            return;
        for (int x = bounds.left; x < bounds.right; ++x) {
            const NoiseField<float>::Axis axis = field.ColumnAxis(static_cast<float>(x));
            lines0.push_back(axis.line0);
            lines1.push_back(axis.line1);
            offsets0.push_back(axis.offset0);
            offsets1.push_back(axis.offset1);
            fades.push_back(axis.fade);
        }
        // Where each column's cell ends, found from the right.
        cellEnds.resize(lines0.size());
        for (std::size_t i = lines0.size(); i-- > 0;) {
            const std::size_t next = i + 1;
            const bool sameCell = next < lines0.size() && lines0[next] == lines0[i] && lines1[next] == lines1[i];
            cellEnds[i] = sameCell ? cellEnds[next] : next;
        }
    }

    // values[x - left] = GetValue at (x, y) for the columns x of span.
    void Fill(int y, const Span& span, float* values) const
    {
        if (!plain) {
            for (int x = span.from; x < span.to; ++x) {
                const int point[2] = {x, y};
                values[Column(x)] = field.GetValue(point);
            }
            return;
        }
        if (span.from >= span.to)
            return;
        const NoiseField<float>::Axis row = field.RowAxis(static_cast<float>(y));
        const std::size_t end = Column(span.to);
        for (std::size_t i = Column(span.from); i < end;) {
            const NoiseField<float>::Axis column{lines0[i], lines1[i], 0.0f, 0.0f, 0.0f};
            const NoiseField<float>::Corners corners = field.CornersOf(column, row);
            const std::size_t cellEnd = std::min(cellEnds[i], end);
            for (; i + LaneCount <= cellEnd; i += LaneCount)
                StoreLanes(values + i, ValueOf(corners, row, i, FloatLanes{}));
            for (; i < cellEnd; ++i)
                values[i] = ValueOf(corners, row, i, 0.0f);
        }
    }

private:
    std::size_t Column(int x) const { return static_cast<std::size_t>(x - left); }

    // The clamped noise at the columns from i on, one per lane of Floats.
    template <typename Floats>
    Floats ValueOf(const NoiseField<float>::Corners& corners, const NoiseField<float>::Axis& row, std::size_t i,
                   Floats lanes) const
    {
        const Floats noise = NoiseField<float>::Blend(corners, LoadLanes(&offsets0[i], lanes),
                                                      LoadLanes(&offsets1[i], lanes), LoadLanes(&fades[i], lanes), row);
        const float amplitude = field.Amplitude();
        return Clamp(noise, -amplitude, amplitude);
    }

    const NoiseField<float>& field;
    int left;
    bool plain;
    std::vector<int> lines0;
    std::vector<int> lines1;
    std::vector<float> offsets0;
    std::vector<float> offsets1;
    std::vector<float> fades;
    std::vector<std::size_t> cellEnds;
};

// With distortion or rotation, every pixel has offsets of its own: a row's are worked out
// in one pass over its visited columns, so the fields' evaluation runs without the calls
// of the powers in between, and the powers are taken per pixel where the mask needs them.
class PixelOffsets
{
public:
    PixelOffsets(const Outline& outline, float exponent, const IntRect& bounds, NoiseField<float>& distortX,
                 NoiseField<float>& distortY)
        : outline(outline), exponent(exponent), left(bounds.left),
          // A field of amplitude 0 only ever answers 0 (or -0), which moves no position:
          // the usual undistorted vignette skips evaluating it, with the same result. Its
          // shifts stay +0, and adding +0 to a whole number changes no bit.
          distortedX(distortX.Amplitude() != 0.0f), distortedY(distortY.Amplitude() != 0.0f),
          fieldX(distortX, distortedX ? bounds : IntRect()), fieldY(distortY, distortedY ? bounds : IntRect())
    {
        const std::size_t width = static_cast<std::size_t>(bounds.Width());
        shiftsX.assign(width, 0.0f);
        shiftsY.assign(width, 0.0f);
        us.resize(width);
        vs.resize(width);
    }

    void StartRow(int y, const RowSpans& spans)
    {
        const Outline frame = outline;
        for (const Span& span : spans) {
            if (distortedX)
                fieldX.Fill(y, span, shiftsX.data());
            if (distortedY)
                fieldY.Fill(y, span, shiftsY.data());
            for (int x = span.from; x < span.to; ++x) {
                const std::size_t i = Column(x);
                const Offsets offsets =
                    frame.At(static_cast<float>(x) + shiftsX[i], static_cast<float>(y) + shiftsY[i]);
                us[i] = offsets.u;
                vs[i] = offsets.v;
            }
        }
    }

    float U(int x) const { return us[Column(x)]; }
    float V(int x) const { return vs[Column(x)]; }
    float PowerU(int x) const { return std::pow(U(x), exponent); }
    float PowerV(int x) const { return std::pow(V(x), exponent); }

private:
    std::size_t Column(int x) const { return static_cast<std::size_t>(x - left); }

    Outline outline;
    float exponent;
    int left;
    bool distortedX;
    bool distortedY;
    FieldRows fieldX;
    FieldRows fieldY;
    std::vector<float> shiftsX;
    std::vector<float> shiftsY;
    std::vector<float> us;
    std::vector<float> vs;
};

// What every row of one call shares.
struct RowPass
{
    const Falloff& falloff;
    const LevelDarkening& darken;
    // Null where no row may skip its centre.
    const ClearCentre* centre;
    int centerX;
    // The farthest any pixel of the tile lies from the centre column.
    int widest;
};

// Darkens (or lightens) the colour samples of the pixels of span, samples pointing at the
// first one's.
template <typename RowOffsets>
void FalloffSpan(const RowPass& pass, RowOffsets& offsets, const Span& span, float* samples, int pixelStride,
                 int colours)
{
    const Falloff& falloff = pass.falloff;
    for (int x = span.from; x < span.to; ++x, samples += pixelStride) {
        const float w = 1.0f - falloff.strength * MaskAt(falloff, offsets, x);
        // Where the edge does not reach, the pixel stays as it was: the round trips below
        // would change the last bits of most samples, and the write-back to 8 bits would
        // turn a third of all levels into the level below across the clear centre.
        if (w == 1.0f)
            continue;
        for (int c = 0; c < colours; ++c)
            samples[c] = falloff.lighten ? (samples[c] - 1.0f) * w + 1.0f : pass.darken(samples[c], w);
    }
}

template <typename RowOffsets>
void FalloffRows(Image<float>& tile, const RowPass& pass, RowOffsets& offsets, ProgressUpdateSink* progress,
                 AbortTester* abort)
{
    const IntRect bounds = tile.Bounds();
    const int first = tile.layout.FirstColourIndex();
    const int colours = tile.layout.colourChannels;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abort->ThrowIfAborted();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / bounds.Height());
        const int clear = pass.centre ? pass.centre->HalfWidth(y, pass.widest) : -1;
        const RowSpans spans = OutsideClearCentre(bounds, pass.centerX, clear);
        offsets.StartRow(y, spans);
        for (const Span& span : spans)
            if (span.from < span.to)
                FalloffSpan(pass, offsets, span, tile.PixelAddress(span.from, y) + first, tile.pixelStride, colours);
    }
}

} // namespace

void ApplyEdgeFalloff(Image<float>& tile, const IntRect& outputRect, NoiseField<float>& distortX,
                      NoiseField<float>& distortY, const EdgeFalloffParams& params, ProgressUpdateSink* progress,
                      AbortTester* abort)
{
    const Falloff falloff = Prepare(params, outputRect);
    const IntRect bounds = tile.Bounds();
    const bool distortedX = distortX.Amplitude() != 0.0f;
    const bool distortedY = distortY.Amplitude() != 0.0f;
    // Only plain fields promise to stay within their amplitude, and only a finite strength
    // leaves a mask of 0 without effect.
    const bool plainFields = (!distortedX || typeid(distortX) == typeid(NoiseField<float>))
                             && (!distortedY || typeid(distortY) == typeid(NoiseField<float>));
    const ClearCentre clearCentre(falloff, params, bounds, distortedX ? std::fabs(distortX.Amplitude()) : 0.0,
                                  distortedY ? std::fabs(distortY.Amplitude()) : 0.0);
    const LevelDarkening darken(1.0f - falloff.strength);
    const RowPass pass{falloff, darken,
                       plainFields && std::isfinite(falloff.strength) ? &clearCentre : nullptr, params.centerX,
                       std::max(std::abs(bounds.left - params.centerX), std::abs(bounds.right - 1 - params.centerX))};
    const Outline outline(params, falloff);
    if (!distortedX && !distortedY && params.rotationSin == 0.0f) {
        StraightOffsets offsets(outline, falloff.exponent, bounds);
        FalloffRows(tile, pass, offsets, progress, abort);
    } else {
        PixelOffsets offsets(outline, falloff.exponent, bounds, distortX, distortY);
        FalloffRows(tile, pass, offsets, progress, abort);
    }
}
