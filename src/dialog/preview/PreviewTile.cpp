/*
 * Renders the preview at one resolution, from a view's geometry to a pixmap ready for the screen.
 * SetView fixes the rectangles and marks source and result as outdated; GetSourcePixmap then
 * fetches the unfiltered photo, and Start walks the filter's pipeline one stage at a time, each
 * finished run calling advanceStage, which prepares the next stage or ends in FinishRender. The
 * stages share one context, so the old run is destroyed before the context or its images are
 * replaced. The generation counter ties a render to the view and source it began with: a change of
 * either raises it, and the render's outcome is then dropped.
 */
#include "dialog/preview/PreviewTile.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <new>
#include <utility>

#include "bridge/GeneralFilter.h"
#include "dialog/preview/RenderSectionDepth.h"
#include "dialog/preview/SampleDisplayFrame.h"
#include "filters/Filter.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/IntPoint.h"
#include "imaging/model/PixelLayout.h"
#include "output/host/IHostAdapter.h"
#include "render/framework/RenderException.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RunOnStrips.h"
#include "render/layers/ExpandGrayToRgb.h"
#include "threads/WorkerPool.h"

namespace {

using TileImage = boost::shared_ptr<Image<unsigned char>>;

// Below a zoom of 2 both tiles snap their regions to a grid of this many display pixels,
// so that the quick tile (a third of the resolution) and the full one cover the same pixels.
constexpr int DisplayGrid = 3;
// Copies of fewer pixels than this stay on the calling thread.
constexpr int PixelsPerCopyBand = 1 << 16;

// Halves go up on both sides of zero, unlike with std::round: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// An image over rect with layout: image itself when it already has rect's size and the
// layout (its bounds are moved, its pixels stay), else a new one; null for an empty rect.
TileImage EnsureTileImage(const TileImage& image, const PixelLayout& layout, const IntRect& rect)
{
    if (rect.IsEmpty())
        return TileImage();
    if (image && image->Bounds().Width() == rect.Width() && image->Bounds().Height() == rect.Height()
        && image->layout == layout.Consistent()) {
        // A reused image still holds the pixels of its last use, now under other coordinates, so
        // they must not be taken for the content of rect.
        image->buffer.bounds = rect;
        return image;
    }
    return boost::make_shared<Image<unsigned char>>(layout, rect);
}

// Throws while no filter or host is set. Inside RunNextStage that becomes an error signal; from
// SetView, GetSourcePixmap and Start it reaches the caller.
GeneralFilter& Bridge()
{
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->host || !CurrentGeneralFilter->filter)
        throw RenderException();
    return *CurrentGeneralFilter;
}

// These are the codes PreviewErrorException has words for; any other would give an empty message.
bool IsFailure(BVResult result)
{
    return result == BVResult::Failed || result == BVResult::OutOfMemory;
}

// One band for each 65536 pixels, at least one and at most the pool's thread count: 1000 by 1000
// pixels make 15 bands if there are that many threads. The product is taken in long long because
// it could overflow an int.
int CopyBands(const IntRect& bounds)
{
    const long long pixels = static_cast<long long>(bounds.Width()) * bounds.Height();
    return static_cast<int>(std::clamp<long long>(pixels / PixelsPerCopyBand, 1, WorkerPool::Shared().Threads()));
}

} // namespace

PreviewTile::PreviewTile(double tileScale) : scale(tileScale)
{
    qRegisterMetaType<PreviewErrorException>("PreviewErrorException");
}

PreviewTile::~PreviewTile()
{
    // The flag is raised first so that the tasks stop at their next test, and the run goes while
    // the context and the tester it points to still exist.
    abortTester.SetAborted(true);
    if (run) {
        run->Cancel();
        run.reset();
    }
    rendering = RendersUnderWay::Mark();
}

// From a zoom of 2 on, the tile's own reduction no longer applies; below that, a scale of 3
// renders a third of the display's width and height.
int PreviewTile::EffectiveScale() const
{
    return zoom >= 2.0 ? 1 : static_cast<int>(scale);
}

