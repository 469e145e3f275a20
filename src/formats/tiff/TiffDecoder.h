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
    // What reading holds of a strip at once besides a row: the strips of every plane of a
    // picture stored in planes (as much as the picture itself where each plane is one
    // strip), and at most the coefficients of a whole strip of JPEG data in more than one
    // scan (progressive, or a scan per component), which libjpeg keeps until its last scan.
    // 0 for interleaved pixels read row by row.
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
    void CheckStripsAgainstFile();
    void ReadInterleavedRows(const RowSink& sink);
    void ReadPlanarRows(const RowSink& sink);
    // The rows of each strip (of a plane), within the picture's.
    std::uint32_t RowsPerStrip() const;
    std::uint32_t StripsPerPlane() const;
    // The rows of that strip: the last of a plane may have fewer.
    std::uint32_t StripRows(std::uint32_t strip) const;
    bool ReadsPlanes() const;
    [[noreturn]] void ThrowCorrupt() const;

    TiffDirectoryScan scan_;
    std::unique_ptr<TiffHandle> handle_;
    int frameCount_ = 0;
    int photometric_ = 0;
    int planarConfiguration_ = 0;
    bool jpegStripsHeldWhole_ = false;
};
