// Tone-curve texts, as setting files carry them: the four channel texts are the input's
// first four lines. The curves are fitted and evaluated as the render does, and the record
// they export keeps its promise (2 to 25 points per channel, in ascending order, within
// 0..1; inputs beyond 1 all become 1, so neighbours may share an input).

#include <QStringList>
#include <cstdint>

#include "FuzzInput.h"
#include "parameters/ParameterMap.h"
#include "render/curves/BuildToneCurvesFromParameters.h"
#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"

namespace {

constexpr int EvaluatedSteps = 64;

void RequireExportedRecord(const ToneCurveData& record)
{
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel) {
        const int count = record.count[channel];
        RequireFuzz(count >= 2 && count <= ToneCurveData::MaxPoints);
        for (int i = 0; i < count; ++i) {
            for (const float value : record.points[channel][i])
                RequireFuzz(value >= 0.0f && value <= 1.0f);
            if (i > 0)
                RequireFuzz(record.points[channel][i - 1][0] <= record.points[channel][i][0]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = QString::fromUtf8(FuzzBytes(data, size)).split(QLatin1Char('\n'));
    ParameterMap parameters;
    for (int channel = 0; channel < ToneCurveData::ChannelCount && channel < lines.size(); ++channel)
        parameters.insert(ToneCurveCodes[channel], lines.at(channel));

    ToneCurveSet curves;
    BuildToneCurvesFromParameters(curves, parameters);
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel) {
        curves.RebuildSpline(channel);
        for (int step = 0; step <= EvaluatedSteps; ++step)
            curves.Evaluate(channel, static_cast<float>(step) / EvaluatedSteps);
    }

    // The editor's path: export, write the texts, read them back.
    ToneCurveData exported;
    curves.GetData(exported);
    RequireExportedRecord(exported);
    ToneCurveData reread;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        reread.ChannelFromString(channel, exported.ChannelToString(channel));
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        RequireFuzz(reread.ChannelToString(channel) == exported.ChannelToString(channel));
    return 0;
}
