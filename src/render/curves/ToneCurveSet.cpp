#include "render/curves/ToneCurveSet.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "imaging/color/BVColor.h"
#include "imaging/color/ColorModel.h"
#include "render/curves/DynamicEquationSystem.h"
#include "render/curves/SolveLinearSystem.h"
#include "render/curves/ToneCurveData.h"

namespace {

constexpr float NoSelection = -1.0f;
// A picked level is kept this far from the far end of the curve, and a point that had to
// make room is moved this far away from it.
constexpr float PickMargin = 0.05f;
constexpr float PickUpperLimit = 0.95f;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value < 1.0f ? value : 1.0f);
}

// Smooth fade from 0 at `low` to 1 at low + 0.5.
float SmoothWeight(float value, float low)
{
    if (value < low)
        return 0.0f;
    if (value > low + 0.5f)
        return 1.0f;
    const float t = (value - low) / 0.5f;
    return t * t * (3.0f - 2.0f * t);
}

// The amount by which an adjustment moves its bias point: shadows bend gently when they
// lift, highlights when they darken.
float BiasFactor(ToneAdjustment adjustment, float value)
{
    switch (adjustment) {
    case ToneAdjustment::Shadows:
        return value > 0.0f ? 0.14f : 0.3f;
    case ToneAdjustment::Highlights:
        return value > 0.0f ? 0.3f : 0.14f;
    default:
        return 0.3f;
    }
}

float ApplyContrast(float r, float contrast)
{
    if (contrast > 0.0f) {
        // Towards the S-curve 2r^2 below the middle and 1 - 2(1 - r)^2 above it.
        if (r < 0.5f)
            r = r + (2.0f * r * r - r) * contrast;
        else
            r = r + (1.0f - 2.0f * (r - 1.0f) * (r - 1.0f) - r) * contrast;
    } else {
        // Towards the inverse S-curve.
        if (r < 0.5f)
            r = r + (std::sqrt(0.5f * r) - r) * -contrast;
        else
            r = r + (1.0f - std::sqrt(0.5f * (1.0f - r)) - r) * -contrast;
    }
    return Clamp01(r);
}

float ApplyShadows(float r, const BiasCurve& bias)
{
    const float lifted = 0.5f * bias.Apply(2.0f * r);
    return Clamp01(r + (lifted - r) * (1.0f - SmoothWeight(r, 0.0f)));
}

float ApplyHighlights(float r, const BiasCurve& bias)
{
    const float lifted = 0.5f * bias.Apply(2.0f * (r - 0.5f)) + 0.5f;
    return Clamp01(r + (lifted - r) * SmoothWeight(r, 0.5f));
}

float LowByteLevel(qint16 value)
{
    return static_cast<float>(value & 0xFF) / 255.0f;
}

void FillIdentitySegments(const ToneCurveSet::CurvePoints& points, std::vector<ToneCurveSegment>& segments)
{
    for (size_t j = 0; j + 1 < points.size(); ++j)
        segments.push_back({points[j].first, points[j + 1].first, 0.0f, 1.0f, 0.0f, 0.0f});
}

// Row: the piece whose coefficients start at column `base` passes through (x, y).
void SetPassThroughRow(DynamicEquation<float>& row, int base, float x, float y)
{
    const float xx = x * x;
    row.coefficients[base] = 1.0f;
    row.coefficients[base + 1] = x;
    row.coefficients[base + 2] = xx;
    row.coefficients[base + 3] = xx * x;
    row.rhs = y;
}

// Row: the second derivative of the piece at `base` is 0 at x.
void SetFlatEndRow(DynamicEquation<float>& row, int base, float x)
{
    row.coefficients[base + 2] = 2.0f;
    row.coefficients[base + 3] = 6.0f * x;
}

// Rows: the pieces before and after `base` meet at x with equal first and second derivatives.
void SetJoinRows(DynamicEquation<float>& slopeRow, DynamicEquation<float>& bendRow, int base, float x)
{
    const float xx = x * x;
    float* slope = slopeRow.coefficients.data() + base;
    slope[-3] = -1.0f;
    slope[-2] = -2.0f * x;
    slope[-1] = -3.0f * xx;
    slope[1] = 1.0f;
    slope[2] = 2.0f * x;
    slope[3] = 3.0f * xx;
    float* bend = bendRow.coefficients.data() + base;
    bend[-2] = -2.0f;
    bend[-1] = -6.0f * x;
    bend[2] = 2.0f;
    bend[3] = 6.0f * x;
}

