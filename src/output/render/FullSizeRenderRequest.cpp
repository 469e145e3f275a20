/*
 * Serves a full-size render its pixels, selection, progress and cancel: from the host where there
 * is one, otherwise from the request's own buffers. A missing buffer gives Failed, while a missing
 * delegate means no cancel and no progress. While the source is still being decoded,
 * WaitForSourceRows has to succeed before its rows are read, because ReadSourcePixels does not
 * wait. SourceAtRenderSize decides both how many rows that wait needs and whether tiles may be
 * written over the source.
 */
#include "output/render/FullSizeRenderRequest.h"

#include <algorithm>
#include <vector>

#include "imaging/model/Image.h"
#include "imaging/model/IntPoint.h"
#include "imaging/resample/ResampleFiltered.h"
#include "output/host/IHostAdapter.h"
#include "render/framework/RunOnStrips.h"
#include "threads/RowProgress.h"
#include "threads/WaitForRows.h"

namespace {

// The filter that resamples a source of another size than the render: a tent over [0, 2]
// source pixels, 10000 entries. Its half-width is 1 for reductions by up to 1/0.9, then
// follows 0.9 times the reduction (so a strong reduction averages instead of aliasing), and
// never exceeds the two pixels the four-tap resampler reaches.
std::vector<float> SourceTentTable(int sourceWidth, int sourceHeight, int width, int height)
{
    // Counts the steps between pixels, not the pixels; the inner max keeps a side of one pixel
    // from dividing by zero.
    const float rx = static_cast<float>(std::max(sourceWidth - 1, 1)) / static_cast<float>(std::max(width - 1, 1));
    const float ry = static_cast<float>(std::max(sourceHeight - 1, 1)) / static_cast<float>(std::max(height - 1, 1));
    // One table serves both axes, so the stronger reduction sets the width. From 6000 to 4000
    // pixels the ratio is about 1.5 and the half-width 1.35; at a ratio of 3 the 2.7 is cut to 2.
    const float v = 0.9f * std::max(rx, ry);
    const float halfWidth = v < 1.0f ? 1.0f : std::min(v, 2.0f);
    constexpr int Entries = 10000;
    std::vector<float> table(Entries);
    for (int i = 0; i < Entries; ++i) {
        // Held at the half-width, so that entries beyond it become 0 instead of negative weights.
        const float distance = std::clamp(2.0f * static_cast<float>(i) / (Entries - 1), 0.0f, halfWidth);
        table[static_cast<std::size_t>(i)] = (1.0f - distance / halfWidth) / halfWidth;
    }
    return table;
}

} // namespace

FullSizeRenderRequest::FullSizeRenderRequest(const ParameterMap& parameters, const PixelLayout& layout)
    : parameters(parameters), pixelLayout(layout.Consistent())
{
    // The argument hides the member of the same name, hence this->.
    this->parameters.detach();
}

bool FullSizeRenderRequest::IsAborted() const
{
    return delegate && delegate->IsAborted();
}

void FullSizeRenderRequest::SetProgress(double fraction) const
{
    if (delegate)
        delegate->SetProgress(fraction);
}

bool FullSizeRenderRequest::HasSelection() const
{
    return host ? host->HasSelection() : static_cast<bool>(selectionMaskBuffer);
}

BVResult FullSizeRenderRequest::ReadSelectionMask(const IntRect& rect, BVImageBuffer& mask) const
{
    if (host)
        return host->GetSelectionMask(rect, mask);
    // This reads the full-resolution mask, not the selectionMaskBuffer that HasSelection looks at,
    // so it fails where only that one is set.
    if (!fullSelectionMaskBuffer)
        return BVResult::Failed;
    mask.CopyRegion(rect, *fullSelectionMaskBuffer);
    return BVResult::Success;
}

