#include "render/layers/LoadTextureImage.h"
#include "render/layers/LoadTextureImageInternal.h"

#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <cmath>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/PhotoMemoryLedger.h"
#include "imaging/TurnUpright.h"
#include "platform/XmpPacket.h"
#include "render/layers/ConvertQImageToTexture.h"

namespace {

std::atomic<int> decodesOfADeclaredSize{0};

// Textures are photographs of paper, stains and light leaks, a few megapixels at most. A
// file's header may declare any size up to 65535 on each side, and a few hundred bytes of
// such a file make the reader allocate gigabytes and decode for half a minute, so a size
// no real texture reaches is refused before a single pixel is read.
constexpr qint64 MaximumTexturePixels = qint64(64) * 1024 * 1024;

// A texture is stretched over the whole photo, so it shows no detail past the photo's own;
// pixels beyond the largest photos common cameras make (6000 x 4000) only cost memory, and
// time in every layer of every tile, which resamples the whole texture width it covers. A
// larger file, a double exposure of a high-resolution photo say, is read at the size that
// fits (the JPEG reader then decodes it reduced in the first place).
constexpr qint64 MaximumKeptTexturePixels = qint64(6000) * 4000;

qint64 Pixels(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

bool IsWithinTextureBound(const QSize& size)
{
    return Pixels(size) <= MaximumTexturePixels;
}

// The size at most MaximumKeptTexturePixels large with size's shape.
QSize KeptSize(const QSize& size)
{
    if (Pixels(size) <= MaximumKeptTexturePixels)
        return size;
    const double factor = std::sqrt(double(MaximumKeptTexturePixels) / double(Pixels(size)));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

// Textures are turned by the orientation in their metadata (half a turn or a quarter
// turn either way); mirrored orientations leave the pixels as they are.
void TurnUprightByMetadata(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path)
{
    XmpPacket metadata;
    int orientation = 1;
    ImageIO::ReadMetadata(path, metadata, orientation);
    const boost::shared_ptr<BVImageBuffer> turned = TurnUpright(texture->buffer, orientation);
    if (!turned)
        return;
    auto upright = boost::make_shared<Image<unsigned char>>(texture->layout, turned->bounds);
    upright->buffer.CopyRegion(turned->bounds, *turned);
    texture = upright;
}

// What decoding a texture of size holds at most: the reader's 32-bit picture and the
// texture converted from it, of up to four bytes a pixel, side by side.
constexpr qint64 DecodeBytesPerPixel = 4 + 4;

} // namespace

int TextureDecodesOfADeclaredSize()
{
    return decodesOfADeclaredSize.load();
}

BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path)
{
    QImageReader reader(path);
    // The orientation comes from the file's metadata below; the reader must not turn the
    // pixels a second time.
    reader.setAutoTransform(false);
    // Reading the size reads only the header. A reader that cannot tell it beforehand is
    // checked on the decoded image instead, before the conversion doubles it.
    const QSize declared = reader.size();
    if (!IsWithinTextureBound(declared))
        return BVResult::Failed;
    if (declared.isValid() && KeptSize(declared) != declared)
        reader.setScaledSize(KeptSize(declared));
    // Counted among the pictures held while it lives, and never waited for: a texture is
    // read inside a render, which the GUI thread may be waiting for. A reader that cannot
    // tell the size beforehand may deliver the largest texture there is.
    const qint64 decodedPixels = declared.isValid() ? Pixels(KeptSize(declared)) : MaximumTexturePixels;
    PhotoMemoryLedger::Answer memory = PhotoMemoryLedger::Process().Reserve(
        static_cast<std::uint64_t>(decodedPixels * DecodeBytesPerPixel), PhotoMemoryLedger::Hold::Kept, nullptr);
    if (memory.outcome != PhotoMemoryLedger::Answer::Outcome::Granted)
        return BVResult::Failed;
    QImage image;
    if (declared.isValid())
        ++decodesOfADeclaredSize;
    if (!reader.read(&image) || image.sizeInBytes() == 0 || !IsWithinTextureBound(image.size()))
        return BVResult::Failed;
    if (KeptSize(image.size()) != image.size())
        image = image.scaled(KeptSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const BVResult converted = ConvertQImageToTexture(image, texture);
    if (converted != BVResult::Success)
        return converted;
    TurnUprightByMetadata(texture, path);
    const BVImageBuffer& pixels = texture->buffer;
    memory.reservation.ShrinkTo(static_cast<std::uint64_t>(pixels.rowBytes) * pixels.bounds.Height());
    texture = PhotoMemoryLedger::HeldWith(texture, std::move(memory.reservation));
    return BVResult::Success;
}

QString TextureSizeRefusal(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QSize declared = QImageReader(path).size();
    if (IsWithinTextureBound(declared))
        return QString();
    return QObject::tr("the texture '%1' is %2 x %3 pixels, more than the %4 megapixels a texture may have")
        .arg(QFileInfo(path).fileName())
        .arg(declared.width())
        .arg(declared.height())
        .arg(MaximumTexturePixels / (1024 * 1024));
}