void PreviewTile::SetView(const QRectF& visibleInPhoto, const QRectF& visibleOnScreen, int width, int height,
                          double newZoom)
{
    viewRect = visibleInPhoto;
    sourceRect = visibleOnScreen;
    zoom = newZoom;
    displayWidth = width;
    displayHeight = height;
    ++generation;

    const int s = EffectiveScale();
    // Enlarged views render in the photo's own pixels and leave the enlarging to AssemblePixmap.
    // Otherwise the display's size is divided by the scale: 900 by 600 at 3 gives 300 by 200, and
    // no side falls below 1.
    if (s == 1 && zoom > 1.0) {
        const IntRect photo = Bridge().host->GetFilterRect();
        renderRect = IntRect(0, 0, photo.Width(), photo.Height());
    } else {
        renderRect = IntRect(0, 0, std::max(1, displayWidth / s), std::max(1, displayHeight / s));
    }
    displayRect = IntRect(0, 0, std::max(1, displayWidth), std::max(1, displayHeight));

    sourceStale = true;
    resultInvalid = true;
    if (run && !run->IsFinished()) {
        abortTester.SetAborted(true);
        CancelRun();
    }
}

// Turns the host's result into an exception, which RunNextStage sorts into silence for an abort
// and an error for the rest. GetSourcePixmap has no handler and passes it on to its caller.
void PreviewTile::FetchScaledPhoto(Image<unsigned char>& image)
{
    const BVResult result =
        Bridge().host->GetScaledImage(image, IntPoint(renderRect.Width(), renderRect.Height()), 1);
    switch (result.Code()) {
    case BVResult::Success:
        return;
    case BVResult::Aborted:
        throw RenderAbortException();
    case BVResult::OutOfMemory:
        throw std::bad_alloc();
    default:
        throw RenderException();
    }
}

QPixmap* PreviewTile::GetSourcePixmap()
{
    if (!sourceStale)
        return sourcePixmap.isNull() ? nullptr : &sourcePixmap;
    const RenderSectionDepth section;
    // Inside another fetch the source stays stale, so PrepareNextStage will ask for a rerun
    // instead of rendering without it.
    if (!section.IsOutermost())
        return nullptr;
    IHostAdapter& host = *Bridge().host;

    const IntRect photo = host.GetFilterRect();
    const int s = EffectiveScale();
    // Kept before sourceRect may switch to photo coordinates, because AssemblePixmap needs the
    // rectangle in display pixels.
    shownSourceRect = sourceRect;
    // At the photo's own resolution the render rectangle is in photo coordinates.
    if (displayRect.Width() >= s * photo.Width() || displayRect.Height() >= s * photo.Height())
        sourceRect = viewRect;
    // The extra 1 keeps a partly covered last pixel inside the exclusive right and bottom edges.
    // With a scale of 3, x = 10 and a width of 100, the region runs from 3 to 38.
    IntRect region(RoundHalfUp(sourceRect.x() / s), RoundHalfUp(sourceRect.y() / s),
                   RoundHalfUp((sourceRect.x() + sourceRect.width()) / s) + 1,
                   RoundHalfUp((sourceRect.y() + sourceRect.height()) / s) + 1);
    region.Intersect(renderRect);

    sourceImage = EnsureTileImage(sourceImage, host.GetPixelLayout(nullptr), region);
    // New source pixels also outdate a render that began on the old ones.
    ++generation;
    if (sourceImage) {
        FetchScaledPhoto(*sourceImage);
        AssemblePixmap(sourceImage, sourcePixmap, shownSourceRect);
    } else {
        sourcePixmap = QPixmap();
    }
    // Cleared only after the fetch and the pixmap have succeeded, so an exception leaves the
    // source marked stale.
    sourceStale = false;
    return sourcePixmap.isNull() ? nullptr : &sourcePixmap;
}

// Null from a change of view until a render for the new view has finished, so an old picture is
// not shown in a new geometry.
QPixmap* PreviewTile::GetResultPixmap()
{
    return resultInvalid || resultPixmap.isNull() ? nullptr : &resultPixmap;
}

// Maps the input bounds to the tile's render pixels, going through display pixels so that both
// tiles snap alike. A photo 3000 wide shown at 1000 puts a right edge of 2000 at 667; divided by
// the grid of 3 that is 222 for the quick tile, and 222 * 3 = 666 for the full one, the same place
// on screen. The photo must not be empty, which Start checks.
IntRect PreviewTile::RenderRegion(const IntRect& photo, const IntRect& inputBounds) const
{
    const double zx = static_cast<double>(displayRect.Width()) / photo.Width();
    const double zy = static_cast<double>(displayRect.Height()) / photo.Height();
    const int g = zx >= 2.0 || zy >= 2.0 ? 1 : DisplayGrid;
    const int left = RoundHalfUp(inputBounds.left * zx) / g;
    const int top = RoundHalfUp(inputBounds.top * zy) / g;
    const int right = RoundHalfUp(inputBounds.right * zx) / g;
    const int bottom = RoundHalfUp(inputBounds.bottom * zy) / g;
    IntRect region(left, top, right, bottom);
    if (static_cast<int>(scale) == 1) {
        if (zx > 1.0 && zy > 1.0)
            region = IntRect(RoundHalfUp(left * g / zx), RoundHalfUp(top * g / zy), RoundHalfUp(right * g / zx),
                             RoundHalfUp(bottom * g / zy));
        else
            region = IntRect(left * g, top * g, right * g, bottom * g);
    }
    return region.Intersected(renderRect);
}

