#pragma once

#include <algorithm>
#include <vector>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "threads/WorkerPool.h"

// Bands a task cuts its steps into. One task holds a whole render tile, and all the pool's
// threads share its work: a few bands per thread, so that a thread slowed by other work
// hands its share to the rest, few enough that each band's own setup (noise tables,
// curves) stays small beside its pixels.
inline int TileTaskBands()
{
    return 4 * WorkerPool::Shared().Threads();
}

// Bands for per-pixel steps whose cost differs widely from row to row and which cost
// little per band: four times as many as TileTaskBands. The edge falloff spends hundreds
// of times as long on a row of the picture's edge band as on a row through its clear
// centre, and a top tile's costly rows fall in its first, thickest bands; thin ones keep
// one of them from holding up every other thread.
inline int FineTileTaskBands()
{
    return 4 * TileTaskBands();
}

// Cuts bounds into count bands of whole rows (count at most its height), each lower band
// thinner than the one above it: the first band is seven times as high as the last. Pool
// threads take bands in order, so the last ones decide how long the others wait for the
// slowest; thin bands at the end let them finish close together where bands cost unequal
// amounts (a vignette or dust only near some rows, a thread slowed by other work).
inline std::vector<IntRect> RowBands(const IntRect& bounds, int count)
{
    std::vector<IntRect> bands;
    bands.reserve(static_cast<std::size_t>(count));
    // Band i weighs 7 * (count - 1) + 1 - 6 * i, from 7 * count - 6 down to count: whole
    // numbers, so the cuts are exact. Every band keeps at least one row.
    const long long height = bounds.Height();
    const long long last = count - 1;
    const long long total = count * (7 * last + 1) - 3 * last * count;
    long long above = 0;
    int top = bounds.top;
    for (long long i = 0; i < count; ++i) {
        above += 7 * last + 1 - 6 * i;
        const int share = bounds.top + static_cast<int>(height * above / total);
        const int bottom = std::clamp(share, top + 1, bounds.bottom - static_cast<int>(last - i));
        bands.emplace_back(bounds.left, top, bounds.right, bottom);
        top = bottom;
    }
    return bands;
}

// Runs step(band) on count bands of whole rows of bounds, on the calling thread and on any
// of the program's worker threads that falls idle meanwhile (WorkerPool::Run: from a task
// that holds a worker, with every other worker doing the same, the caller alone works its
// bands, and nothing waits for a thread that never comes). step must treat every row by
// itself, so the bands give the same result as one call over the whole rectangle. The first
// exception a band throws is rethrown here once every band has stopped.
template <typename Step>
void RunOnRowBands(const IntRect& bounds, int count, const Step& step)
{
    const int bandCount = std::clamp(count, 1, std::max(bounds.Height(), 1));
    if (bandCount == 1 || bounds.IsEmpty()) {
        step(bounds);
        return;
    }
    const std::vector<IntRect> bands = RowBands(bounds, bandCount);
    WorkerPool::Shared().Run(bandCount, [&bands, &step](int band) { step(bands[static_cast<std::size_t>(band)]); });
}

// Runs step(band) on views of image cut into count bands of whole rows (see RunOnRowBands).
// step must treat every pixel by itself (its result depends on that pixel and its place
// alone), so the bands give the same samples as the whole image.
template <typename T, typename Step>
void RunOnStrips(const Image<T>& image, int count, const Step& step)
{
    RunOnRowBands(image.Bounds(), count, [&](const IntRect& band) {
        Image<T> view(image, band);
        step(view);
    });
}

// Copies rect of source into target (see Image::CopyFrom) on bands of rows.
template <typename T>
void CopyOnBands(Image<T>& target, const Image<T>& source, const IntRect& rect)
{
    RunOnRowBands(rect.Intersected(source.Bounds()).Intersected(target.Bounds()), TileTaskBands(),
                  [&](const IntRect& band) { target.CopyFrom(source, band); });
}
