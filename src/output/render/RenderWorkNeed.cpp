#include "output/render/RenderWorkNeed.h"

#include <algorithm>

#include "filters/Filter.h"
#include "memory/ProcessReservations.h"
#include "render/framework/RenderPipeline.h"
#include "threads/WorkerPool.h"

namespace {

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

// The float samples of the working images: three colours.
constexpr std::uint64_t WorkingPixelBytes = 3 * sizeof(float);

// What the work takes whatever the photo's size, as measured (bench_RenderAndSaveBench, the
// growth of resident memory and of the address space from the judgement to the end of the
// work, less what the figures here name): the encoder's rows and tables, the render's task
// lists, the rows the resampler and the blurs keep for each thread.
constexpr std::uint64_t FixedBytes = 24 * MiB;
constexpr std::uint64_t ThreadBytes = 1 * MiB;
// Resident memory also grows with the photo beyond the pictures named here: on photos of 100
// and 300 megapixels the figure without this share was 1 to 2 % short of the measured growth,
// and a memory group that allowed the figure but not the growth ended the batch. A quarter of
// a byte per pixel covers it (the growth measured there is under a fifth), and adds under
// 6 MiB to a 24-megapixel photo's figure.
constexpr std::uint64_t ResidentPixelsPerByte = 4;
// What the address space grows by beyond what is touched: the C library's arena for the
// threads' own allocations, reserved whole (64 MiB) when a thread first allocates, and
// the pixel pool's blocks, mapped whole for images a tile's edge or a step cuts smaller and
// kept once freed, an eighth of the steps' pictures as measured.
constexpr std::uint64_t ArenaBytes = 64 * MiB;
constexpr std::uint64_t StepsMappedShare = 8;
// And the address space grows with the photo beyond that: on photos of 100 and 300 megapixels
// the figure without this share was 4 to 8 % short of the measured growth, so that a photo
// accepted under `ulimit -v` failed later, at its texture or its render. Half a byte per pixel
// covers it (the growth measured there is under four tenths).
constexpr std::uint64_t MappedPixelsPerByte = 2;

std::uint64_t Area(const IntRect& rect)
{
    return rect.IsEmpty() ? 0u : static_cast<std::uint64_t>(rect.Width()) * static_cast<std::uint64_t>(rect.Height());
}

// The need of compose(photo, work) for the work filter's pipeline does on a photo reduced to
// outputSize with parameters, on the shared pool's threads.
template <typename Compose>
PhotoWorkNeed::Of Composed(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters, int outputSize,
                           Compose compose)
{
    if (!filter)
        return {};
    const int threads = WorkerPool::Shared().Threads();
    return [filter, parameters, outputSize, threads, compose](const PhotoWorkNeed::Photo& photo) {
        return compose(photo, RenderWorkNeed::BatchWork(*filter, parameters, photo, outputSize, threads));
    };
}

} // namespace

IntRect RenderWorkNeed::RenderedRect(const IntRect& bounds, int outputSize)
{
    if (outputSize < 1 || bounds.IsEmpty())
        return bounds;
    const double scale = static_cast<double>(outputSize) / std::max(bounds.Width(), bounds.Height());
    return bounds.ScaledKeepingPixels(scale).Intersected(bounds);
}

MemoryNeed RenderWorkNeed::Of(const PhotoWorkNeed::Photo& photo, const Work& work)
{
    const std::uint64_t sampleBytes = static_cast<std::uint64_t>(std::max(photo.sampleBytes, 1));
    const std::uint64_t source = PhotoWorkNeed::PictureBytes(photo.width, photo.height, photo.sampleBytes);
    const IntRect image(0, 0, std::max(photo.width, 0), std::max(photo.height, 0));
    const IntRect rendered = RenderedRect(image, work.outputSize);
    const bool reduced = rendered != image;
    const std::uint64_t reducedPicture =
        reduced ? PhotoWorkNeed::PictureBytes(rendered.Width(), rendered.Height(), photo.sampleBytes) : 0u;

    // The largest working image and tile of the render's tiles: those the picture's edge
    // cuts are smaller.
    std::uint64_t working = 0;
    std::uint64_t tile = 0;
    const int margin = std::max(work.margin, 0);
    for (const IntRect& each : rendered.SplitIntoFixedSizeTiles(std::max(work.tileEdge, 1))) {
        working = std::max(working, Area(each.Inflated(margin).Intersected(rendered)));
        tile = std::max(tile, Area(each));
    }
    // Rendering over the photo's own pixels, a finished tile's rows that the tiles below
    // (and its neighbour beside it) still read are held until they are read.
    const std::uint64_t edge = static_cast<std::uint64_t>(std::max(work.tileEdge, 1));
    const std::uint64_t reach = static_cast<std::uint64_t>(margin);
    const std::uint64_t held = (static_cast<std::uint64_t>(rendered.Width())
                                    * std::min(reach, static_cast<std::uint64_t>(rendered.Height()))
                                + edge * std::min(reach, edge))
                               * 3u * sampleBytes;
    const std::uint64_t workingBytes = working * WorkingPixelBytes;
    const std::uint64_t steps =
        static_cast<std::uint64_t>(std::max(work.steps.workingPictures, 0.0) * static_cast<double>(workingBytes));
    const std::uint64_t tileBytes = tile * 3u * sampleBytes;
    const std::uint64_t render = steps + work.steps.fixedBytes + tileBytes + held;
    const std::uint64_t threads = static_cast<std::uint64_t>(std::max(work.threads, 1));
    const std::uint64_t resident = source + photo.decoderBytes + reducedPicture + render + FixedBytes
                                   + threads * ThreadBytes + Area(image) / ResidentPixelsPerByte;
    // The pixel pool hands an image of a quarter of the largest working image or more a
    // block of that image's size (PixelMemoryPool::Session): a 16-bit tile's output, say.
    const std::uint64_t tileMapped = tileBytes * 4u >= workingBytes ? std::max(tileBytes, workingBytes) : tileBytes;
    // Each of the render's threads and those the work starts (the read's, the write's)
    // maps its stack whole.
    const std::uint64_t mapped = resident - tileBytes + tileMapped + ArenaBytes + (threads + 2u) * ThreadStackBytes
                                 + steps / StepsMappedShare + Area(image) / MappedPixelsPerByte;
    return MemoryNeed{mapped, resident, work.steps.readBytes};
}

