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

} // namespace

BVResult DecodeJpegTexture(JpegDecoder& decoder, boost::shared_ptr<Image<unsigned char>>& texture, QString& why)
{
    const PixelFormat format = decoder.Format();
    const int sourceChannels = format.channelCount;
    const bool grey = format.model == PixelFormat::Model::Gray;
    if (format.bitsPerSample != 8 || (!grey && sourceChannels != 3 && format.model != PixelFormat::Model::Cmyk)) {
        why = QObject::tr("its pixels are of a kind no texture has");
        return BVResult::Failed;
    }
    const QSize declared(decoder.Width(), decoder.Height());
    const QSize kept = TextureBounds::KeptSize(declared);
    const QSize decoded = kept == declared ? declared : decoder.ReduceToEighths(EighthsFor(declared, kept));
    const PixelLayout layout = TexturePixelLayout(grey, false);
    const std::uint64_t pictureBytes = static_cast<std::uint64_t>(decoded.width()) * decoded.height()
                                       * static_cast<std::uint64_t>(layout.totalChannels);
    TextureMemory memory;
    if (!memory.Reserve(pictureBytes * PictureCopies + decoder.WholePictureBytes())) {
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
