/*
 * Checks size, resolution and row layout before a format's own EncodeRows runs. WritePixels and
 * WriteRows both end in that call, the first by wrapping its buffer as a row source. SetSize must
 * come before either, as a width still at zero is refused.
 */
#include "formats/codec/ImageEncoder.h"

#include <cerrno>
#include <cmath>

#include "formats/codec/ImageCodecError.h"

ImageEncoder::~ImageEncoder() = default;

void ImageEncoder::Refuse(const char* what)
{
    throw ImageCodecError(ImageCodecError::Kind::Failed, EINVAL, what);
}

void ImageEncoder::SetSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > MaximumDimension() || height > MaximumDimension())
        Refuse("image size out of range");
    width_ = width;
    height_ = height;
}

void ImageEncoder::SetResolution(double x, double y)
{
    const auto acceptable = [this](double value) {
        return std::isfinite(value) && value > 0.0 && value <= MaximumResolution();
    };
    if (!acceptable(x) || !acceptable(y))
        Refuse("resolution out of range");
    // Stored only once both values pass, so a refusal leaves the earlier pair whole.
    resolutionX_ = x;
    resolutionY_ = y;
}

void ImageEncoder::WritePixels(int lineCount, int stride, std::size_t bufferSize, const unsigned char* rows)
{
    // 100 pixels of three 16-bit channels give 100 * 3 * 2 = 600 bytes, the one stride then
    // accepted.
    const long long rowBytes = static_cast<long long>(width_) * format_.channelCount * (format_.bitsPerSample / 8);
    if (width_ <= 0 || lineCount != height_ || stride != rowBytes
        || bufferSize != static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(lineCount) || !rows)
        Refuse("rows do not match the frame's size and pixel format");
    // Widening y first keeps the offset of a late row from overflowing int.
    EncodeRows([rows, stride](int y) { return rows + static_cast<std::ptrdiff_t>(y) * stride; });
}

void ImageEncoder::WriteRows(const RowSource& source)
{
    // SetSize stores both sides together, so a positive width shows the height is set too.
    if (width_ <= 0 || !source)
        Refuse("rows do not match the frame's size and pixel format");
    EncodeRows(source);
}
