#include "render/layers/LoadTextureImage.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <boost/make_shared.hpp>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/TurnUpright.h"
#include "platform/XmpPacket.h"
#include "render/layers/ConvertQImageToTexture.h"

namespace {

// Textures are photographs of paper, stains and light leaks, a few megapixels at most. A
// file's header may declare any size up to 65535 on each side, and a few hundred bytes of
// such a file make the reader allocate gigabytes and decode for half a minute, so a size
// no real texture reaches is refused before a single pixel is read.
constexpr qint64 MaximumTexturePixels = qint64(64) * 1024 * 1024;

bool IsWithinTextureBound(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height()) <= MaximumTexturePixels;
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

} // namespace

BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path)
{
    QImageReader reader(path);
    // The orientation comes from the file's metadata below; the reader must not turn the
    // pixels a second time.
    reader.setAutoTransform(false);
    // Reading the size reads only the header. A reader that cannot tell it beforehand is
    // checked on the decoded image instead, before the conversion doubles it.
    if (!IsWithinTextureBound(reader.size()))
        return BVResult::Failed;
    QImage image;
    if (!reader.read(&image) || image.sizeInBytes() == 0 || !IsWithinTextureBound(image.size()))
        return BVResult::Failed;
    const BVResult converted = ConvertQImageToTexture(image, texture);
    if (converted != BVResult::Success)
        return converted;
    TurnUprightByMetadata(texture, path);
    return BVResult::Success;
}
