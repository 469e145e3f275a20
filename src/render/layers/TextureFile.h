#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <memory>

#include "platform/FileVersion.h"
#include "platform/PhotoXmp.h"

class JpegDecoder;
class QImageReader;

// One texture file, opened once (a regular file only, never waiting on it) and read by the
// reader its first bytes choose, whatever its name says: a JPEG by the program's own decoder
// alone (its segment scan, data floor, memory estimate and cancel), any other picture by
// Qt's reader of the format its bytes show (PNG in practice). Qt's JPEG and TIFF readers
// never see it, even when the file is written over while it is read.
class TextureFile
{
public:
    // Throws ImageCodecError when the file cannot be opened.
    explicit TextureFile(const QString& path);
    ~TextureFile();
    TextureFile(const TextureFile&) = delete;
    TextureFile& operator=(const TextureFile&) = delete;

    // Whether its bytes start as a JPEG's: what Qt's JPEG reader would take.
    bool IsJpeg() const { return jpeg_; }
    // The program's decoder over a JPEG (IsJpeg), which takes the file over; cancel (null
    // for none) stops it soon once set. Throws ImageCodecError where the decoder refuses it.
    std::unique_ptr<JpegDecoder> OpenJpeg(const std::atomic<bool>* cancel);
    // Qt's reader over any other picture, for the format its bytes show; null where that is
    // no format Qt may read here (none, or a TIFF, which only the photo reader reads).
    std::unique_ptr<QImageReader> OpenQtReader();
    // The XMP of a file that OpenQtReader reads, found among the bytes its reader read: a
    // packet past the picture's end is none of the texture's, and the rest of a huge
    // (perhaps sparse) file is never read.
    PhotoXmp ReadXmp() const;
    FileVersion Version() const { return version_; }

private:
    // Owned until a decoder takes it.
    int descriptor_ = -1;
    bool jpeg_ = false;
    FileVersion version_;
    QFile file_;
};
