/*
 * Renders one tile by taking a float working image through three phases: per-pixel colour steps
 * done band by band with the conversion, lens effects over the whole image because they read
 * neighbours, then grain, layers and blending in bands again, after a resize if one is set. Run
 * sets the order; the helpers narrow the image to smaller views that share its samples, so the
 * margin drops out once no step needs it.
 */
#include "render/colorfilm/ColorFilmMainRenderStageTask.h"

#include "imaging/compose/BlendWithMask.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RunOnStrips.h"
#include "render/pixels/BlendWorkingImageIntoTile.h"
#include "render/pixels/ClampColourSamples.h"
#include "render/pixels/ConvertToFloat.h"
#include "render/pixels/ViewWithin.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "render/steps/ApplyVignette.h"
#include "render/steps/EffectSizes.h"
#include "render/steps/FilmStepProgress.h"

template <typename T>
void ColorFilmMainRenderStageTask<T>::Run()
{
    if (!this->tile)
        return;
    const RenderContext<T>& context = *this->context;
    context.abortTester->ThrowIfAborted();
    FilmStepProgress progress(this->progressSink.get(), *context.parameters);
    // The cast is unchecked: this task may only belong to a stage whose pipeline is a
    // ColorFilmRenderPipeline of the same sample type.
    const auto& pipeline = static_cast<const ColorFilmRenderPipeline<T>&>(*this->stage->pipeline);
    const IntRect& picture = context.scaledFilterRect;

    // Every step but the lens effects and the resize treats each pixel by itself: they
    // run on bands, which all the pool's threads share.
    Image<float> working = StartWorkingImage([&](Image<float>& band) {
        pipeline.multipleExposureLayers.FitLayersToImage(picture, band);
        pipeline.lightLeakLayers.FitLayersToImage(picture, band);
        ApplyVignette(context, nullptr, band);
        ApplyDyeColors(context, nullptr, band);
        ApplyPushProcessingAndCurves(context, nullptr, band);
        ApplyColorFilter(context, nullptr, band);
    });
    // The banded steps were given no progress sink, so their shares are completed here together,
    // once StartWorkingImage has returned and all bands are done.
    for (const auto step : {FilmStepProgress::Vignette, FilmStepProgress::Dye, FilmStepProgress::PushAndCurves,
                            FilmStepProgress::ColorFilter})
        progress[step]->Update(1.0);
    // This view is taken before the lens steps but shares its samples with working, so it shows
    // their results, and its bounds tell them which area later steps still read.
    Image<float> resized = ViewForResize(working, true);
    ApplyBlurSharpenAndHalation(context, progress[FilmStepProgress::Blur], progress[FilmStepProgress::Sharpen],
                                working, true, resized.Bounds());
    // The lens steps can overshoot; resize and grain expect real intensities.
    const auto clamp = [](Image<float>& band) { ClampColourSamples(band); };
    const auto grainAndLayers = [&](Image<float>& band) {
        ApplyGrain(context, nullptr, band);
        pipeline.textureAndFrameLayers.FitLayersToImage(picture, band);
    };
    // Cut before the resize runs, which relies on ResizeWorkingImage writing its result into the
    // same samples.
    Image<float> finished = ViewOfTile(resized);
    // The resize reads neighbouring pixels, so the clamp must finish over the whole view, resize
    // margin included, before it starts. Without a resize, clamp, grain and layers can follow one
    // another inside a single band.
    if (ResizeRuns()) {
        RunOnStrips(resized, TileTaskBands(), clamp);
        ResizeWorkingImage(resized);
        FinishTile(finished, grainAndLayers, true);
    } else {
        FinishTile(finished,
                   [&](Image<float>& band) {
                       clamp(band);
                       grainAndLayers(band);
                   },
                   true);
    }
    progress[FilmStepProgress::Grain]->Update(1.0);
    progress[FilmStepProgress::Dust]->Update(1.0);
}

template <typename T>
Image<float> ColorFilmMainRenderStageTask<T>::StartWorkingImage(
    const std::function<void(Image<float>&)>& perPixelSteps) const
{
    const RenderContext<T>& context = *this->context;
    // StartTile has to come first, since it fills the tile that FinishTile later blends into. The
    // margin matches the one the stage's GetInputRect asks for.
    const IntRect workingRect = this->StartTile(
        ColorFilmRenderMargin(*context.parameters, context.imageRect, context.scaledFilterRect, context.inverseScale));
    Image<float> working(this->tile->layout, workingRect);
    // Every later step waits for the conversion and the per-pixel steps: all the pool's
    // threads share them.
    RunOnStrips(working, FineTileTaskBands(), [&](Image<float>& band) {
        ConvertToFloat(*context.inputImage, band);
        perPixelSteps(band);
    });
    return working;
}

template <typename T>
void ColorFilmMainRenderStageTask<T>::ResizeWorkingImage(Image<float>& working) const
{
    if (ResizeRuns())
        ApplyImageResize(*this->context, working);
}

template <typename T>
bool ColorFilmMainRenderStageTask<T>::ResizeRuns() const
{
    return GetImageResizeFactor(*this->context->parameters) != 1.0;
}

template <typename T>
Image<float> ColorFilmMainRenderStageTask<T>::ViewForResize(const Image<float>& working, bool resizes) const
{
    const ParameterMap& parameters = *this->context->parameters;
    // With a reach of 8, a tile spanning 100 to 200 asks for 92 to 208; with 0 it asks for the
    // tile alone.
    const int reach =
        resizes && ResizeRuns() ? GetImageResizeMargin(parameters, this->context->scaledFilterRect) : 0;
    return ViewWithin(working, this->tile->Bounds().Inflated(reach));
}

template <typename T>
Image<float> ColorFilmMainRenderStageTask<T>::ViewOfTile(const Image<float>& working) const
{
    return ViewWithin(working, this->tile->Bounds());
}

template <typename T>
void ColorFilmMainRenderStageTask<T>::FinishTile(Image<float>& working,
                                                 const std::function<void(Image<float>&)>& perPixelSteps,
                                                 bool drawDust) const
{
    const RenderContext<T>& context = *this->context;
    const float strength = OutputStrength(context);
    // Every pixel of the tile is finished by itself, so idle threads may take bands of it.
    RunOnStrips(*this->tile, TileTaskBands(), [&](Image<T>& band) {
        if (perPixelSteps) {
            // The working image can be smaller than the tile, hence the intersection. workingBand
            // is a view: the steps' results must land in working, which the blend below reads.
            Image<float> workingBand(working, band.Bounds().Intersected(working.Bounds()));
            perPixelSteps(workingBand);
        }
        BlendWorkingImageIntoTile(working, strength, band);
        // Dust lies on the print, not in the scene: it is drawn at full strength whatever
        // "Output Intensity" says.
        if (drawDust)
            ApplyDustAndScratches(context, nullptr, band);
        // The mask comes last so that it also removes dust drawn outside the selection.
        if (context.selectionMask)
            BlendWithMask<T>(band.Bounds(), *context.inputImage, *context.selectionMask, band);
    });
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
