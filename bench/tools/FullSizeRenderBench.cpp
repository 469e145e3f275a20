// Time per pixel of the full-size render of the busy colour-film and black-and-white
// settings on the same photo (24 megapixels by default), with one pool thread and with
// one per core: the path a saved photo takes, without the file's decoding and encoding.
// The photo lives in memory and is rendered into a buffer, as for the batch's tiles.
//
//   bench_FullSizeRenderBench [--size WxH] [Google Benchmark flags]
//
// film 1 is the colour film, 0 the black-and-white film; threads 0 means one per core.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>

#include "BenchScene.h"
#include "HeadlessMeasurement.h"
#include "filters/CreateFilter.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "support/BusyFilmParameters.h"
#include "threads/WorkerPool.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
int photoWidth = 6000;
int photoHeight = 4000;

const boost::shared_ptr<BVImageBuffer>& Photo()
{
    static const boost::shared_ptr<BVImageBuffer> photo = [] {
        const QImage scene = Scene(photoWidth, photoHeight);
        auto buffer = boost::make_shared<BVImageBuffer>(0, 0, photoWidth, photoHeight, 1, 3);
        for (int y = 0; y < photoHeight; ++y)
            std::memcpy(buffer->PixelAddress(0, y), scene.constScanLine(y), std::size_t(photoWidth) * 3);
        return buffer;
    }();
    return photo;
}

ParameterMap BusySetting(const Filter& filter, int filmType)
{
    ParameterMap defaults;
    filter.GetDefaultParameters(defaults);
    return filmType == BlackAndWhiteFilterType ? BusyBlackAndWhiteParameters(defaults) : BusyFilmParameters(defaults);
}

void BM_FullSizeRender(benchmark::State& state)
{
    const int filmType = static_cast<int>(state.range(0));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : QThread::idealThreadCount();
    WorkerPool::Shared().SetThreads(threads);
    const boost::shared_ptr<Filter> filter = CreateFilter(filmType);
    const ParameterMap parameters = BusySetting(*filter, filmType);
    const boost::shared_ptr<BVImageBuffer>& photo = Photo();
    const auto result = boost::make_shared<BVImageBuffer>(0, 0, photoWidth, photoHeight, 1, 3);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        FullSizeRenderRequest request(parameters, Rgb);
        request.filter = filter;
        request.filterRect = request.inputBoundsRect = request.imageRect = photo->bounds;
        request.randomSeed = 1;
        request.sourceBuffer = photo;
        request.destinationBuffer = result;
        if (RenderFullSize(request) != BVResult::Success)
            state.SkipWithError("the render failed");
    }
    // Wall time: the render's work runs on the pool, not on this thread.
    const double pixels = double(photoWidth) * photoHeight * double(state.iterations());
    state.counters["ns_per_pixel"] = double(clock.nsecsElapsed()) / pixels;
    state.counters["threads"] = threads;
}
// Takes --size WxH out of the arguments before Google Benchmark reads them.
bool TakeSize(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") != 0)
            continue;
        if (i + 1 >= argc || std::sscanf(argv[i + 1], "%dx%d", &photoWidth, &photoHeight) != 2 || photoWidth < 1
            || photoHeight < 1)
            return false;
        for (int j = i + 2; j < argc; ++j)
            argv[j - 2] = argv[j];
        argc -= 2;
        --i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The full-size render keeps the caller's events flowing while it waits.
    QCoreApplication app(argc, argv);
    if (!TakeSize(argc, argv)) {
        std::fprintf(stderr, "usage: %s [--size WxH] [benchmark flags]\n", argv[0]);
        return 2;
    }
    RegisterMeasurement("BM_FullSizeRender", BM_FullSizeRender)
        ->ArgNames({"film", "threads"})
        ->Args({ColorFilmFilterType, 1})
        ->Args({BlackAndWhiteFilterType, 1})
        ->Args({ColorFilmFilterType, 0})
        ->Args({BlackAndWhiteFilterType, 0})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return RunBenchmarks(argc, argv);
}
