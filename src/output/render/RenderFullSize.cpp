#include "output/render/RenderFullSize.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>
#include <new>
#include <vector>

#include "filters/Filter.h"
#include "memory/PixelMemoryPool.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntPoint.h"
#include "imaging/model/ProgressRange.h"
#include "imaging/model/SingleChannelImage.h"
#include "output/host/IHostAdapter.h"
#include "output/render/FinalRenderingAbort.h"
#include "output/render/FinalRenderingProgress.h"
#include "render/framework/RenderContext.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageRun.h"
#include "render/framework/RunOnStrips.h"
#include "threads/RowProgress.h"
#include "threads/WaitServingEvents.h"
#include "threads/WorkerPool.h"

namespace {

// Rendering over the source: rendered pixels of a finished tile that a tile still to come
// reads the source under.
template <typename T>
struct HeldPiece {
    IntRect rect;
    // Holds at least rect: the tile's own image, or a copy of the piece alone.
    boost::shared_ptr<Image<T>> pixels;
};

// The parts of rect outside every hole, none of them overlapping.
std::vector<IntRect> Outside(const IntRect& rect, const std::vector<IntRect>& holes)
{
    std::vector<IntRect> parts{rect};
    for (const IntRect& hole : holes) {
        std::vector<IntRect> left;
        for (const IntRect& part : parts) {
            const IntRect common = part.Intersected(hole);
            if (common.IsEmpty()) {
                left.push_back(part);
                continue;
            }
            const IntRect around[] = {
                IntRect(part.left, part.top, part.right, common.top),
                IntRect(part.left, common.bottom, part.right, part.bottom),
                IntRect(part.left, common.top, common.left, common.bottom),
                IntRect(common.right, common.top, part.right, common.bottom),
            };
            for (const IntRect& piece : around)
                if (!piece.IsEmpty())
                    left.push_back(piece);
        }
        parts = std::move(left);
    }
    return parts;
}

template <typename T>
class FullSizeRenderer
{
public:
    FullSizeRenderer(const FullSizeRenderRequest& request, RenderPipeline<T>& pipeline)
        : request(request), pipeline(pipeline), layout(request.Layout()), parameters(request.Parameters())
    {
    }

    BVResult Render()
    {
        const double scale = request.scale;
        context.scaledFilterRect = request.filterRect.ScaledKeepingPixels(scale);
        context.scaledInputBoundsRect = request.inputBoundsRect.ScaledKeepingPixels(scale);
        IntRect region = context.scaledInputBoundsRect;
        if (request.filter)
            request.filter->CopyRect(context.scaledInputBoundsRect, parameters, region);
        region = region.Intersected(context.scaledFilterRect);
        const std::vector<IntRect> tiles = TopDown(pipeline.GetTiles(region));
        progress = std::make_unique<FinalRenderingProgress>(tiles);

        const BVResult masks = ReadSelectionMasks();
        if (masks != BVResult::Success)
            return masks;

        context.filterRect = request.filterRect;
        context.inputBoundsRect = request.inputBoundsRect;
        context.imageRect = request.imageRect;
        context.selectionMask = selectionMask;
        context.fullSelectionMask = fullSelectionMask.get();
        context.parameters = &parameters;
        context.abortTester = &abort;
        context.workShare = request.workShare.get();
        context.inverseScale = 1.0 / scale;
        context.randomSeed = request.randomSeed;
        context.fullIntensity = request.fullIntensity;

        // Only a source read where it lies can take the tiles rendered from it.
        if (request.RendersOverSource()
            && !request.SourceAtRenderSize(context.scaledFilterRect.Width(), context.scaledFilterRect.Height(),
                                           sizeof(T)))
            return BVResult::Failed;
        tileReads = SourceReads(tiles);
        const PixelMemoryPool::Session workingMemory(LargestWorkingImageBytes());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            boost::shared_ptr<Image<T>> output;
            BVResult result = RenderTile(tiles[i], output);
            if (result == BVResult::Success)
                result = Deliver(tiles, i, output);
            if (result != BVResult::Success)
                return result;
            ReportFinishedRows(tiles, i, region);
            progress->SetCurrentTile(static_cast<int>(i + 1));
        }
        // The filter remembers what it last rendered with.
        if (request.filter)
            request.filter->parameters = parameters;
        return BVResult::Success;
    }

private:
    // The tiles from the top down, as a photo decodes and a file is written: the first
    // tiles need only the first rows decoded, and each finished row of tiles can be
    // written. Every pixel depends on its place alone, never on the order of the tiles.
    static std::vector<IntRect> TopDown(std::vector<IntRect> tiles)
    {
        std::stable_sort(tiles.begin(), tiles.end(), [](const IntRect& a, const IntRect& b) { return a.top < b.top; });
        return tiles;
    }

