// Reduction of a 24-megapixel 8-bit photo to the 1600-pixel output size with the
// eight-tap lobe filter, as the batch loop (one thread) and the thumbnails (one tile
// per core) run it. Reported in source megapixels per second.
#include "measuring/Measurement.h"


#include <boost/make_shared.hpp>

#include "imaging/model/Image.h"
#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeImageParallel.h"
#include "imaging/resample/ResizeMethod.h"
#include "threads/WorkerPool.h"

namespace {

const IntRect SourceRect(0, 0, 6000, 4000);
// Keeps the proportions of the source: 4000 * 1600 / 6000 = 1066.7, rounded up to 1067.
const IntRect DestinationRect(0, 0, 1600, 1067);
const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// Fills each row through one pointer, which relies on its 6000 * 3 = 18000 samples lying side by
// side. The mask keeps the low byte: at i = 100, y = 10 the sum is 700 + 130 + 247 = 1077, stored
// as 53. The largest i * y is about 72 million, well within an int.
boost::shared_ptr<Image<unsigned char>> Photo()
{
    auto photo = boost::make_shared<Image<unsigned char>>(Rgb, SourceRect);
    for (int y = SourceRect.top; y < SourceRect.bottom; ++y) {
        unsigned char* row = photo->PixelAddress(0, y);
        for (int i = 0; i < SourceRect.Width() * 3; ++i)
            row[i] = static_cast<unsigned char>((i * 7 + y * 13 + (i * y) % 251) & 0xff);
    }
    return photo;
}

// Counts source pixels, 24 MP per iteration, not the 1.7 MP written. Both benchmarks use it after
// their loops, so their rates compare directly; 10 iterations in one second read 240 MP/s.
void ReportRate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * SourceRect.Width()
                                                    * SourceRect.Height() / 1.0e6,
                                                benchmark::Counter::kIsRate);
}

void ReduceOnOneThread(benchmark::State& state)
{
    // Photo and destination are made once, ahead of the loop, so neither the fill nor the
    // allocation is timed.
    const auto source = Photo();
    Image<unsigned char> destination(Rgb, DestinationRect);
    for (auto _ : state) {
        ImageResize::ResizeImage<unsigned char>(destination, *source, SourceRect, DestinationRect,
                                                ResizeMethod::LanczosLobe);
        benchmark::DoNotOptimize(destination.Data());
    }
    ReportRate(state);
}

void ReduceOnEveryCore(benchmark::State& state)
{
    const auto source = Photo();
    const auto destination = boost::make_shared<Image<unsigned char>>(Rgb, DestinationRect);
    // The jobs are built once and run again in each iteration, so dividing the work into tiles is
    // not part of the time. The thread count of the shared pool is what asks for one tile per
    // core.
    const auto jobs = ImageResize::MakeScaleTileData<unsigned char>(
        destination, source, SourceRect, DestinationRect, ResizeMethod::LanczosLobe,
        static_cast<unsigned>(WorkerPool::Shared().Threads()));
    for (auto _ : state) {
        // A code other than 0 means failure; the run is then reported as an error instead of with
        // a rate.
        if (ImageResize::RunScaleTileJobs<unsigned char>(jobs).Code() != 0)
            state.SkipWithError("a tile failed");
        benchmark::DoNotOptimize(destination->Data());
    }
    // A plain number without a rate flag, showing how many jobs the work was really divided into.
    state.counters["tiles"] = static_cast<double>(jobs.size());
    ReportRate(state);
}

} // namespace

MEASURE(ReduceOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time matters here: by default the library goes by the CPU time of the calling thread,
// which would leave out work done on the pool's threads and inflate the rate.
MEASURE(ReduceOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

MEASUREMENTS_MAIN()
