#include "render/LoadTextureImage.h"

#include <QImage>
#include <QImageReader>

#include "render/ConvertQImageToTexture.h"

BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path)
{
    QImageReader reader(path);
    // Orientation is taken from the file's metadata below; the reader must not turn the
    // pixels a second time.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.sizeInBytes() == 0)
        return BVResult::Failed;
    const BVResult converted = ConvertQImageToTexture(image, texture);
    if (converted != BVResult::Success)
        return converted;
    return BVResult::Success;
}