    // Tells the request's destination rows which rows are finished once tiles up to last
    // are: those above every tile still to come or still held. Only where the tiles cover
    // the destination whole; elsewhere the caller tells at the end.
    void ReportFinishedRows(const std::vector<IntRect>& tiles, std::size_t last, const IntRect& region) const
    {
        if (!request.destinationRows || !request.destinationBuffer || request.destinationBuffer->bounds != region)
            return;
        int finishedBottom = region.bottom;
        for (std::size_t i = last + 1; i < tiles.size(); ++i)
            finishedBottom = std::min(finishedBottom, tiles[i].top);
        for (const HeldPiece<T>& held : heldPieces)
            finishedBottom = std::min(finishedBottom, held.rect.top);
        request.destinationRows->Complete(finishedBottom - region.top);
    }

    // The source regions each tile's stages read, one list per tile.
    std::vector<std::vector<IntRect>> SourceReads(const std::vector<IntRect>& tiles)
    {
        const int width = context.scaledFilterRect.Width();
        const int height = context.scaledFilterRect.Height();
        std::vector<std::vector<IntRect>> reads(tiles.size());
        for (std::size_t i = 0; i < tiles.size(); ++i)
            for (const auto& stage : pipeline.GetStages()) {
                IntRect inputRect;
                stage->GetInputRect(tiles[i], context.scaledInputBoundsRect, &context, IntPoint(width, height),
                                    inputRect);
                inputRect = inputRect.Intersected(IntRect(0, 0, width, height));
                if (!inputRect.IsEmpty())
                    reads[i].push_back(inputRect);
            }
        return reads;
    }

    // The largest float image a stage's task works in: the largest region any stage reads
    // around any tile, in float samples of the photo's layout. The film tasks work in
    // such images and in copies of parts of them; the tiles at the picture's edge read
    // less, and they come first.
    std::size_t LargestWorkingImageBytes() const
    {
        const std::size_t pixelBytes = static_cast<std::size_t>(layout.totalChannels) * sizeof(float);
        std::size_t largest = 0;
        for (const auto& reads : tileReads)
            for (const IntRect& read : reads)
                largest = std::max(largest, static_cast<std::size_t>(read.Width())
                                                * static_cast<std::size_t>(read.Height()) * pixelBytes);
        return largest;
    }

    // Hands the finished tile at place last on: straight to the request's destination, or,
    // rendering over the source, each part of it as soon as no tile still to come reads
    // the source under it (a tile that read it overwritten would see its neighbour's
    // rendered pixels). Only the narrow margins still read are held, copied out of the
    // tile's image, so that the next tile takes that image's memory instead of fresh
    // pages, and the rows above the next row of tiles' margin can be written while the
    // rest renders.
    BVResult Deliver(const std::vector<IntRect>& tiles, std::size_t last,
                     const boost::shared_ptr<Image<T>>& output)
    {
        if (!request.RendersOverSource())
            return request.WriteOutputTile(output->buffer);
        heldPieces.push_back(HeldPiece<T>{tiles[last], output});
        std::vector<HeldPiece<T>> stillRead;
        for (const HeldPiece<T>& held : heldPieces) {
            const std::vector<IntRect> reads = ReadsAfter(last, held.rect);
            for (const IntRect& part : Outside(held.rect, reads)) {
                const BVResult written = WritePart(held, part);
                if (written != BVResult::Success)
                    return written;
            }
            for (const IntRect& read : reads)
                stillRead.push_back(read == held.rect ? held : CopiedPiece(held, read));
        }
        heldPieces = std::move(stillRead);
        return BVResult::Success;
    }

    // The parts of rect that the tiles after last read, none of them overlapping: the reads
    // of neighbouring tiles overlap, and a copy of each would hold the same pixels several
    // times over, more in all than the photo-sized buffer rendering over the source saves.
    std::vector<IntRect> ReadsAfter(std::size_t last, const IntRect& rect) const
    {
        std::vector<IntRect> reads;
        for (std::size_t i = last + 1; i < tileReads.size(); ++i)
            for (const IntRect& read : tileReads[i]) {
                const IntRect common = read.Intersected(rect);
                if (common.IsEmpty())
                    continue;
                for (const IntRect& part : Outside(common, reads))
                    reads.push_back(part);
            }
        return reads;
    }

