#pragma once

#include <QThread>
#include <QtConcurrentMap>
#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// Bands a task cuts its steps into. One task holds a whole render tile, and all the pool's
// threads share its work: a few bands per thread, so that a thread slowed by other work
// hands its share to the rest, few enough that each band's own setup (noise tables,
// curves) stays small beside its pixels.
inline int TileTaskBands()
{
    return 4 * std::max(QThread::idealThreadCount(), 1);
}

// Runs step(band) on count bands of whole rows of bounds, on the calling thread and on any
// pool thread that falls idle meanwhile. step must treat every row by itself, so the bands
// give the same result as one call over the whole rectangle. The first exception a band
// throws is rethrown here once every band has stopped.
template <typename Step>
void RunOnRowBands(const IntRect& bounds, int count, const Step& step)
{
    const int bandCount = std::clamp(count, 1, std::max(bounds.Height(), 1));
    if (bandCount == 1 || bounds.IsEmpty()) {
        step(bounds);
        return;
    }
    std::vector<IntRect> bands;
    bands.reserve(static_cast<std::size_t>(bandCount));
    const long long height = bounds.Height();
    for (int i = 0; i < bandCount; ++i)
        bands.emplace_back(bounds.left, bounds.top + static_cast<int>(height * i / bandCount), bounds.right,
                           bounds.top + static_cast<int>(height * (i + 1) / bandCount));
    std::mutex failureLock;
    std::exception_ptr failure;
    auto runBand = [&](IntRect& band) {
        try {
            step(static_cast<const IntRect&>(band));
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // Started blocking, the map works on the calling thread and only adds pool threads that
    // are idle. (QtConcurrent::blockingMap would queue every band on the pool and wait: from
    // a task that holds a pool thread, with every other thread doing the same, nothing
    // would ever run them.)
    QtConcurrent::startMap(bands.begin(), bands.end(), runBand).startBlocking();
    if (failure)
        std::rethrow_exception(failure);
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
