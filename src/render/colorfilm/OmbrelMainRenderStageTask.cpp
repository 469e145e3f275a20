#include "render/colorfilm/OmbrelMainRenderStageTask.h"

#include <QStringList>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"
#include "render/curves/BuildToneCurvesFromParameters.h"
#include "render/curves/IdentityToneCurveTexts.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RunOnStrips.h"
#include "render/pixels/ClampColourSamples.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "render/steps/ApplyVignette.h"
#include "render/steps/FilmStepProgress.h"

namespace {

// Push processing belongs to the lens group and the tone curves to the film group, but
// one step applies both. It runs on a private copy of the parameters in which the
// switched-off half is neutral: identity curves, or no push. The copy shares the render's
// map until it is changed, so the render's own parameters are never touched.
ParameterMap GatedPushAndCurvesParameters(const ParameterMap& parameters, bool film, bool lens)
{
    ParameterMap gated = parameters;
    if (!film) {
        // Never destroyed: renders still running on other threads as the program ends use it.
        static const QStringList* const identityCurves = new QStringList(IdentityToneCurveTexts());
        for (int channel = 0; channel < identityCurves->size(); ++channel)
            gated.insert(ToneCurveCodes[channel], identityCurves->at(channel));
    }
    if (!lens)
        gated.insert(ParameterCodes::PushProcessing, 0.0);
    return gated;
}

} // namespace

template <typename T>
void OmbrelMainRenderStageTask<T>::Run()
{
    if (!this->tile)
        return;
    const RenderContext<T>& context = *this->context;
    context.abortTester->ThrowIfAborted();
    const ParameterMap& parameters = *context.parameters;
    FilmStepProgress progress(this->progressSink.get(), parameters);

    const bool film = GetBoolParameter(parameters, ParameterCodes::FilmControlEnabled);
    const bool lens = GetBoolParameter(parameters, ParameterCodes::LensControlEnabled);
    const bool frame = GetBoolParameter(parameters, ParameterCodes::FrameControlEnabled);
    const auto& pipeline = static_cast<const ColorFilmRenderPipeline<T>&>(*this->stage->pipeline);
    const bool leaks = pipeline.LaysLayers(ParameterCodes::LightLeaksLayers, parameters);
    const bool textures = pipeline.LaysLayers(ParameterCodes::TextureAndFrameLayers, parameters);
    const IntRect& picture = context.scaledFilterRect;

    // The steps before the lens effects treat every pixel alone: they run on bands of the
    // working image, so threads whose tasks are done can help a slower one. The margin
    // follows the parameters whatever the gates say, so switching a group off never
    // changes which source pixels a tile sees.
    ParameterMap gatedParameters = GatedPushAndCurvesParameters(parameters, film, lens);
    RenderContext<T> gated = context;
    gated.parameters = &gatedParameters;
    Image<float> working = this->StartWorkingImage([&](Image<float>& band) {
        pipeline.multipleExposureLayers.FitLayersToImage(picture, band);
        if (leaks)
            pipeline.lightLeakLayers.FitLayersToImage(picture, band);
        if (frame)
            ApplyVignette(context, nullptr, band);
        if (film)
            ApplyDyeColors(context, nullptr, band);
        if (film || lens)
            ApplyPushProcessingAndCurves(gated, nullptr, band);
        if (film)
            ApplyColorFilter(context, nullptr, band);
    });
    progress[FilmStepProgress::ColorFilter]->Update(1.0);

    Image<float> resized = this->ViewForResize(working, frame);
    if (lens)
        ApplyBlurSharpenAndHalation(context, progress[FilmStepProgress::Blur], progress[FilmStepProgress::Sharpen],
                                    working, true, resized.Bounds());
    const auto clampAndGrain = [&](Image<float>& band) {
        ClampColourSamples(band);
        if (lens)
            ApplyGrain(context, nullptr, band);
    };
    const auto layers = [&](Image<float>& band) {
        if (textures)
            pipeline.textureAndFrameLayers.FitLayersToImage(picture, band);
    };
    Image<float> finished = this->ViewOfTile(resized);
    if (frame && this->ResizeRuns()) {
        RunOnStrips(resized, TileTaskBands(), clampAndGrain);
        this->ResizeWorkingImage(resized);
        this->FinishTile(finished, layers, true);
    } else {
        this->FinishTile(finished,
                         [&](Image<float>& band) {
                             clampAndGrain(band);
                             layers(band);
                         },
                         frame);
    }
    progress[FilmStepProgress::Grain]->Update(1.0);
    if (frame)
        progress[FilmStepProgress::Dust]->Update(1.0);
}

template class OmbrelMainRenderStageTask<unsigned char>;
template class OmbrelMainRenderStageTask<unsigned short>;
template class OmbrelMainRenderStageTask<float>;