    HeldPiece<T> CopiedPiece(const HeldPiece<T>& held, const IntRect& part) const
    {
        const auto copy = boost::make_shared<Image<T>>(layout, part);
        copy->buffer.CopyRegion(part, held.pixels->buffer);
        return HeldPiece<T>{part, copy};
    }

    BVResult WritePart(const HeldPiece<T>& held, const IntRect& part) const
    {
        // The decoding must be past the rows written over, or it would write them again.
        const BVResult decoded = request.WaitForSourceRows(part, context.scaledFilterRect.Width(),
                                                           context.scaledFilterRect.Height(), sizeof(T));
        if (decoded != BVResult::Success)
            return decoded;
        return request.WriteOutputTile(BVImageBuffer(held.pixels->buffer, part));
    }

    BVResult ReadSelectionMasks()
    {
        if (!request.HasSelection())
            return BVResult::Success;
        fullSelectionMask = std::make_unique<SingleChannelImage<T>>(request.inputBoundsRect);
        const BVResult read = request.ReadSelectionMask(fullSelectionMask->Bounds(), fullSelectionMask->buffer);
        if (read != BVResult::Success)
            return read;
        if (request.selectionMaskBuffer) {
            scaledSelectionMask = std::make_unique<SingleChannelImage<T>>(context.scaledInputBoundsRect);
            scaledSelectionMask->buffer.CopyRegion(scaledSelectionMask->Bounds(), *request.selectionMaskBuffer);
            selectionMask = scaledSelectionMask.get();
        } else {
            selectionMask = fullSelectionMask.get();
        }
        return BVResult::Success;
    }

    BVResult RenderTile(const IntRect& tile, boost::shared_ptr<Image<T>>& output)
    {
        output = boost::make_shared<Image<T>>(layout, tile);
        pipeline.SetFinalRendering(true);
        pipeline.PrepareRender(&context);

        const auto stages = pipeline.GetStages();
        double totalWeight = 0.0;
        for (const auto& stage : stages)
            totalWeight += stage->GetProgressWeight(&context);
        double start = 0.0;
        for (const auto& stage : stages) {
            // A pipeline whose stages all weigh nothing shows no progress rather than NaN.
            const double share = totalWeight > 0.0 ? stage->GetProgressWeight(&context) / totalWeight : 0.0;
            ProgressRange range(progress.get(), start, start + share);
            start = range.end;
            const BVResult result = RunStage(*stage, tile, output, range);
            if (result != BVResult::Success)
                return result;
            if (request.leftOut) {
                *request.leftOut = pipeline.LeftOut();
                if (!request.leftOut->isEmpty())
                    return BVResult::Failed;
            }
        }
        // The context would hold this tile's image until the next tile's first stage, after
        // the next tile's own image is made: let it go, so that the next takes its memory.
        context.outputImage.reset();
        return BVResult::Success;
    }

    BVResult RunStage(RenderStage<T>& stage, const IntRect& tile, const boost::shared_ptr<Image<T>>& output,
                      ProgressRange& range)
    {
        const BVResult input = ReadStageInput(stage, tile, *output);
        if (input != BVResult::Success)
            return input;
        context.outputImage = output;

        const int taskCount = request.threaded ? WorkerPool::Shared().Threads() : 1;
        RenderStageRun<T> run(stage, taskCount, &context);
        Wait(run, range);
        const BVResult result = run.Result();
        // A cancel the caller took in the events served as the stage's last tasks ended
        // reached no task, yet the user asked before the picture was handed on.
        if (result == BVResult::Success && request.IsAborted())
            return BVResult::Aborted;
        if (result == BVResult::Success)
            context.inputImage.reset();
        return result;
    }

