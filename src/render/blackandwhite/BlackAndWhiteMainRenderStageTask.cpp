#include "render/blackandwhite/BlackAndWhiteMainRenderStageTask.h"

#include <memory>

#include "imaging/compose/BlendWithMask.h"
#include "imaging/model/ProgressRange.h"
#include "render/blackandwhite/ApplyBlackAndWhiteGrain.h"
#include "render/blackandwhite/ApplyBlackAndWhitePushProcessing.h"
#include "render/blackandwhite/ApplyInkToning.h"
#include "render/blackandwhite/ConvertToMonochrome.h"
#include "render/framework/RunOnStrips.h"
#include "render/pixels/ClampColourSamples.h"
#include "render/pixels/ViewWithin.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyVignette.h"
#include "render/steps/EffectSizes.h"

namespace {

// Where the task's progress stands once each group of steps is done: the steps on the
// grey picture before the lens effects (monochrome, vignette, push processing), the lens
// blur and sharpening (the halation reports with the blur), and the steps that finish
// the tile (grain, toning, dust).
constexpr double PictureShare = 0.3;
constexpr double BlurEnd = 0.4;
constexpr double LensEnd = 0.6;

} // namespace

template <typename T>
void BlackAndWhiteMainRenderStageTask<T>::Run()
{
    const RenderContext<T>& context = *this->context;
    if (!this->tile || !context.inputImage)
        return;
    context.abortTester->ThrowIfAborted();
    const Image<T>& input = *context.inputImage;
    Image<T>& tile = *this->tile;
    // From here on the tile holds the untouched photo: the toning blends from it.
    const IntRect workingRect =
        this->StartTile(BlackAndWhiteRenderMargin(*context.parameters, context.imageRect, context.inverseScale));
    Image<float> working(MonochromeLayout(input.layout), workingRect);

    // Steps that treat every pixel alone run on bands, so threads whose tasks are done can
    // help a slower one.
    RunOnStrips(working, FineTileTaskBands(), [&](Image<float>& band) {
        ConvertToMonochrome(context, nullptr, band);
        ApplyVignette(context, nullptr, band);
        ApplyBlackAndWhitePushProcessing(context, nullptr, band);
    });
    this->ReportProgress(PictureShare);

    // After the lens effects only the tile's own pixels are read.
    const IntRect finished = ViewWithin(working, tile.Bounds()).Bounds();
    std::unique_ptr<ProgressRange> blurProgress;
    std::unique_ptr<ProgressRange> sharpenProgress;
    if (this->progressSink) {
        blurProgress = std::make_unique<ProgressRange>(this->progressSink.get(), PictureShare, BlurEnd);
        sharpenProgress = std::make_unique<ProgressRange>(this->progressSink.get(), BlurEnd, LensEnd);
    }
    ApplyBlurSharpenAndHalation(context, blurProgress.get(), sharpenProgress.get(), working, false, finished);
    this->ReportProgress(LensEnd);

    RunOnStrips(tile, TileTaskBands(), [&](Image<T>& band) {
        Image<float> grey = ViewWithin(working, band.Bounds());
        // The lens effects can overshoot; grain and toning expect real intensities.
        ClampColourSamples(grey);
        ApplyBlackAndWhiteGrain(context, nullptr, grey);
        ApplyInkToning(context, nullptr, grey, band);
        // Dust lies on the print, not in the scene: it is drawn at full strength whatever
        // "Output Intensity" says.
        ApplyDustAndScratches(context, nullptr, band);
        if (context.selectionMask)
            BlendWithMask<T>(band.Bounds(), input, *context.selectionMask, band);
    });
    this->ReportProgress(1.0);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
