#pragma once

#include <memory>

#include "formats/codec/ImageDecoder.h"
#include "formats/tiff/TiffDirectoryScan.h"
#include "formats/tiff/TiffJpegStrips.h"
#include "formats/tiff/TiffStripLayout.h"

class TiffHandle;

// Decodes the first directory of a TIFF with libtiff: striped images, pixels interleaved
// or in separate planes, every compression libtiff was built with. A photo is read only from
// rows its file holds: each JPEG strip is judged against the file's tags before libtiff
// decodes it (TiffJpegStrips), and any warning libtiff or libjpeg gives about a strip's data
// fails the photo, naming the strip.
class TiffDecoder : public ImageDecoder
{
public:
    // Takes over an open file descriptor (closed even when the constructor throws) and reads
    // the first directory, refused (TiffDirectoryScan) where its values are far larger than
    // its picture's, before libtiff reads them, and judges the data of JPEG strips. The scans
    // of the directories and of the strips stop soon once cancel (null for none) is set, and
    // throw.
    TiffDecoder(int descriptor, const std::atomic<bool>* cancel);
    ~TiffDecoder() override;

    int FrameCount() const override { return frameCount_; }
    void ReadRows(const RowSink& sink) override;
    // What reading holds of a strip at once besides a row: the stored bytes of the largest
    // strip, the strips of every plane of a picture stored in planes (as much as the picture
    // itself where each plane is one strip), a whole strip of JPEG data decoded, and at most
    // the coefficients of a whole strip of JPEG data in more than one scan (progressive, or a
    // scan per component), which libjpeg keeps until its last scan.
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
    // Judges the data of JPEG strips (TiffJpegStrips); a note where their detail is partly
    // missing.
    void JudgeJpegStrips(const std::atomic<bool>* cancel);
    // Row by row, for pixels interleaved in strips of other than JPEG data.
    void ReadInterleavedRows(const RowSink& sink);
    // A strip of every plane at a time, each decoded whole: pixels in planes, or JPEG data.
    void ReadWholeStrips(const RowSink& sink);
    bool ReadsWholeStrips() const;
    // Decodes the strip into bytes bytes at into, judged first where it holds JPEG data.
    void DecodeStrip(std::uint32_t strip, unsigned char* into, std::uint64_t bytes);
    // Throws the failure of reading the strip, where libtiff failed (decoded false) or
    // warned about its data.
    void ThrowIfStripFailed(std::uint32_t strip, bool decoded) const;
    bool ReadsPlanes() const;

    TiffDirectoryScan scan_;
    std::unique_ptr<TiffHandle> handle_;
    int frameCount_ = 0;
    int photometric_ = 0;
    int planarConfiguration_ = 0;
    TiffStripLayout layout_;
    // The most stored bytes of one strip held at once while it is decoded.
    std::uint64_t storedStripBytes_ = 0;
    TiffJpegStrips jpegStrips_;
};
