#include "render/layers/LoadTextureImage.h"

#include <QImage>
#include <QImageReader>
#include <boost/make_shared.hpp>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/TurnUpright.h"
#include "platform/XmpPacket.h"
#include "render/layers/ConvertQImageToTexture.h"

namespace {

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
    QImage image;
    if (!reader.read(&image) || image.sizeInBytes() == 0)
        return BVResult::Failed;
    const BVResult converted = ConvertQImageToTexture(image, texture);
    if (converted != BVResult::Success)
        return converted;
    TurnUprightByMetadata(texture, path);
    return BVResult::Success;
}
