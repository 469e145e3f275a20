#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>

#include "imaging/BVResult.h"
#include "imaging/Image.h"

// Reads one texture file (any format Qt's image readers know, PNG and JPEG in practice)
// into an 8-bit grey or RGB texture with optional alpha (see ConvertQImageToTexture),
// turned upright by the orientation in its metadata, and reduced to at most 24 megapixels
// (6000 x 4000) with its shape kept. 0 on success; -1 when the file
// cannot be read, holds pixels we do not blend or declares more than 64 megapixels (no
// texture is that large; the size is checked before decoding), in which case texture is
// either left alone or holds an unfilled image. Throws std::bad_alloc.
BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path);

// Why LoadTextureImage refuses the file at path for the size its header declares, read
// from the header alone: a phrase such as "the texture 'big.png' is 9000 x 9000 pixels,
// more than the 64 megapixels a texture may have"; empty when the size is within the
// bound or the header tells none. The render leaves such a layer out, and the user is told.
QString TextureSizeRefusal(const QString& path);
