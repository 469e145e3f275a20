#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"

class PhotoXmp;

// Turns a texture by the orientation its file's metadata gives (half a turn or a quarter
// turn either way), as ImageIO::TakeMetadata reads it; mirrored orientations, none, and
// metadata that cannot be read leave the pixels as they are. Throws std::bad_alloc.
void TurnTextureUpright(boost::shared_ptr<Image<unsigned char>>& texture, PhotoXmp& metadata);
