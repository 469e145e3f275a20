#pragma once

#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>

#include "imaging/BVResult.h"
#include "imaging/Image.h"
#include "imaging/PixelLayout.h"

// Reads one texture file into an 8-bit grey or RGB texture with optional alpha, turned
// upright by the orientation in its metadata, and reduced to TextureBounds::KeptSize with
// its shape kept. The file's bytes choose its reader, whatever its name says (TextureFile):
// a JPEG goes through the program's own decoder (with its checks of the file, its memory
// estimate and cancel, a flag that stops it soon once set; null for none), any other
// picture through Qt's reader of its format (see ConvertQImageToTexture). The texture
// counts in the memory ledger (PhotoMemoryLedger) for as long as it lives. 0 on success;
// -1 when the file cannot be read, holds pixels we do not blend, declares more than
// TextureBounds allows (checked before decoding) or does not fit beside what the ledger
// counts held now, in which case texture is either left alone or holds an unfilled image.
// Throws std::bad_alloc.
BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path,
                          const std::atomic<bool>* cancel = nullptr);

// The layout of the textures LoadTextureImage makes: 8-bit grey or RGB, with an alpha
// channel after the colour samples where the file has one.
PixelLayout TexturePixelLayout(bool grey, bool alpha);

// Why LoadTextureImage refuses the file at path for a limit, from its header alone (read
// once per version of the file, TextureHeader): a phrase such as "the texture 'big.png' is
// 9000 x 9000 pixels, more than the 64 megapixels a texture may have"; empty when it is
// within the limits, or the file cannot be read at all. The render leaves such a layer
// out, and the user is told.
QString TextureRefusal(const QString& path);
