#include "render/layers/TurnTextureUpright.h"

#include <boost/make_shared.hpp>

#include "imaging/BVImageBuffer.h"
#include "imaging/ImageIO.h"
#include "imaging/TurnUpright.h"
#include "platform/PhotoXmp.h"
#include "platform/XmpPacket.h"

void TurnTextureUpright(boost::shared_ptr<Image<unsigned char>>& texture, PhotoXmp& metadata)
{
    XmpPacket packet;
    int orientation = 1;
    ImageIO::TakeMetadata(metadata, packet, orientation);
    const boost::shared_ptr<BVImageBuffer> turned = TurnUpright(texture->buffer, orientation);
    if (!turned)
        return;
    auto upright = boost::make_shared<Image<unsigned char>>(texture->layout, turned->bounds);
    upright->buffer.CopyRegion(turned->bounds, *turned);
    texture = upright;
}
