#include "render/ColorFilmMainRenderStageTask.h"

#include <algorithm>
#include <array>
#include <vector>

#include "filters/FourCharCode.h"
#include "imaging/BlendWithMask.h"
#include "imaging/ProgressRange.h"
#include "render/BlendWorkingImageIntoTile.h"
#include "render/ClampColourSamples.h"
#include "render/ColorFilmRenderMargin.h"
#include "render/ColorFilmRenderPipeline.h"
#include "render/ConvertToFloat.h"
#include "render/ParameterAccessors.h"
#include "render/ParameterCodes.h"
#include "render/RenderStage.h"

namespace {

constexpr int DustAmount = FourCharCode("DSst");
constexpr int ScratchAmount = FourCharCode("DSss");
constexpr int OutputIntensity = FourCharCode("Intn");

// The task's progress bar, shared by the steps in the order they run. The five steps that
// always run share it equally; blur, sharpen and dust take a share only when switched on.
class FilmStepProgress
{
public:
    enum Step { Vignette, Dye, PushAndCurves, ColorFilter, Blur, Sharpen, Grain, Dust, StepCount };

    FilmStepProgress(ProgressUpdateSink* sink, const ParameterMap& parameters)
    {
        if (!sink)
            sink = &unheard;
        const float blurOpacity = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::BlurOpacity) * 0.01);
        const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
        const bool blur = std::clamp(blurOpacity + push * 0.6f, 0.0f, 1.0f) > 0.0f;
        const bool sharpen = GetDoubleParameter(parameters, ParameterCodes::SharpenAmount) > 0.0;
        const bool dust = GetDoubleParameter(parameters, DustAmount) != 0.0
                          || GetDoubleParameter(parameters, ScratchAmount) != 0.0;
        const std::array<bool, StepCount> runs{true, true, true, true, blur, sharpen, true, dust};
        const double share = 1.0 / std::max(5 + int(blur) + int(sharpen) + int(dust), 1);
        ranges.reserve(StepCount);
        double start = 0.0;
        for (int step = 0; step < StepCount; ++step) {
            const double end = runs[step] ? start + share : start;
            ranges.emplace_back(sink, start, end);
            start = end;
        }
    }

    ProgressRange* operator[](Step step) { return &ranges[step]; }

private:
    // Stands in for a missing task sink, so the steps can always report.
    class UnheardProgress : public ProgressUpdateSink
    {
    public:
        void Update(double) override {}
    } unheard;
    std::vector<ProgressRange> ranges;
};

// How strongly the film look replaces the photo: "Output Intensity" percent, unless the
// caller wants the full effect. Multiplying by the single-precision 0.01 makes 100 exactly 1.
template <typename T>
float OutputStrength(const RenderContext<T>& context)
{
    if (context.fullIntensity)
        return 1.0f;
    return static_cast<float>(GetDoubleParameter(*context.parameters, OutputIntensity) * static_cast<double>(0.01f));
}

} // namespace

template <typename T>
void ColorFilmMainRenderStageTask<T>::Run()
{
    if (!this->tile)
        return;
    RenderContext<T>& context = *this->context;
    context.abortTester->ThrowIfAborted();
    const Image<T>& input = *context.inputImage;
    Image<T>& tile = *this->tile;
    // From here on the tile holds the untouched photo; the blend starts from it.
    tile.CopyFrom(input, input.Bounds());

    const ParameterMap& parameters = *context.parameters;
    FilmStepProgress progress(this->progressSink.get(), parameters);

    IntRect workingRect = tile.Bounds().Inflated(ColorFilmRenderMargin(parameters, context.imageRect,
                                                                       context.scaledFilterRect));
    if (context.selectionMask)
        workingRect.Intersect(context.selectionMask->Bounds());
    workingRect.Intersect(input.Bounds());
    Image<float> working(tile.layout, workingRect);
    ConvertToFloat(input, working);

    ClampColourSamples(working);

    BlendWorkingImageIntoTile(working, OutputStrength(context), tile);

    if (context.selectionMask)
        BlendWithMask<T>(tile.Bounds(), input, *context.selectionMask, tile);
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
