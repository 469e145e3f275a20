#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"

class PngDecoder;
class WorkShare;

// Decodes a texture's PNG with the program's PNG decoder, already open on it and its size
// within TextureBounds: grey when the file stores grey or every one of its pixels is, RGB
// otherwise, with alpha where the file has it; reduced to TextureBounds::KeptSize row by
// row as it is decoded where it is larger, so that the picture is never held at its own
// size (an interlaced one, which arrives in passes over the whole of it, excepted); and
// turned upright by the orientation in its XMP. What the decoding holds is asked of the
// memory ledger (PhotoMemoryLedger) before a pixel is decoded, and the texture counts there
// for as long as it lives. -1, with texture left alone and why set to a phrase that says
// why, for a picture whose decoding is neither left in share (what the work's judgement
// granted for its textures, null for none) nor fits beside what the ledger counts held now
// (a texture is never waited for). Throws ImageCodecError (a damaged file, a cancel) and
// std::bad_alloc.
BVResult DecodePngTexture(PngDecoder& decoder, boost::shared_ptr<Image<unsigned char>>& texture, QString& why,
                          WorkShare* share = nullptr);

// What DecodePngTexture holds at most at once reading the texture decoder is open on, told
// from its header: the one figure the read reserves and the work that reads it is judged by.
std::uint64_t PngTextureReadingBytes(const PngDecoder& decoder);
