#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"

class BVImageBuffer;
struct ImageRecord;

// A photo reduced once to the size of its strip thumbnail. A photo's record keeps it, so
// that rendering the thumbnail again with new parameters costs only the effect.
struct ThumbnailSource
{
    // Thumbnail pictures fill at most this share of their square box.
    static constexpr double BoxShare = 0.9;

    PixelLayout layout;
    // The whole photo.
    IntRect photoRect;
    // Thumbnail pixels per photo pixel.
    double scale = 0.0;
    // 8-bit samples over the photo's rectangle fitted into the box.
    boost::shared_ptr<Image<unsigned char>> picture;

    // Reduces decoded photo pixels (8- or 16-bit samples, 16-bit converted to 8 first) to
    // fit a box of boxSize with the eight-tap Lanczos lobe. Throws std::bad_alloc, and
    // std::invalid_argument for any other sample size.
    static ThumbnailSource Reduce(const BVImageBuffer& pixels, const PixelLayout& layout, int boxSize);
    // The same for pixels that show the whole photo of photoRect reduced (as read by
    // ImageIO::LoadReduced): the thumbnail is fitted to the photo's own size.
    static ThumbnailSource Reduce(const BVImageBuffer& pixels, const PixelLayout& layout, const IntRect& photoRect,
                                  int boxSize);
    // How long the longer side of a photo read for a box of boxSize need be: the reduction
    // to the box still averages several pixels into each, so the thumbnail looks as one
    // reduced from the whole picture.
    static int ReadLongerSide(int boxSize);

    // The scale at which a thumbnail of the record's photo fills a box of boxSize, when the
    // source the record keeps was made for that box; 0 when it keeps none or one of
    // another size.
    static double CachedScale(const ImageRecord& record, int boxSize);

    // Keeps this source in the record, with the photo's layout and rectangles.
    void StoreIn(ImageRecord& record) const;
};

// The layout of photo pixels as the host decodes them: RGB, a fourth channel being alpha.
PixelLayout DecodedPhotoLayout(const BVImageBuffer& pixels);
