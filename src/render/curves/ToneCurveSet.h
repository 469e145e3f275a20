#pragma once

#include <map>
#include <utility>
#include <vector>

#include "render/curves/BiasCurve.h"
#include "render/curves/ToneCurveSegment.h"

class BVColor;
struct ToneCurveData;

// The slider adjustments of one tone-curve channel, each in -1..1.
enum class ToneAdjustment { Midtones, Contrast, Shadows, Highlights };

// Four tone curves (0 the master RGB curve, 1 red, 2 green, 3 blue): per channel its
// control points, its four adjustments with their bias curves, and the natural cubic
// spline through the points. Each holder (the editor, every render task) owns its own set;
// a set is used by one thread at a time, since evaluating refits the splines lazily.
class ToneCurveSet
{
public:
    static constexpr int ChannelCount = 4;
    // As a channel argument: every channel.
    static constexpr int AllChannels = -1;

    using CurvePoints = std::vector<std::pair<float, float>>;

    // Every channel is the identity curve (0, 0)-(1, 1), nothing selected, no adjustment.
    ToneCurveSet();

    // The channel(s) become the identity curve with no selection and no adjustment.
    void Reset(int channel);
    // Inserts the point or replaces the output of the point at that input. A NaN input
    // is ignored: it has no place among the ordered points.
    void SetPoint(int channel, const float& input, const float& output);
    // Returns the output the point had. With keepTwo a channel of two points or fewer
    // keeps them all. An input that is no control point changes nothing and returns 0.
    float RemovePoint(int channel, float input, bool keepTwo);
    // Selects the point at input (-1.0 clears the selection): 0, or -1 when there is no
    // point at input.
    int SelectPoint(int channel, float input);
    // Replaces the channel's points by count (input, output) pairs, in any order.
    void SetChannelPoints(int channel, const float (*pairs)[2], const int& count);

    // Exports every channel: 2 to 25 points in ascending input order, all within 0..1.
    ToneCurveData& GetData(ToneCurveData& data) const;
    // Imports points and adjustments of the channel(s); the selection is left alone.
    void SetData(const ToneCurveData& data, int channel);

    bool HasEffect() const;
    // False only for the plain identity curve (exactly (0, 0) and (1, 1)) with no adjustment.
    bool IsChannelModified(int channel) const;
    bool HasAdjustments(int channel) const;

    float Adjustment(int channel, ToneAdjustment adjustment) const
    {
        return channels[channel].adjustments[static_cast<int>(adjustment)];
    }
    // Stores the value and derives its bias curve at the same moment.
    void SetAdjustment(int channel, ToneAdjustment adjustment, float value);

    const std::map<float, float>& Points(int channel) const { return channels[channel].points; }
    float SelectedInput(int channel) const { return channels[channel].selectedInput; }
    const BiasCurve& MidtonesBias(int channel) const { return channels[channel].midtonesBias; }
    const BiasCurve& ShadowsBias(int channel) const { return channels[channel].shadowsBias; }
    const BiasCurve& HighlightsBias(int channel) const { return channels[channel].highlightsBias; }
    const std::vector<ToneCurveSegment>& Segments(int channel) const { return channels[channel].segments; }
    // The curve's end points as of the last fit, beyond which EvaluateCurve holds it flat.
    const std::pair<float, float>& FittedFirst(int channel) const { return channels[channel].first; }
    const std::pair<float, float>& FittedLast(int channel) const { return channels[channel].last; }
    bool SplinesValid() const { return splinesValid; }

    // The spline of the channel at x: flat outside the points' range, clamped to 0..1
    // within it. Refits every channel first when a point changed. Allocates nothing once
    // the splines are fitted.
    float EvaluateCurve(int channel, float x);
    // EvaluateCurve, then contrast, shadows, midtones and highlights in that order.
    float Evaluate(int channel, float x);
    // Refits the channel's segments from its points. A channel without points gets the
    // identity curve's segment.
    void RebuildSpline(int channel);
    // Appends one segment per interval of the points (ascending inputs, at least two).
    // Points so close that the system cannot be solved give the identity y = x on every
    // interval instead of a curve of garbage.
    static void FitSpline(const CurvePoints& points, std::vector<ToneCurveSegment>& segments);

    // Eyedropper picks: the picked colour's level becomes black, neutral gray or white.
    // masterOnly shapes the master curve from the colour's gray value (converted through
    // the installed ColorConverter); otherwise channels 1 to 3 each from their component.
    void SetBlackPoint(const BVColor& color, bool masterOnly);
    void SetGrayPoint(const BVColor& color);
    void SetWhitePoint(const BVColor& color, bool masterOnly);

private:
    struct Channel
    {
        std::map<float, float> points;
        float selectedInput = -1.0f;
        float adjustments[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        BiasCurve midtonesBias;
        BiasCurve highlightsBias;
        BiasCurve shadowsBias;
        std::vector<ToneCurveSegment> segments;
        // The curve's end points as of the last fit: evaluation reads them per sample.
        std::pair<float, float> first{0.0f, 0.0f};
        std::pair<float, float> last{1.0f, 1.0f};
    };

    template <typename Action>
    void ForEachChannel(int channel, Action action);
    void PointsChanged() { splinesValid = false; }
    enum class PickedEnd { Black, White };
    // Replaces the channel's points by (level, 0) for black or (level, 1) for white and the
    // one point that survives from the other end.
    void PlacePickedEnd(int channel, float level, PickedEnd end);
    // The affected channels of a black or white pick and their levels in 0..1.
    std::vector<std::pair<int, float>> PickedLevels(const BVColor& color, bool masterOnly) const;

    Channel channels[ChannelCount];
    bool splinesValid = false;
};