// The natural cubic spline through the points: each piece passes through both its points,
// neighbours agree in first and second derivative, and the second derivative is 0 at both
// ends. Interval j owns columns 4j..4j+3 (c0..c3).
void BuildSplineSystem(const ToneCurveSet::CurvePoints& points, DynamicEquationSystem& system)
{
    const int intervals = static_cast<int>(points.size()) - 1;
    int r = 0;
    for (int j = 0; j < intervals; ++j) {
        const int base = 4 * j;
        SetPassThroughRow(system.Row(r), base, points[j].first, points[j].second);
        SetPassThroughRow(system.Row(r + 1), base, points[j + 1].first, points[j + 1].second);
        if (j == 0) {
            SetFlatEndRow(system.Row(r + 2), base, points[j].first);
            r += 3;
        } else {
            SetJoinRows(system.Row(r + 2), system.Row(r + 3), base, points[j].first);
            r += 4;
        }
    }
    SetFlatEndRow(system.Row(r), 4 * (intervals - 1), points.back().first);
}

} // namespace

ToneCurveSet::ToneCurveSet()
{
    Reset(AllChannels);
}

template <typename Action>
void ToneCurveSet::ForEachChannel(int channel, Action action)
{
    if (channel != AllChannels) {
        action(channel);
        return;
    }
    for (int each = 0; each < ChannelCount; ++each)
        action(each);
}

void ToneCurveSet::Reset(int channel)
{
    ForEachChannel(channel, [this](int c) {
        Channel& curve = channels[c];
        curve.points = {{0.0f, 0.0f}, {1.0f, 1.0f}};
        curve.segments.clear();
        curve.selectedInput = NoSelection;
        std::fill(std::begin(curve.adjustments), std::end(curve.adjustments), 0.0f);
        curve.midtonesBias.identity = curve.shadowsBias.identity = curve.highlightsBias.identity = true;
    });
    PointsChanged();
}

void ToneCurveSet::SetPoint(int channel, const float& input, const float& output)
{
    if (std::isnan(input))
        return;
    channels[channel].points[input] = output;
    PointsChanged();
}

float ToneCurveSet::RemovePoint(int channel, float input, bool keepTwo)
{
    Channel& curve = channels[channel];
    const auto point = curve.points.find(input);
    if (point == curve.points.end())
        return 0.0f;
    const float output = point->second;
    if (keepTwo && curve.points.size() <= 2)
        return output;
    curve.points.erase(point);
    if (curve.selectedInput == input)
        curve.selectedInput = NoSelection;
    PointsChanged();
    return output;
}

int ToneCurveSet::SelectPoint(int channel, float input)
{
    Channel& curve = channels[channel];
    if (input != NoSelection && curve.points.count(input) == 0)
        return -1;
    curve.selectedInput = input;
    return 0;
}

void ToneCurveSet::SetChannelPoints(int channel, const float (*pairs)[2], const int& count)
{
    Channel& curve = channels[channel];
    curve.points.clear();
    curve.segments.clear();
    PointsChanged();
    for (int i = 0; i < count; ++i)
        SetPoint(channel, pairs[i][0], pairs[i][1]);
}

ToneCurveData& ToneCurveSet::GetData(ToneCurveData& data) const
{
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel& curve = channels[c];
        std::fill(&data.points[c][0][0], &data.points[c][0][0] + ToneCurveData::MaxPoints * 2, 0.0f);
        int n = 0;
        for (auto point = curve.points.begin(); point != curve.points.end() && n < ToneCurveData::MaxPoints;
             ++point, ++n) {
            data.points[c][n][0] = Clamp01(point->first);
            data.points[c][n][1] = Clamp01(point->second);
        }
        // A single point or none cannot describe a curve in the record: export the identity.
        if (n < 2) {
            data.points[c][0][0] = data.points[c][0][1] = 0.0f;
            data.points[c][1][0] = data.points[c][1][1] = 1.0f;
            n = 2;
        }
        data.count[c] = n;
        data.midtones[c] = Adjustment(c, ToneAdjustment::Midtones);
        data.contrast[c] = Adjustment(c, ToneAdjustment::Contrast);
        data.shadows[c] = Adjustment(c, ToneAdjustment::Shadows);
        data.highlights[c] = Adjustment(c, ToneAdjustment::Highlights);
    }
    return data;
}