bool PreviewTile::Start()
{
    GeneralFilter& bridge = Bridge();
    IHostAdapter& host = *bridge.host;
    const IntRect photo = host.GetFilterRect();
    if (photo.IsEmpty() || renderRect.IsEmpty())
        return false;
    if (run && !run->IsFinished()) {
        // Two runs never overlap: this call only cancels the old one, and false tells the caller
        // that nothing was started.
        abortTester.SetAborted(true);
        CancelRun();
        return false;
    }
    // How many photo pixels go into one render pixel, never less than 1: a photo of 3000 by 2000
    // rendered at 300 by 200 gives 10. The larger of the two directions becomes the context's
    // inverseScale.
    const double reductionX = std::max(1.0, static_cast<double>(photo.Width()) / renderRect.Width());
    const double reductionY = std::max(1.0, static_cast<double>(photo.Height()) / renderRect.Height());
    const IntRect inputBounds = host.GetInputBoundsRect();
    // The stages read the parameters through a pointer to this member, which Start sets anew for
    // each render.
    parameters = bridge.currentParameters;
    abortTester.SetAborted(false);

    // The old run was given the address of the context, so it goes before the context is
    // overwritten.
    run.reset();
    context = RenderContext<unsigned char>();
    context.filterRect = photo;
    context.inputBoundsRect = inputBounds;
    context.imageRect = host.GetImageRect();
    context.scaledFilterRect = renderRect;
    context.scaledInputBoundsRect = RenderRegion(photo, inputBounds);
    context.parameters = &parameters;
    context.abortTester = &abortTester;
    context.inverseScale = std::max(reductionX, reductionY);
    context.fullIntensity = host.IsFlag27();
    context.randomSeed = host.GetImageRandomSeed(host.GetCurrentImageIndex());
    workImageFetched = false;

    RenderPipeline<unsigned char>& pipeline = *bridge.filter->PipelineUChar();
    rendering = pipeline.BeginRender();
    pipeline.PrepareRender(&context);
    stages = pipeline.GetStages();
    totalWeight = 0.0;
    for (const auto& stage : stages)
        totalWeight += stage->GetProgressWeight(&context);
    doneWeight = stageWeight = 0.0;

    currentStage = 0;
    busy = true;
    errorReported = false;
    startedGeneration = generation;
    RunNextStage();
    // With no stages RunNextStage goes straight to FinishRender, and a failure in the first stage
    // also ends the render at once. Start still returns true in both cases.
    EndRenderingWhenIdle();
    return true;
}

// True means the tile was already idle. False means a stop was asked for and the tile may stay
// busy until the finish or the cancel has been handled.
bool PreviewTile::Cancel()
{
    if (!IsBusy())
        return true;
    // Also stops a render whose stage has finished but whose finish is not yet handled.
    abortTester.SetAborted(true);
    if (run && !run->IsFinished())
        CancelRun();
    return false;
}

// Returns whether tasks are still running after the cancel. Without a run it leaves busy alone,
// which is why the handlers in RunNextStage call StopRender as well.
bool PreviewTile::CancelAndCheck()
{
    if (!run)
        return false;
    if (!run->IsFinished())
        CancelRun();
    const bool running = !run->IsFinished();
    if (!running) {
        busy = false;
        EndRenderingWhenIdle();
    }
    return running;
}

bool PreviewTile::IsBusy() const
{
    return busy || (run && !run->IsFinished());
}

double PreviewTile::Progress() const
{
    if (totalWeight <= 0.0)
        return busy ? 0.0 : 1.0;
    // Stages count by weight: with weights 1 and 3, the second stage half done gives (0.5 * 3 + 1)
    // / 4 = 0.625.
    const double least = run ? run->Fraction() : 1.0;
    return std::clamp((least * stageWeight + doneWeight) / totalWeight, 0.0, 1.0);
}

void PreviewTile::CancelRun()
{
    // Queued, so the render's state changes only after the caller has returned to the event loop;
    // OnRunCanceled then checks that the current run is the cancelled one.
    if (run->Cancel())
        QMetaObject::invokeMethod(this, &PreviewTile::OnRunCanceled, Qt::QueuedConnection);
}

