#pragma once

#include <memory>

#include "formats/codec/ImageDecoder.h"
#include "formats/tiff/TiffDirectoryScan.h"

class TiffHandle;

// Decodes the first directory of a TIFF with libtiff: striped images, pixels interleaved
// or in separate planes, every compression libtiff was built with.
class TiffDecoder : public ImageDecoder
{
public:
    // Takes over an open file descriptor (closed even when the constructor throws) and reads
    // the first directory, refused (TiffDirectoryScan) where its values are far larger than
    // its picture's, before libtiff reads them; path only names the file in messages. The
    // scan of the directories stops soon once cancel (null for none) is set, and throws.
    TiffDecoder(int descriptor, const QString& path, const std::atomic<bool>* cancel);
    ~TiffDecoder() override;

    int FrameCount() const override { return frameCount_; }
    void ReadRows(const RowSink& sink) override;
    // The strips of every plane a picture stored in planes is read by, whole at once: as
    // much as the picture itself when each plane is one strip. 0 for interleaved pixels.
    std::uint64_t WholePictureBytes() const override;
    // The packet of the first directory's XMP tag, which libtiff read with the directory
    // (empty for none), cut a byte past XmpBounds::MostBytes: the file is never searched
    // for one (its pixels may spell a packet, and a sparse file of gigabytes reads for
    // seconds).
    QByteArray XmpText() const;

private:
    // Refuses strips that start inside the file's header or reach past its end, and
    // pictures larger than their data could decode to, before anything is allocated.
    // Unsupported compressions, tiles, YCbCr without JPEG compression or in planes.
    void RefuseLayoutsNotRead() const;
    void CheckStripsAgainstFile() const;
    void ReadInterleavedRows(const RowSink& sink);
    void ReadPlanarRows(const RowSink& sink);
    // The rows of each strip of a plane, within the picture's.
    std::uint32_t PlanarRowsPerStrip() const;
    bool ReadsPlanes() const;
    [[noreturn]] void ThrowCorrupt() const;

    TiffDirectoryScan scan_;
    std::unique_ptr<TiffHandle> handle_;
    int frameCount_ = 0;
    int photometric_ = 0;
    int planarConfiguration_ = 0;
};
