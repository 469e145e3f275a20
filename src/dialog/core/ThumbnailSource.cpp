/*
 * Reduces a photo to its thumbnail picture and keeps the result in the photo's record for later
 * renders. Reduce fits the photo's rectangle into the box, brings the samples to 8 bits and
 * resamples them; StoreIn then writes picture, scale and rectangles to the record. CachedScale
 * repeats the same fit to tell whether a kept picture still suits a box, so both must go on using
 * FitIntoBox.
 */
#include "dialog/core/ThumbnailSource.h"

#include <QSize>
#include <boost/make_shared.hpp>
#include <stdexcept>

#include "dialog/strip/FitRectToBox.h"
#include "imaging/color/ColorModel.h"
#include "imaging/color/ConvertTo8Bit.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "output/host/ImageRecord.h"

namespace {

// A photo read for a thumbnail is reduced to no less than this many times the box: from
// there the eight-tap lobe gives a picture within a level or two (on average) of the one
// reduced from the whole photo; read closer to the box's size, fine patterns alias.
constexpr int ReadSidePerBox = 3;

void FitIntoBox(const IntRect& photo, int boxSize, IntRect& fitted, double& scale)
{
    FitRectToBox(photo, ThumbnailSource::BoxShare, ThumbnailSource::BoxShare, QSize(boxSize, boxSize), fitted, scale);
}

} // namespace

ThumbnailSource ThumbnailSource::Reduce(const BVImageBuffer& pixels, const PixelLayout& layout, int boxSize)
{
    return Reduce(pixels, layout, pixels.bounds, boxSize);
}

ThumbnailSource ThumbnailSource::Reduce(const BVImageBuffer& pixels, const PixelLayout& layout,
                                        const IntRect& photoRect, int boxSize)
{
    ThumbnailSource source;
    source.layout = layout;
    source.photoRect = photoRect;
    IntRect fitted;
    // The fit uses the photo's own size, not that of the pixels read: a photo 6000 wide, read at
    // 300 and shown 90 wide, has scale 90 / 6000 = 0.015.
    FitIntoBox(source.photoRect, boxSize, fitted, source.scale);

    boost::shared_ptr<Image<unsigned char>> converted;
    switch (pixels.bytesPerChannel) {
    case 1:
        break;
    case 2:
        converted = boost::make_shared<Image<unsigned char>>(layout, pixels.bounds);
        ConvertTo8Bit(Image<unsigned short>(layout, pixels), *converted);
        break;
    default:
        throw std::invalid_argument("thumbnails are made from 8- or 16-bit photos");
    }
    const Image<unsigned char> eightBit = converted ? *converted : Image<unsigned char>(layout, pixels);
    source.picture = boost::make_shared<Image<unsigned char>>(layout, fitted);
    // The whole of the pixels is mapped onto the fitted rectangle, whatever size they were read
    // at.
    ImageResize::ResizeImage<unsigned char>(*source.picture, eightBit, pixels.bounds, fitted,
                                            ResizeMethod::LanczosLobe);
    return source;
}

int ThumbnailSource::ReadLongerSide(int boxSize)
{
    // A box of 100 asks for a longer side of 300.
    return ReadSidePerBox * boxSize;
}

double ThumbnailSource::CachedScale(const ImageRecord& record, int boxSize)
{
    if (!record.scaledImage)
        return 0.0;
    IntRect fitted;
    double scale = 0.0;
    FitIntoBox(record.filterRect, boxSize, fitted, scale);
    // Rectangles are compared, not box sizes, since the record does not store the box its picture
    // was made for.
    return fitted == record.scaledImage->Bounds() ? scale : 0.0;
}

// The record shares the picture with this source. All three rectangles become the whole photo.
void ThumbnailSource::StoreIn(ImageRecord& record) const
{
    record.pixelLayout = layout;
    record.filterRect = photoRect;
    record.inputBoundsRect = photoRect;
    record.imageRect = photoRect;
    record.scale = scale;
    record.scaledImage = picture;
}

PixelLayout DecodedPhotoLayout(const BVImageBuffer& pixels)
{
    // Only a count of exactly 4 turns alpha on.
    const bool alpha = pixels.channels == 4;
    return PixelLayout{RgbModel, 3, alpha, 1, 1, alpha ? 4 : 3};
}