void PreviewTile::OnRunCanceled()
{
    // A cancel heard for an earlier stage's run changes nothing of the current one.
    if (!run || !run->IsCanceled())
        return;
    StopRender();
    EndRenderingWhenIdle();
}

// Moving currentStage to the end leaves no stage to prepare. The tile can still count as busy
// afterwards, until the run's tasks have ended.
void PreviewTile::StopRender()
{
    busy = false;
    currentStage = stages.size();
}

void PreviewTile::advanceStage()
{
    if (AcceptFinishedStage())
        RunNextStage();
    EndRenderingWhenIdle();
}

// Does nothing while tasks still run; the run's later finish or cancel comes through here again
// and gives up the mark then.
void PreviewTile::EndRenderingWhenIdle()
{
    if (!IsBusy())
        rendering = RendersUnderWay::Mark();
}

bool PreviewTile::AcceptFinishedStage()
{
    // Finishes announced late (for a stage's run since replaced) and repeated ones are
    // ignored: each stage is examined once, after its tasks have all ended.
    if (!run || stageExamined || !run->IsFinished())
        return false;
    stageExamined = true;
    if (run->IsCanceled() || abortTester.IsAborted()) {
        StopRender();
        return false;
    }
    // Every stage's outcome counts: a stage that failed leaves the next ones nothing
    // sound to work on.
    const BVResult result = run->Result();
    if (result != BVResult::Success) {
        StopRender();
        // Any other code, an abort for instance, ends the render without a message.
        if (IsFailure(result))
            ReportError(result);
        return false;
    }
    return true;
}

// Failed stages are reported once per render; Start clears the flag.
void PreviewTile::ReportError(BVResult result)
{
    if (errorReported)
        return;
    errorReported = true;
    emit renderingError(PreviewErrorException(result));
}

// No exception leaves this method. Each handler leaves the render stopped, and the callers, Start
// and advanceStage, then run EndRenderingWhenIdle.
void PreviewTile::RunNextStage()
{
    try {
        if (currentStage >= stages.size())
            FinishRender();
        else
            PrepareNextStage();
    } catch (const std::bad_alloc&) {
        CancelAndCheck();
        StopRender();
        emit renderingError(PreviewErrorException(BVResult::OutOfMemory));
    } catch (const RenderAbortException&) {
        // The host gave up fetching the photo: nothing to tell.
        CancelAndCheck();
        StopRender();
    } catch (const RenderException&) {
        CancelAndCheck();
        StopRender();
        emit renderingError(PreviewErrorException(BVResult::Failed));
    } catch (...) {
        CancelAndCheck();
        StopRender();
    }
}

void PreviewTile::PrepareNextStage()
{
    // No source for this view (a nested fetch skipped it), or the view changed meanwhile.
    if (!sourceImage || sourceStale || generation != startedGeneration) {
        CancelAndCheck();
        StopRender();
        emit forcePipelineRerun();
        return;
    }
    // The finished run still points to the context, whose input and output images are replaced
    // below.
    run.reset();
    RenderStage<unsigned char>& stage = *stages[currentStage];
    FetchStageInput(stage);

    const PixelLayout layout = sourceImage->layout;
    IntRect output;
    Bridge().filter->CopyRect(context.scaledInputBoundsRect, parameters, output);
    // Limited to the pixels the source covers. An empty overlap makes the output image null, and
    // FinishRender then shows the source alone.
    output.Intersect(sourceImage->Bounds());
    context.outputImage = EnsureTileImage(context.outputImage, layout, output);

    // The finished stage's weight is added before stageWeight takes the next one's; ahead of the
    // first stage it adds 0.
    doneWeight += stageWeight;
    stageWeight = stage.GetProgressWeight(&context);
    run = std::make_unique<RenderStageRun<unsigned char>>(stage, WorkerPool::Shared().Threads(), &context);
    stageExamined = false;
    ++currentStage;
    // Comes last because advanceStage relies on stageExamined and currentStage, which must already
    // describe this run.
    run->WhenFinished(this, [this] { advanceStage(); });
}