void ToneCurveSet::SetData(const ToneCurveData& data, int channel)
{
    ForEachChannel(channel, [this, &data](int c) {
        // The record holds no more than its capacity, whatever its count claims.
        const int count = std::min(data.count[c], ToneCurveData::MaxPoints);
        SetChannelPoints(c, data.points[c], count);
        SetAdjustment(c, ToneAdjustment::Midtones, data.midtones[c]);
        SetAdjustment(c, ToneAdjustment::Contrast, data.contrast[c]);
        SetAdjustment(c, ToneAdjustment::Shadows, data.shadows[c]);
        SetAdjustment(c, ToneAdjustment::Highlights, data.highlights[c]);
    });
}

bool ToneCurveSet::HasEffect() const
{
    for (int c = 0; c < ChannelCount; ++c) {
        if (IsChannelModified(c))
            return true;
    }
    return false;
}

bool ToneCurveSet::IsChannelModified(int channel) const
{
    const std::map<float, float>& points = channels[channel].points;
    if (points.size() != 2 || HasAdjustments(channel))
        return true;
    const auto& first = *points.begin();
    const auto& last = *points.rbegin();
    return !(first.first == 0.0f && first.second == 0.0f && last.first == 1.0f && last.second == 1.0f);
}

bool ToneCurveSet::HasAdjustments(int channel) const
{
    const float* adjustments = channels[channel].adjustments;
    // Written as "not all equal to 0" so that a NaN counts as an adjustment.
    return !std::all_of(adjustments, adjustments + 4, [](float value) { return value == 0.0f; });
}

void ToneCurveSet::SetAdjustment(int channel, ToneAdjustment adjustment, float value)
{
    Channel& curve = channels[channel];
    curve.adjustments[static_cast<int>(adjustment)] = value;
    BiasCurve* bias = nullptr;
    switch (adjustment) {
    case ToneAdjustment::Midtones:
        bias = &curve.midtonesBias;
        break;
    case ToneAdjustment::Shadows:
        bias = &curve.shadowsBias;
        break;
    case ToneAdjustment::Highlights:
        bias = &curve.highlightsBias;
        break;
    case ToneAdjustment::Contrast:
        // Contrast is read directly when evaluating.
        return;
    }
    const float shift = BiasFactor(adjustment, value) * value;
    bias->PassThrough(0.5f - shift, 0.5f + shift);
}

float ToneCurveSet::EvaluateCurve(int channel, float x)
{
    if (!splinesValid) {
        for (int c = 0; c < ChannelCount; ++c)
            RebuildSpline(c);
        splinesValid = true;
    }
    const Channel& curve = channels[channel];
    if (x <= curve.first.first)
        return curve.first.second;
    if (x >= curve.last.first)
        return curve.last.second;
    for (const ToneCurveSegment& segment : curve.segments) {
        if (segment.x0 <= x && x <= segment.x1)
            return Clamp01(segment.ValueAt(x));
    }
    // Only a NaN input falls through every segment.
    return 0.0f;
}

float ToneCurveSet::Evaluate(int channel, float x)
{
    float r = EvaluateCurve(channel, x);
    const Channel& curve = channels[channel];
    const float contrast = Adjustment(channel, ToneAdjustment::Contrast);
    const float shadows = Adjustment(channel, ToneAdjustment::Shadows);
    const float midtones = Adjustment(channel, ToneAdjustment::Midtones);
    const float highlights = Adjustment(channel, ToneAdjustment::Highlights);
    // Each step sees the result of the one before.
    if (contrast != 0.0f)
        r = ApplyContrast(r, contrast);
    if (shadows != 0.0f && r < 0.5f)
        r = ApplyShadows(r, curve.shadowsBias);
    if (midtones != 0.0f && !curve.midtonesBias.identity)
        r = curve.midtonesBias.Apply(r);
    if (highlights != 0.0f && r > 0.5f)
        r = ApplyHighlights(r, curve.highlightsBias);
    return r;
}

