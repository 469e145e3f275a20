/*
 * Reads the orientation from the metadata, asks for a turned copy of the pixels and, if there is
 * one, swaps the caller's pointer to a new image.
 */
#include "render/layers/TurnTextureUpright.h"

#include <boost/make_shared.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/resample/TurnUpright.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/xmp/XmpPacket.h"

void TurnTextureUpright(boost::shared_ptr<Image<unsigned char>>& texture, PhotoXmp& metadata)
{
    XmpPacket packet;
    int orientation = 1;
    ImageIO::TakeMetadata(metadata, packet, orientation);
    const boost::shared_ptr<BVImageBuffer> turned = TurnUpright(texture->buffer, orientation);
    if (!turned)
        return;
    // The new image takes the turned bounds, since a quarter turn exchanges width and height.
    auto upright = boost::make_shared<Image<unsigned char>>(texture->layout, turned->bounds);
    upright->buffer.CopyRegion(turned->bounds, *turned);
    // Assigned last, so an earlier throw leaves the caller's texture untouched.
    texture = upright;
}