// Asks the stage which pixels it reads to produce the scaled input bounds, and points the context
// at an image of them. That image is reused while the rectangle stays the same.
void PreviewTile::FetchStageInput(RenderStage<unsigned char>& stage)
{
    IntRect need;
    stage.GetInputRect(sourceImage->Bounds(), context.scaledInputBoundsRect, &context,
                       IntPoint(renderRect.Width(), renderRect.Height()), need);
    need.Intersect(renderRect);
    if (need.IsEmpty())
        return; // an earlier stage's input stays in place
    // Stages that read the same pixels share one fetch within a render.
    if (!workImageFetched || !workImage || workImage->Bounds() != need) {
        workImage = EnsureTileImage(workImage, sourceImage->layout, need);
        // Reset before the pixels arrive, so that a fetch that throws does not leave the image
        // marked as filled.
        workImageFetched = false;
        // The source already holds exactly these pixels, so copying them saves a scaled fetch from
        // the host.
        if (need == sourceImage->Bounds()) {
            workImage->CopyFrom(*sourceImage, need);
            workImageFetched = true;
        } else {
            const RenderSectionDepth section;
            if (section.IsOutermost()) {
                FetchScaledPhoto(*workImage);
                workImageFetched = true;
            }
        }
    }
    context.inputImage = workImage;
}

void PreviewTile::FinishRender()
{
    // Cleared first, so the tile also ends up idle when an outdated result is dropped just below.
    busy = false;
    if (generation != startedGeneration || !sourceImage)
        return;
    leftOut = Bridge().filter->PipelineUChar()->LeftOut();
    readInPart = Bridge().filter->PipelineUChar()->ReadInPart();
    const IntRect bounds = sourceImage->Bounds();
    const TileImage& output = context.outputImage;
    if (output && output->Bounds() == bounds && output->layout == sourceImage->layout) {
        // The output covers the whole source: it becomes the result, and the old result's
        // pixels the next render's output.
        std::swap(resultImage, context.outputImage);
    } else {
        // Where the output does not reach, the unfiltered source shows.
        resultImage = EnsureTileImage(resultImage, sourceImage->layout, bounds);
        resultImage->CopyFrom(*sourceImage, bounds);
        if (output)
            resultImage->CopyFrom(*output, output->Bounds());
    }
    AssemblePixmap(resultImage, resultPixmap, shownSourceRect);
    // The result becomes visible only once its pixmap is complete, and before processDone, so a
    // receiver can already get it.
    resultInvalid = false;
    emit processDone();
}

void PreviewTile::AssemblePixmap(const boost::shared_ptr<Image<unsigned char>>& image, QPixmap& pixmap,
                                 const QRectF& rect)
{
    IHostAdapter& host = *Bridge().host;
    TileImage rgb = image;
    if (image->layout.colourModel == GrayModel) {
        const PixelLayout layout{RgbModel, 3, image->layout.hasAlpha, 1, 1, 0};
        rgb = boost::make_shared<Image<unsigned char>>(layout, image->Bounds());
        ExpandGrayToRgb(*image, *rgb);
    }
    // The pixmap covers only the part of the view that lies on the displayed photo; with no
    // overlap it becomes null, which the getters return as no pixmap.
    IntRect visible(static_cast<int>(rect.x()), static_cast<int>(rect.y()), static_cast<int>(rect.x() + rect.width()),
                    static_cast<int>(rect.y() + rect.height()));
    visible.Intersect(displayRect);
    if (visible.IsEmpty()) {
        pixmap = QPixmap();
        return;
    }

    // Corrected at render size, where there are fewer pixels than on screen (the
    // correction treats each pixel by itself, so the order does not change the picture).
    managedImage = EnsureTileImage(managedImage, rgb->layout, rgb->Bounds());
    // Colour management changes pixels in place, so it works on a copy: the source image must stay
    // uncorrected, as the stages and FinishRender still read from it.
    RunOnStrips(*managedImage, CopyBands(rgb->Bounds()),
                [&](Image<unsigned char>& band) { band.CopyFrom(*rgb, band.Bounds()); });
    host.ApplyDisplayColorManagement(*managedImage, nullptr);

    // An alpha channel is kept only if both the rendered image and the host's photo have one.
    const bool alpha = rgb->layout.hasAlpha && host.GetPixelLayout(nullptr).hasAlpha;
    QImage frame(visible.Width(), visible.Height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image, not by throwing; as bad_alloc it takes
    // the same path as other memory failures.
    if (frame.isNull())
        throw std::bad_alloc();
    // Brings the render's size to the display's and takes just the visible part, so the frame is
    // no larger than what is shown.
    SampleDisplayFrame(*managedImage, renderRect, displayRect, visible, frame);
    // The screen's own format: the pixmap takes the frame's pixels without a copy.
    pixmap = QPixmap::fromImage(std::move(frame));
}