void ToneCurveSet::RebuildSpline(int channel)
{
    Channel& curve = channels[channel];
    curve.segments.clear();
    CurvePoints points(curve.points.begin(), curve.points.end());
    // A channel without points would leave evaluation nothing to read: it acts as the
    // identity curve, the same curve it exports as.
    if (points.empty())
        points = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    if (points.size() >= 2)
        FitSpline(points, curve.segments);
    curve.first = points.front();
    curve.last = points.back();
}

void ToneCurveSet::FitSpline(const CurvePoints& points, std::vector<ToneCurveSegment>& segments)
{
    const int intervals = static_cast<int>(points.size()) - 1;
    if (intervals < 1)
        return;
    DynamicEquationSystem system(4 * intervals);
    BuildSplineSystem(points, system);
    segments.reserve(segments.size() + static_cast<size_t>(intervals));
    bool solved = SolveLinearSystem(system);
    for (int row = 0; solved && row < system.Size(); ++row)
        solved = std::isfinite(system.Row(row).rhs);
    if (!solved) {
        FillIdentitySegments(points, segments);
        return;
    }
    for (int j = 0; j < intervals; ++j) {
        segments.push_back({points[j].first, points[j + 1].first, system.Row(4 * j).rhs, system.Row(4 * j + 1).rhs,
                            system.Row(4 * j + 2).rhs, system.Row(4 * j + 3).rhs});
    }
}

std::vector<std::pair<int, float>> ToneCurveSet::PickedLevels(const BVColor& color, bool masterOnly) const
{
    if (masterOnly)
        return {{0, LowByteLevel(color.ConvertedTo(GrayModel).values[0])}};
    return {{1, LowByteLevel(color.values[0])}, {2, LowByteLevel(color.values[1])}, {3, LowByteLevel(color.values[2])}};
}

void ToneCurveSet::PlacePickedEnd(int channel, float level, PickedEnd end)
{
    const bool black = end == PickedEnd::Black;
    Channel& curve = channels[channel];
    curve.selectedInput = NoSelection;
    // Keep the picked level off the far end, so the curve keeps some slope.
    const float v = black ? std::min(level, PickUpperLimit) : std::max(level, PickMargin);
    // Only the point at the far end survives (the top for black, the bottom for white).
    std::pair<float, float> survivor = black ? std::make_pair(1.0f, 1.0f) : std::make_pair(0.0f, 0.0f);
    if (!curve.points.empty())
        survivor = black ? *curve.points.rbegin() : *curve.points.begin();
    curve.points.clear();
    PointsChanged();
    // A survivor the new end point reached or passed moves just beyond it.
    if (black && v >= survivor.first)
        survivor.first = std::min(v + PickMargin, 1.0f);
    else if (!black && survivor.first >= v)
        survivor.first = std::max(v - PickMargin, 0.0f);
    SetPoint(channel, survivor.first, survivor.second);
    SetPoint(channel, v, black ? 0.0f : 1.0f);
}

void ToneCurveSet::SetBlackPoint(const BVColor& color, bool masterOnly)
{
    for (const auto& [channel, level] : PickedLevels(color, masterOnly))
        PlacePickedEnd(channel, level, PickedEnd::Black);
}

void ToneCurveSet::SetWhitePoint(const BVColor& color, bool masterOnly)
{
    for (const auto& [channel, level] : PickedLevels(color, masterOnly))
        PlacePickedEnd(channel, level, PickedEnd::White);
}

void ToneCurveSet::SetGrayPoint(const BVColor& color)
{
    const float mean = static_cast<float>(color.values[0] + color.values[1] + color.values[2]) / 3.0f / 255.0f;
    for (int c = 1; c < ChannelCount; ++c) {
        Channel& curve = channels[c];
        curve.selectedInput = NoSelection;
        if (curve.points.size() < 2)
            curve.points.insert({{0.0f, 0.0f}, {1.0f, 1.0f}});
        // Keep the two end points only.
        curve.points.erase(std::next(curve.points.begin()), std::prev(curve.points.end()));
        const auto [x0, y0] = *curve.points.begin();
        const auto [x1, y1] = *curve.points.rbegin();
        const float v = LowByteLevel(color.values[c - 1]);
        const float t = Clamp01((v - x0) / (x1 - x0));
        float w = y0 + (y1 - y0) * t;
        w = w < PickMargin ? PickMargin : std::min(w, PickUpperLimit);
        SetPoint(c, x0 + w * (x1 - x0), y0 + (y1 - y0) * mean);
    }
}