template <typename T>
BVResult FullSizeRenderRequest::ReadSourcePixels(BVImageBuffer& target, int width, int height) const
{
    if (host)
        return host->ReadScaledPixels(target, IntPoint(width, height));
    if (!sourceBuffer)
        return BVResult::Failed;
    const IntRect renderRect(0, 0, width, height);
    const IntRect& sourceRect = sourceBuffer->bounds;
    // The position counts as well as the size: a source of the right size that does not start at
    // 0, 0 goes through the resampler.
    if (sourceRect == renderRect) {
        target.CopyRegion(target.bounds, *sourceBuffer);
        return BVResult::Success;
    }
    Image<T> targetView(pixelLayout, target);
    const Image<T> sourceView(pixelLayout, *sourceBuffer);
    ImageResize::ResampleFiltered<T>(targetView, sourceView, sourceRect, renderRect,
                                     SourceTentTable(sourceRect.Width(), sourceRect.Height(), width, height));
    return BVResult::Success;
}

BVResult FullSizeRenderRequest::WriteOutputTile(const BVImageBuffer& tile) const
{
    if (host)
        return host->WriteOutputPixels(tile);
    if (!destinationBuffer)
        return BVResult::Failed;
    // The next tile waits for the copy: idle pool threads share it.
    RunOnRowBands(tile.bounds, TileTaskBands(),
                  [&](const IntRect& band) { destinationBuffer->CopyRegion(band, tile); });
    return BVResult::Success;
}

const BVImageBuffer* FullSizeRenderRequest::SourceAtRenderSize(int width, int height, int bytesPerChannel) const
{
    // Sample width and channel count must match too, since the caller reads the buffer directly
    // with no conversion between.
    if (host || !sourceBuffer || sourceBuffer->bounds != IntRect(0, 0, width, height)
        || sourceBuffer->bytesPerChannel != bytesPerChannel || sourceBuffer->channels != pixelLayout.totalChannels)
        return nullptr;
    return sourceBuffer.get();
}

bool FullSizeRenderRequest::CanRenderOverSource() const
{
    if (!sourceBuffer)
        return false;
    // The source's own sample width is passed on, so only its bounds and channel count can rule it
    // out here.
    const IntRect renderRect = filterRect.ScaledKeepingPixels(scale);
    return SourceAtRenderSize(renderRect.Width(), renderRect.Height(), sourceBuffer->bytesPerChannel) != nullptr;
}

BVResult FullSizeRenderRequest::WaitForSourceRows(const IntRect& rect, int width, int height,
                                                 int bytesPerChannel) const
{
    if (!sourceRows)
        return BVResult::Success;
    const BVImageBuffer* inPlace = SourceAtRenderSize(width, height, bytesPerChannel);
    // Rows are counted from the top: a tile over rows 512 to 1024 needs the first 1024, even
    // though it reads only the lower half of them.
    const int needed = inPlace ? rect.bottom - inPlace->bounds.top : sourceRows->Rows();
    return RowWaitResult(WaitForRows(*sourceRows, needed, [this] { return IsAborted(); },
                                     mode != NoEventsMode && mode != ThumbnailMode));
}

BVResult RowWaitResult(RowProgress::Outcome outcome)
{
    switch (outcome) {
    case RowProgress::Outcome::Ready:
        return BVResult::Success;
    case RowProgress::Outcome::Failed:
        return BVResult::Failed;
    case RowProgress::Outcome::Cancelled:
    case RowProgress::Outcome::Waiting:
        // A wait that ends with the rows still outstanding counts as stopped, because reporting
        // Success would let the render read rows not yet decoded.
        break;
    }
    return BVResult::Aborted;
}

// The template's body is visible only here, so a driver with another sample type would not link
// without its own line.
template BVResult FullSizeRenderRequest::ReadSourcePixels<unsigned char>(BVImageBuffer&, int, int) const;
template BVResult FullSizeRenderRequest::ReadSourcePixels<unsigned short>(BVImageBuffer&, int, int) const;
