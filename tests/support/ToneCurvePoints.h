#pragma once

#include <utility>
#include <vector>

#include "render/curves/ToneCurveSet.h"

// Control points as a comparable list, for setting up and checking tone-curve channels.
using ToneCurvePointList = std::vector<std::pair<float, float>>;

inline ToneCurvePointList PointsOf(const ToneCurveSet& set, int channel)
{
    return ToneCurvePointList(set.Points(channel).begin(), set.Points(channel).end());
}

// Replaces the channel's points the way an imported record does.
inline void SetPoints(ToneCurveSet& set, int channel, const ToneCurvePointList& points)
{
    std::vector<float> pairs;
    for (const auto& [input, output] : points) {
        pairs.push_back(input);
        pairs.push_back(output);
    }
    set.SetChannelPoints(channel, reinterpret_cast<const float(*)[2]>(pairs.data()), static_cast<int>(points.size()));
}
