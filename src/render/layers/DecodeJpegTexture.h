#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"

class JpegDecoder;
class WorkShare;

// Decodes a texture's JPEG with the program's decoder, already open on it and its size
// within TextureBounds: 8-bit grey when the file is grey or every one of its pixels is,
// RGB otherwise (CMYK taken as the inverted CMYK image editors write), reduced to
// TextureBounds::KeptSize as it is decoded where it is larger, and turned upright by the
// orientation in its metadata; counted in the memory ledger (PhotoMemoryLedger) for as long
// as it lives. -1, with texture left alone and why set to a phrase that says why, for
// pixels no texture has (another sample width) or a picture whose decoding is neither left
// in share (what the work's judgement granted for its textures, null for none) nor fits
// beside what the ledger counts held now (a texture is never waited for). Throws
// ImageCodecError (a broken file, a cancel) and std::bad_alloc.
BVResult DecodeJpegTexture(JpegDecoder& decoder, boost::shared_ptr<Image<unsigned char>>& texture, QString& why,
                           WorkShare* share = nullptr);

// What DecodeJpegTexture holds at most at once reading the texture decoder is open on, told
// from its header (the decoder is set to decode at the size DecodeJpegTexture decodes it at):
// the one figure the read reserves and the work that reads it is judged by. Nothing for
// pixels no texture has.
std::uint64_t JpegTextureReadingBytes(JpegDecoder& decoder);
