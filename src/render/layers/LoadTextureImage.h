#pragma once

#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/PixelLayout.h"
#include "platform/FileVersion.h"

class WorkShare;

// Why LoadTextureImage could not read a texture file.
struct TextureFailure
{
    // A phrase that names the file and says why: "the texture 'cut.png' cannot be read:
    // the PNG file ends before its picture does". Empty when the read was cancelled.
    QString why;
    // Whether this version of the file fails alike whenever it is read (damaged, or refused
    // for what it holds), so that it need not be read again until it changes; false where
    // another try may succeed (too little memory now, a file that could not be opened).
    bool lasting = false;
    // The version of the file that was read.
    FileVersion version;
    // Of a texture that was read, what of its own the file holds but was passed over, as
    // a phrase naming the file ("the texture 'glass.png' was read without its
    // transparency, ..."); empty when it was read whole.
    QString readInPart;
};

// Reads one texture file into an 8-bit grey or RGB texture with optional alpha, turned
// upright by the orientation in its metadata, and reduced to TextureBounds::KeptSize with
// its shape kept. The file's bytes choose its reader, whatever its name says (TextureFile):
// a JPEG goes through the program's own JPEG decoder, a PNG through its own PNG decoder,
// each with its checks of the file and its memory estimate before a pixel is decoded, and
// cancel, a flag that stops it soon once set (null for none); a picture of any other kind
// is refused. The texture counts in the memory ledger (PhotoMemoryLedger) for as long as
// it lives. 0 on success; -1 when the file cannot be read, is refused for what it holds
// (its kind, more pixels or a decoding that holds more than TextureBounds allows: checked
// before decoding) or
// does not fit beside what the ledger counts held now; -108 when the memory ran out while
// reading; texture is then either left alone or holds an unfilled image, and failure
// (where given) says why. Where the read is part of a work whose judgement granted what it
// holds, it draws that from share instead of asking the ledger (TextureMemory).
BVResult LoadTextureImage(boost::shared_ptr<Image<unsigned char>>& texture, const QString& path,
                          const std::atomic<bool>* cancel = nullptr, TextureFailure* failure = nullptr,
                          WorkShare* share = nullptr);

// What reading the texture file at path holds at most at once, as LoadTextureImage will
// reserve it, told from the file's header before a pixel is decoded: what a render that will
// read it is judged by. Nothing for a file that cannot be read or that the fixed bounds on
// texture files refuse: a render leaves its layer out and says why.
std::uint64_t TextureReadingBytes(const QString& path);

// The layout of the textures LoadTextureImage makes: 8-bit grey or RGB, with an alpha
// channel after the colour samples where the file has one.
PixelLayout TexturePixelLayout(bool grey, bool alpha);
