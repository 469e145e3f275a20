#include "render/ColorFilmMainRenderStageTask.h"

#include "imaging/BlendWithMask.h"
#include "render/ApplyBlurSharpenAndHalation.h"
#include "render/ApplyColorFilter.h"
#include "render/ApplyDustAndScratches.h"
#include "render/ApplyDyeColors.h"
#include "render/ApplyGrain.h"
#include "render/ApplyImageResize.h"
#include "render/ApplyPushProcessingAndCurves.h"
#include "render/ApplyVignette.h"
#include "render/BlendWorkingImageIntoTile.h"
#include "render/ClampColourSamples.h"
#include "render/ColorFilmRenderMargin.h"
#include "render/ColorFilmRenderPipeline.h"
#include "render/ConvertToFloat.h"
#include "render/FilmStepProgress.h"
#include "render/GetImageResizeFactor.h"
#include "render/OutputStrength.h"
#include "render/RenderStage.h"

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

    // Double exposures and light leaks are part of the scene the film records; texture
    // and frame lie on the print, over the grain.
    const auto& pipeline = static_cast<const ColorFilmRenderPipeline<T>&>(*this->stage->pipeline);
    pipeline.multipleExposureLayers.FitLayersToImage(context.scaledFilterRect, working);
    pipeline.lightLeakLayers.FitLayersToImage(context.scaledFilterRect, working);
    ApplyVignette(context, progress[FilmStepProgress::Vignette], working);
    ApplyDyeColors(context, progress[FilmStepProgress::Dye], working);
    ApplyPushProcessingAndCurves(context, progress[FilmStepProgress::PushAndCurves], working);
    ApplyColorFilter(context, progress[FilmStepProgress::ColorFilter], working);
    ApplyBlurSharpenAndHalation(context, progress[FilmStepProgress::Blur], progress[FilmStepProgress::Sharpen],
                                working, true);
    // The lens steps can overshoot; resize and grain expect real intensities.
    ClampColourSamples(working);
    // At a factor of exactly 1 the resampling would still soften the picture a little, and
    // the neutral setting must give the photo back unchanged.
    if (GetImageResizeFactor(parameters) != 1.0)
        ApplyImageResize(context, working);
    ApplyGrain(context, progress[FilmStepProgress::Grain], working);
    pipeline.textureAndFrameLayers.FitLayersToImage(context.scaledFilterRect, working);

    BlendWorkingImageIntoTile(working, OutputStrength(context), tile);
    // Dust lies on the print, not in the scene: it is drawn at full strength whatever
    // "Output Intensity" says.
    ApplyDustAndScratches(context, progress[FilmStepProgress::Dust], tile);

    if (context.selectionMask)
        BlendWithMask<T>(tile.Bounds(), input, *context.selectionMask, tile);
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
