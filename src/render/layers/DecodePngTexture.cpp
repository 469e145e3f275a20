/*
 * Turns an open PNG decoder's rows into a texture no larger than the kept size. The memory is
 * reserved first, then each row, reduced on the way if need be, is stored and checked for colour.
 * Only the finished picture is made grey if it can be, turned upright and handed to the caller, so
 * a refusal or a throw before that leaves the caller's texture as it was.
 */
#include "render/layers/DecodePngTexture.h"

#include <QSize>
#include <boost/make_shared.hpp>
#include <cstring>
#include <memory>

#include "formats/photo/PhotoXmp.h"
#include "formats/png/PngDecoder.h"
#include "render/layers/GreyTexture.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/TextureBounds.h"
#include "render/layers/TextureMemory.h"
#include "render/layers/TextureRowReduction.h"
#include "render/layers/TurnTextureUpright.h"

namespace {

// The decoded picture, and the grey or the turned copy made of it: never more than two at
// a time.
constexpr int PictureCopies = 2;

} // namespace

std::uint64_t PngTextureReadingBytes(const PngDecoder& decoder)
{
    const QSize declared(decoder.Width(), decoder.Height());
    const QSize kept = TextureBounds::KeptSize(declared);
    const int channels = decoder.Channels();
    const std::uint64_t pictureBytes = TextureMemory::PictureBytes(kept.width(), kept.height(), channels);
    // The reduction's working memory is told from the two widths and the channels, not from the
    // heights; a picture kept at its own size needs none.
    const std::uint64_t reductionBytes =
        kept == declared ? 0 : TextureRowReduction::WorkingBytes(declared.width(), kept.width(), channels);
    return pictureBytes * PictureCopies + decoder.WorkingBytes() + reductionBytes;
}

BVResult DecodePngTexture(PngDecoder& decoder, boost::shared_ptr<Image<unsigned char>>& texture, QString& why,
                          WorkShare* share)
{
    const QSize declared(decoder.Width(), decoder.Height());
    const QSize kept = TextureBounds::KeptSize(declared);
    const int channels = decoder.Channels();
    const bool alpha = decoder.HasAlpha();
    const bool storedGrey = decoder.StoresGrey();
    const PixelLayout layout = TexturePixelLayout(storedGrey, alpha);
    TextureMemory memory(share);
    // Asked before the picture is allocated, so a refused texture costs no pixel memory.
    if (!memory.Reserve(PngTextureReadingBytes(decoder))) {
        why = memory.Refusal();
        return BVResult::Failed;
    }

    auto picture = boost::make_shared<Image<unsigned char>>(layout, IntRect(0, 0, kept.width(), kept.height()));
    const std::size_t rowBytes = static_cast<std::size_t>(kept.width()) * static_cast<std::size_t>(channels);
    bool everyPixelGrey = true;
    const auto store = [&](int y, const unsigned char* row) {
        std::memcpy(picture->PixelAddress(0, y), row, rowBytes);
        // A stored grey row has no three samples to compare, so storedGrey must be tested before
        // IsGreyRow. Once one row has colour, no later row is looked at.
        everyPixelGrey = everyPixelGrey && (storedGrey || IsGreyRow(*picture, y));
    };
    if (kept == declared) {
        decoder.ReadRows(store);
    } else {
        TextureRowReduction reduction(declared, kept, channels, alpha);
        // The decoder's own row number is dropped: store needs the row's place in the reduced
        // picture, which has fewer rows.
        decoder.ReadRows([&](int, const unsigned char* row) { reduction.AddRow(row, store); });
    }
    if (!storedGrey && everyPixelGrey)
        picture = GreyCopy(*picture);
    PhotoXmp metadata = PhotoXmp::FromPacket(decoder.XmpText());
    TurnTextureUpright(picture, metadata);
    texture = memory.Held(picture);
    return BVResult::Success;
}