RenderWorkNeed::Work RenderWorkNeed::BatchWork(Filter& filter, const ParameterMap& parameters,
                                               const PhotoWorkNeed::Photo& photo, int outputSize, int threads)
{
    const IntRect image(0, 0, std::max(photo.width, 0), std::max(photo.height, 0));
    const IntRect rendered = RenderedRect(image, outputSize);
    const double inverseScale =
        rendered.IsEmpty() ? 1.0 : static_cast<double>(image.Width()) / static_cast<double>(rendered.Width());
    const auto ask = [&](const auto* pipeline) {
        Work work;
        work.tileEdge = pipeline->TileEdge();
        work.margin = pipeline->Margin(parameters, image, rendered, inverseScale);
        work.steps = pipeline->WorkingMemory(parameters);
        work.outputSize = outputSize;
        work.threads = threads;
        return work;
    };
    return photo.sampleBytes > 1 ? ask(filter.PipelineUShort()) : ask(filter.PipelineUChar());
}

MemoryNeed RenderWorkNeed::PreviewBeside(const PhotoWorkNeed::Photo& photo, const Work& preview)
{
    // Beside a save of the photo, the window's process holds more than the preview's render
    // alone: measured, the shares that grow with the photo's pixels as a render of it has them.
    // The preview renders on the pool's threads, from the allocator's arena they share: their
    // stacks, the rows each keeps and the arena stay between renders, so the room measured
    // now has them taken already, and the save's own need counts them for the very same
    // threads. Counted here too, they told a photo that could be saved as one that could not.
    PhotoWorkNeed::Photo decoded = photo;
    decoded.decoderBytes = 0;
    const MemoryNeed render = Of(decoded, preview);
    const std::uint64_t source = PhotoWorkNeed::PictureBytes(photo.width, photo.height, photo.sampleBytes);
    const std::uint64_t threads = static_cast<std::uint64_t>(std::max(preview.threads, 1));
    const std::uint64_t threadRows = threads * ThreadBytes;
    const std::uint64_t processWide = threadRows + ArenaBytes + (threads + 2u) * ThreadStackBytes;
    const auto less = [](std::uint64_t bytes, std::uint64_t taken) { return bytes - std::min(bytes, taken); };
    return MemoryNeed{less(render.mapped, source + processWide), less(render.resident, source + threadRows)};
}

MemoryNeed RenderWorkNeed::ShownOf(const PhotoWorkNeed::Photo& photo, const Work& preview)
{
    // The preview renders from the pyramid's level of its own size, never from the photo
    // itself: its work, the shares that grow with the pixels rendered included, is that of a
    // photo of the preview's size, whose picture is the preview's reduced copy. Judged as a
    // render of the whole photo, a 100 MP photo the window shows and renders under a limit of
    // 700 MB was refused.
    const IntRect rendered = RenderedRect(IntRect(0, 0, std::max(photo.width, 0), std::max(photo.height, 0)),
                                          preview.outputSize);
    MemoryNeed need = Of(PhotoWorkNeed::Photo{rendered.Width(), rendered.Height(), photo.sampleBytes, 0u}, preview);
    // The preview reads its textures on renders of its own, which ask for them as they read.
    need.readLater = 0;
    const std::uint64_t eightBitCopy =
        photo.sampleBytes > 1 ? PhotoWorkNeed::PictureBytes(photo.width, photo.height, 1) : 0u;
    const std::uint64_t levels = PhotoWorkNeed::PictureBytes(photo.width, photo.height, 1) / 3u;
    // The decoder is gone before the pyramid is built from the picture it made.
    const std::uint64_t kept = PhotoWorkNeed::PictureBytes(photo.width, photo.height, photo.sampleBytes)
                               + std::max(photo.decoderBytes, eightBitCopy + levels);
    need.mapped += kept;
    need.resident += kept;
    return need;
}

PhotoWorkNeed::Of RenderWorkNeed::ForBatch(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters,
                                           int outputSize)
{
    return Composed(filter, parameters, outputSize, &RenderWorkNeed::Of);
}

PhotoWorkNeed::Of RenderWorkNeed::ForWindow(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters,
                                            int previewEdge)
{
    return Composed(filter, parameters, std::max(previewEdge, 1), &RenderWorkNeed::ShownOf);
}

PhotoWorkNeed::Of RenderWorkNeed::BesideWindow(const boost::shared_ptr<Filter>& filter,
                                               const ParameterMap& parameters, int previewEdge)
{
    return Composed(filter, parameters, std::max(previewEdge, 1), &RenderWorkNeed::PreviewBeside);
}
