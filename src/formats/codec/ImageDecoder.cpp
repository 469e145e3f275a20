/*
 * Holds two checks the decoders share, each ending the work by throwing: one on the picture's
 * size, one on cancellation.
 */
#include "formats/codec/ImageDecoder.h"

#include <cerrno>
#include <string>

#include "formats/codec/ImageCodecError.h"

ImageDecoder::~ImageDecoder() = default;

void ImageDecoder::RefuseTooManyPixels() const
{
    // Widened before multiplying: 70000 x 70000 is 4.9 billion, more than a 32-bit int holds.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
    if (pixels <= MostPixels)
        return;
    // Adding half a million rounds to the nearest: 612,600,000 pixels print as 613.
    const auto megapixels = [](std::uint64_t count) { return std::to_string((count + 500'000) / 1'000'000); };
    throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                          "the photo is " + std::to_string(width_) + " x " + std::to_string(height_) + " pixels ("
                              + megapixels(pixels) + " megapixels); photos of up to " + megapixels(MostPixels)
                              + " megapixels are opened");
}

void ImageDecoder::ThrowIfCancelled() const
{
    // With no flag set by the caller, decoding cannot be cancelled.
    if (cancel_ && cancel_->load(std::memory_order_relaxed))
        throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
}
