#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "platform/FileVersion.h"

class JpegDecoder;
class PngDecoder;

// One texture file, opened once (a regular file only, never waiting on it) and read by the
// reader its first bytes choose (PictureFileKind), whatever its name says: a JPEG by the program's own JPEG
// decoder, a PNG by its own PNG decoder, each of which knows from the file's header what
// decoding will hold before a pixel is decoded. Any other picture is refused by its
// kind: the textures the program lists and makes are PNG and JPEG files, and the readers
// of other formats cannot tell beforehand what they allocate (a GIF's screen, a
// compressed BMP, an icon holding a picture larger than its directory says).
class TextureFile
{
public:
    // What the file's first bytes show.
    enum class Kind { Jpeg, Png, Other };

    // Throws ImageCodecError when the file cannot be opened.
    explicit TextureFile(const QString& path);
    ~TextureFile();
    TextureFile(const TextureFile&) = delete;
    TextureFile& operator=(const TextureFile&) = delete;

    Kind FileKind() const { return kind_; }
    // Why a file of another kind is no texture, as a phrase ("it is a GIF picture, and
    // textures are read from PNG and JPEG files"); empty for a PNG or a JPEG.
    QString KindRefusal() const;
    // Why a PNG's pixels are too many for a texture, as a phrase; empty where they are not:
    // more bytes of them than TextureBounds allows: those stored, and for an interlaced
    // picture those its passes hold decoded, whichever is more.
    static QString PixelRefusal(const PngDecoder& decoder);
    // Why a JPEG's pixels are too many for a texture in the way it stores them, as a
    // phrase; empty where they are not: more coefficients held through its decoding (a
    // progressive file, or one of several scans), or more work reading its scans and their
    // data, than TextureBounds allows.
    static QString PixelRefusal(const JpegDecoder& decoder);
    // The decoder of the file's kind, which takes the file over; cancel (null for none)
    // stops it soon once set. Throws ImageCodecError where the decoder refuses the file.
    std::unique_ptr<JpegDecoder> OpenJpeg(const std::atomic<bool>* cancel);
    std::unique_ptr<PngDecoder> OpenPng(const std::atomic<bool>* cancel);
    FileVersion Version() const { return version_; }

private:
    // Owned until a decoder takes it.
    int descriptor_ = -1;
    Kind kind_ = Kind::Other;
    // What an Other file is where its bytes show it ("a GIF picture"), else empty.
    QString otherFormat_;
    FileVersion version_;
};
