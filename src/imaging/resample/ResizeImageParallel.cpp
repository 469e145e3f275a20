/*
 * Splits a resize into tile jobs, runs them on the shared worker pool and folds their outcomes
 * into one result. The buffer overload checks sample sizes and uses the tent with the caller's
 * tile count; the image overload picks the method from the scale and asks for one tile per pool
 * thread. Both build jobs with MakeScaleTileData and pass them to RunScaleTileJobs, which blocks,
 * so the views and job list outlive the work.
 */
#include "imaging/resample/ResizeImageParallel.h"

#include "imaging/model/CombineResults.h"
#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/resample/ResizeMethod.h"
#include "imaging/resample/ScaleTile.h"

#include <boost/make_shared.hpp>
#include <vector>

#include "threads/WorkerPool.h"

namespace ImageResize {
namespace {

template <typename T>
BVResult ResizeBufferViews(BVImageBuffer& destination, const BVImageBuffer& source, const PixelLayout& layout,
                           const IntRect& sourceRect, const IntRect& destinationRect, unsigned tileCount)
{
    // The jobs' tiles do not own their pixels, so this view must last until the run returns. One
    // layout describes both buffers, which must therefore arrange their channels alike.
    const auto destinationView = boost::make_shared<Image<T>>(layout, destination);
    const auto sourceView = boost::make_shared<Image<T>>(layout, source);
    return RunScaleTileJobs<T>(MakeScaleTileData<T>(destinationView, sourceView, sourceRect, destinationRect,
                                                    ResizeMethod::Tent, tileCount));
}

} // namespace

template <typename T>
BVResult RunScaleTileJobs(const std::vector<boost::shared_ptr<ScaleTileData<T>>>& jobs)
{
    // Sized up front and never resized during the run: each job writes its own element, so the
    // workers need no lock.
    std::vector<BVResult> results(jobs.size());
    WorkerPool::Shared().Run(static_cast<int>(jobs.size()), [&jobs, &results](int index) {
        const auto job = static_cast<std::size_t>(index);
        // ScaleTile turns exceptions into results, so a failing tile does not stop the others from
        // being recorded.
        results[job] = ScaleTile<T>()(jobs[job]);
    });
    return CombinedResult(results);
}

BVResult ResizeImageParallel(BVImageBuffer& destination, const BVImageBuffer& source, int bytesPerChannel,
                             const PixelLayout& layout, const IntRect& sourceRect, const IntRect& destinationRect,
                             unsigned tileCount)
{
    // Checked before the views exist, because T follows from bytesPerChannel and would misread a
    // buffer of another size.
    if (destination.bytesPerChannel != bytesPerChannel || source.bytesPerChannel != bytesPerChannel)
        return BVResult::Failed;
    switch (bytesPerChannel) {
    case 1:
        return ResizeBufferViews<unsigned char>(destination, source, layout, sourceRect, destinationRect, tileCount);
    case 2:
        return ResizeBufferViews<unsigned short>(destination, source, layout, sourceRect, destinationRect,
                                                 tileCount);
    default:
        return BVResult::Failed;
    }
}

template <typename T>
BVResult ResizeImageParallel(boost::shared_ptr<Image<T>> destination, boost::shared_ptr<Image<T>> source,
                             const IntRect& sourceRect, const IntRect& destinationRect)
{
    // Only the horizontal scale chooses; the preview keeps its aspect ratio.
    const bool magnifies = static_cast<double>(sourceRect.Width()) / destinationRect.Width() < 1.0;
    // Source 400 wide to 800 gives 0.5 and picks Nearest; 800 to 400 gives 2 and picks Tent. Equal
    // widths give exactly 1.0, which is not below 1, so they take Tent as well.
    const int method = magnifies ? ResizeMethod::Nearest : ResizeMethod::Tent;
    return RunScaleTileJobs<T>(MakeScaleTileData<T>(destination, source, sourceRect, destinationRect, method,
                                                    static_cast<unsigned>(WorkerPool::Shared().Threads())));
}

// Callers in other source files can link just these types: both sample sizes for the job runner,
// 8-bit alone for the image overload.
template BVResult RunScaleTileJobs<unsigned char>(const std::vector<boost::shared_ptr<ScaleTileData<unsigned char>>>&);
template BVResult
RunScaleTileJobs<unsigned short>(const std::vector<boost::shared_ptr<ScaleTileData<unsigned short>>>&);
template BVResult ResizeImageParallel<unsigned char>(boost::shared_ptr<Image<unsigned char>>,
                                                     boost::shared_ptr<Image<unsigned char>>, const IntRect&,
                                                     const IntRect&);

} // namespace ImageResize
