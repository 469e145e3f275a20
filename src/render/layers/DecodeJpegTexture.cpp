#include "render/layers/DecodeJpegTexture.h"

#include <QObject>
#include <QSize>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstring>

#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/photo/PhotoXmp.h"
#include "render/layers/GreyTexture.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/TextureBounds.h"
#include "render/layers/TextureMemory.h"
#include "render/layers/TurnTextureUpright.h"

namespace {

// The decoded picture, the reduced or turned copy made of it, and the grey one made of
// that: never more than two at a time.
constexpr int PictureCopies = 2;

// The reduction libjpeg decodes at: the least number of eighths that still gives at least
// kept, so that the resampling after it only trims.
int EighthsFor(const QSize& declared, const QSize& kept)
{
    const double factor = std::min(double(declared.width()) / kept.width(), double(declared.height()) / kept.height());
    return std::clamp(int(std::ceil(8.0 / factor)), 1, 8);
}

// Stores a decoded row of the decoder's samples (one grey, three RGB or four CMYK a pixel)
// as the texture's grey or RGB samples.
void StoreRow(const unsigned char* row, int sourceChannels, Image<unsigned char>& texture, int y)
{
    const int width = texture.Bounds().Width();
    unsigned char* to = texture.PixelAddress(0, y);
    if (sourceChannels == texture.layout.colourChannels) {
        std::memcpy(to, row, static_cast<std::size_t>(width) * static_cast<std::size_t>(sourceChannels));
        return;
    }
    // Image editors store CMYK inverted, as Qt's reader took it.
    for (int x = 0; x < width; ++x, row += sourceChannels, to += 3) {
        const int black = row[3];
        for (int c = 0; c < 3; ++c)
            to[c] = static_cast<unsigned char>(black * row[c] / 255);
    }
}

// How a texture's JPEG is read: at which size it is decoded and kept, in which layout, and
// what that holds.
struct Plan
{
    // False for pixels no texture has (another sample width).
    bool readable = false;
    bool grey = false;
    QSize decoded;
    QSize kept;
    PixelLayout layout;
    // What reading it holds at most at once (TextureMemory::Reserve).
    std::uint64_t readingBytes = 0;
};

Plan PlanOf(JpegDecoder& decoder)
{
    Plan plan;
    const PixelFormat format = decoder.Format();
    plan.grey = format.model == PixelFormat::Model::Gray;
    if (format.bitsPerSample != 8
        || (!plan.grey && format.channelCount != 3 && format.model != PixelFormat::Model::Cmyk))
        return plan;
    plan.readable = true;
    const QSize declared(decoder.Width(), decoder.Height());
    plan.kept = TextureBounds::KeptSize(declared);
    plan.decoded = plan.kept == declared ? declared : decoder.ReduceToEighths(EighthsFor(declared, plan.kept));
    plan.layout = TexturePixelLayout(plan.grey, false);
    plan.readingBytes = TextureMemory::PictureBytes(plan.decoded.width(), plan.decoded.height(),
                                                    plan.layout.totalChannels)
                            * PictureCopies
                        + decoder.WholePictureBytes();
    return plan;
}

} // namespace

std::uint64_t JpegTextureReadingBytes(JpegDecoder& decoder)
{
    return PlanOf(decoder).readingBytes;
}

BVResult DecodeJpegTexture(JpegDecoder& decoder, boost::shared_ptr<Image<unsigned char>>& texture, QString& why,
                           WorkShare* share)
{
    const Plan plan = PlanOf(decoder);
    if (!plan.readable) {
        why = QObject::tr("its pixels are of a kind no texture has");
        return BVResult::Failed;
    }
    const int sourceChannels = decoder.Format().channelCount;
    const bool grey = plan.grey;
    const QSize decoded = plan.decoded;
    const QSize kept = plan.kept;
    const PixelLayout layout = plan.layout;
    TextureMemory memory(share);
    if (!memory.Reserve(plan.readingBytes)) {
        why = memory.Refusal();
        return BVResult::Failed;
    }

    auto picture = boost::make_shared<Image<unsigned char>>(layout, IntRect(0, 0, decoded.width(), decoded.height()));
    bool everyPixelGrey = true;
    decoder.ReadRows([&](int y, const unsigned char* row) {
        StoreRow(row, sourceChannels, *picture, y);
        everyPixelGrey = everyPixelGrey && (grey || IsGreyRow(*picture, y));
    });
    if (decoded != kept) {
        auto reduced = boost::make_shared<Image<unsigned char>>(layout, IntRect(0, 0, kept.width(), kept.height()));
        ImageResize::ResizeImage<unsigned char>(*reduced, *picture, picture->Bounds(), reduced->Bounds(),
                                                ResizeMethod::LanczosLobe);
        picture = reduced;
    }
    if (!grey && everyPixelGrey)
        picture = GreyCopy(*picture);
    PhotoXmp metadata = PhotoXmp::Of(decoder);
    TurnTextureUpright(picture, metadata);
    texture = memory.Held(picture);
    return BVResult::Success;
}