    // Reads the source pixels the stage needs around the tile into a fresh input image and
    // starts the tile from them; a stage that needs none works on what the last one left.
    BVResult ReadStageInput(RenderStage<T>& stage, const IntRect& tile, Image<T>& output)
    {
        const int width = context.scaledFilterRect.Width();
        const int height = context.scaledFilterRect.Height();
        IntRect inputRect;
        stage.GetInputRect(tile, context.scaledInputBoundsRect, &context, IntPoint(width, height), inputRect);
        inputRect = inputRect.Intersected(IntRect(0, 0, width, height));
        if (inputRect.IsEmpty())
            return BVResult::Success;
        const BVResult decoded = request.WaitForSourceRows(inputRect, width, height, sizeof(T));
        if (decoded != BVResult::Success)
            return decoded;
        // A source already at render size is read where it lies, without a copy.
        const BVImageBuffer* source = request.SourceAtRenderSize(width, height, sizeof(T));
        const auto input = source ? boost::make_shared<Image<T>>(layout, BVImageBuffer(*source, inputRect))
                                  : boost::make_shared<Image<T>>(layout, inputRect);
        if (!source) {
            const BVResult read = request.template ReadSourcePixels<T>(input->buffer, width, height);
            if (read != BVResult::Success)
                return read;
        }
        context.inputImage = input;
        // The stage's tasks wait for the copy: idle pool threads share it.
        CopyOnBands(output, *input, input->Bounds());
        return BVResult::Success;
    }

    // Until the stage has finished: keeps the caller's events flowing (unless the request
    // forbids it), turns a cancel into the abort every task polls, and reports progress.
    // The tasks are never cancelled through their future; the abort flag stops them.
    void Wait(RenderStageRun<T>& run, ProgressRange& range)
    {
        const bool processEvents =
            request.mode != FullSizeRenderRequest::NoEventsMode && request.mode != FullSizeRenderRequest::ThumbnailMode;
        const auto report = [&] {
            range.Update(std::min(1.0, run.Fraction()));
            request.SetProgress(static_cast<double>(progress->Progress()) / progress->Scale());
        };
        WaitServingEvents(
            [&run](int milliseconds) { return run.WaitForFinished(milliseconds); },
            [&] {
                if (request.IsAborted())
                    abort.Abort();
                report();
            },
            processEvents);
        // A stage that ends before the first look still reports its end, so the caller
        // hears of every stage, and a cancel it takes there is seen before the picture
        // is handed on.
        report();
    }

    // Every render tile asks for the same few working images again: their memory is
    // reused instead of mapped and faulted in afresh.
    PixelMemoryPool::Session memory;
    const FullSizeRenderRequest& request;
    RenderPipeline<T>& pipeline;
    const PixelLayout layout;
    ParameterMap parameters;
    // This render's own: its tasks poll it, and no other render raises or lowers it.
    FinalRenderingAbort abort;
    std::unique_ptr<FinalRenderingProgress> progress;
    // The source regions each tile reads, by the tiles' order.
    std::vector<std::vector<IntRect>> tileReads;
    // Rendering over the source: the rendered pixels not yet written.
    std::vector<HeldPiece<T>> heldPieces;
    std::unique_ptr<SingleChannelImage<T>> fullSelectionMask;
    std::unique_ptr<SingleChannelImage<T>> scaledSelectionMask;
    SingleChannelImage<T>* selectionMask = nullptr;
    RenderContext<T> context;
};

} // namespace

template <typename T>
BVResult RenderFullSize(const FullSizeRenderRequest& request, RenderPipeline<T>& pipeline)
{
    // Everything the driver allocates itself (masks, tile and input images, task lists)
    // ends here as a result: the caller is a Qt slot that must never see an exception.
    try {
        // Every tile runs every stage: what the pipeline keeps for its tiles stays until the last.
        const RendersUnderWay::Mark rendering = pipeline.BeginRender();
        FullSizeRenderer<T> renderer(request, pipeline);
        return renderer.Render();
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
}

BVResult RenderFullSize(const FullSizeRenderRequest& request)
{
    int bytesPerChannel = 0;
    if (request.host)
        bytesPerChannel = request.host->GetBytesPerChannel();
    else if (request.sourceBuffer)
        bytesPerChannel = request.sourceBuffer->bytesPerChannel;
    if (!request.filter)
        return BVResult::Failed;
    switch (bytesPerChannel) {
    case 1:
        return RenderFullSize<unsigned char>(request, *request.filter->PipelineUChar());
    case 2:
        return RenderFullSize<unsigned short>(request, *request.filter->PipelineUShort());
    default:
        return BVResult::Failed;
    }
}

template BVResult RenderFullSize<unsigned char>(const FullSizeRenderRequest&, RenderPipeline<unsigned char>&);
template BVResult RenderFullSize<unsigned short>(const FullSizeRenderRequest&, RenderPipeline<unsigned short>&);
