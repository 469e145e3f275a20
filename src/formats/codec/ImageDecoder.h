#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "formats/codec/PixelFormat.h"
#include "formats/metadata/IptcIim.h"
#include "threads/RowProgress.h"

// Reads the first frame of a JPEG or TIFF file (OpenImageDecoder chooses which). Opening reads everything but the pixels:
// size, resolution, pixel format, compression and colour profile; the pixels are decoded
// once, row by row, when asked for. Every failure throws ImageCodecError; running out of
// memory throws std::bad_alloc.
class ImageDecoder
{
public:
    // The most pixels a photo may have. The largest photographs made today, multi-shot
    // camera pictures of 400 megapixels and scans of large-format film, stay below it, and
    // it still costs 1.5 GB at 8 bits (3 GB at 16) before any copy; while a file of a few
    // megabytes can declare gigapixels. Opening refuses more (TooLarge), from the header.
    static constexpr std::uint64_t MostPixels = 500'000'000;

    // Receives one decoded row: samples interleaved in the file's channel order (red,
    // green, blue for RGB), one byte per sample up to 8 bits, one native unsigned 16-bit
    // value per sample above that. The row is only valid during the call.
    using RowSink = std::function<void(int y, const unsigned char* row)>;

    virtual ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    virtual int FrameCount() const = 0;
    // While decoding, a flag that another thread sets to stop the work soon (ReadRows then
    // throws Cancelled); null for none. The flag must outlive ReadRows.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // Where ReadRows tells how far it has come, so that the rows can be used while the rest
    // decode: rows [0, n) reported once the sink has returned for each of them (a decoder
    // that makes rows in parallel bands reports n once every row above it is in). Null
    // for none; it must outlive ReadRows. The caller ends it (complete or failed) after
    // ReadRows: a decoder reports only what it delivered.
    void SetRowProgress(RowProgress* progress) { rowProgress_ = progress; }
    // Decodes frame 0 from top to bottom, Width() x Height() unless ReduceToEighths said
    // otherwise.
    virtual void ReadRows(const RowSink& sink) = 0;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Dots per inch; 72 when the file does not say.
    double ResolutionX() const { return resolutionX_; }
    double ResolutionY() const { return resolutionY_; }
    PixelFormat Format() const { return format_; }
    // The TIFF compression tag of the first directory; 0 for files without one (JPEG).
    int CompressionTag() const { return compressionTag_; }
    // The orientation tag of a TIFF's first directory; 0 when it has none or is no TIFF (a
    // JPEG's lies in its Exif block).
    int OrientationTag() const { return orientationTag_; }
    // The embedded ICC colour profile, empty when there is none.
    const QByteArray& ColourProfile() const { return colourProfile_; }
    // Whether the file holds pieces of a profile that do not make one whole (ColourProfile
    // is then empty).
    bool ColourProfileIncomplete() const { return colourProfileIncomplete_; }
    // The file's Exif block (an APP1 payload starting "Exif\0\0"): a JPEG's own, a TIFF's
    // gathered from its tags (TiffMetadata); empty when it has none.
    const QByteArray& ExifBlock() const { return exifBlock_; }
    // The file's IPTC-IIM metadata, checked: a JPEG's from its Photoshop resources, a
    // TIFF's from its tag.
    const IptcIim& Iptc() const { return iptc_; }
    // The file's Photoshop resources a copy carries besides the IPTC-IIM metadata and its
    // digest (PhotoshopResources::Kept); empty for none.
    const QByteArray& PhotoshopResourcesKept() const { return photoshopResources_; }
    // A JPEG's comments, within their bound; none for a TIFF.
    const QList<QByteArray>& Comments() const { return comments_; }
    // What of the file's metadata beside its XMP, profile and Exif block the decoder leaves
    // out (a JPEG's MPF index, its comments past their bound, IPTC-IIM metadata that is
    // broken), each as a phrase ("its MPF index of further pictures").
    const QStringList& MetadataLeftOut() const { return metadataLeftOut_; }
    // What the user should know of the picture the decoder delivers, though it opens, each
    // as a phrase of which the photo is the subject ("holds only part of its detail: its
    // last scans are missing"); empty for nothing.
    const QStringList& PictureNotes() const { return pictureNotes_; }
    // The kinds of a JPEG's segments a copy does not carry ("APP3", "APP2 FPXR"), apart from
    // the phrases: the XMP reader finds kinds of its own, and one phrase names them all.
    const QStringList& SegmentsNotCarried() const { return segmentsNotCarried_; }
    // What ReadRows holds besides a row at a time, in bytes, known from the headers: the
    // coefficients of a whole JPEG picture sent in more than one scan (progressive, or
    // a component at a time). 0 for decoding row by row.
    virtual std::uint64_t WholePictureBytes() const { return 0; }
    // Has ReadRows deliver the picture at eighths / 8 of its size each way (1 to 8), where
    // the decoder can reduce it as it decodes (a JPEG's, in a fraction of the time and
    // memory), and answers the size of the rows it will deliver: the picture's own where
    // it cannot.
    virtual QSize ReduceToEighths(int) { return QSize(width_, height_); }

    // The descriptor the decoder reads, open while it lives: what else is read of the file
    // (its metadata) comes from the same file, read with pread so the decoder's place in it
    // stays where it was.
    int Descriptor() const { return descriptor_; }

protected:
    ImageDecoder() = default;

    // The last of a decoder's header checks: throws TooLarge for more than MostPixels.
    void RefuseTooManyPixels() const;
    // Throws Cancelled once the cancel flag (SetCancelFlag) is set: a decoder that makes
    // its rows itself asks between them.
    void ThrowIfCancelled() const;
    // Rows [0, count) have been handed to the sink (SetRowProgress).
    void ReportRowsComplete(int count) const
    {
        if (rowProgress_)
            rowProgress_->Complete(count);
    }

    int width_ = 0;
    int height_ = 0;
    double resolutionX_ = 72.0;
    double resolutionY_ = 72.0;
    PixelFormat format_;
    int compressionTag_ = 0;
    int orientationTag_ = 0;
    QByteArray colourProfile_;
    bool colourProfileIncomplete_ = false;
    QByteArray exifBlock_;
    IptcIim iptc_;
    QByteArray photoshopResources_;
    QList<QByteArray> comments_;
    QStringList metadataLeftOut_;
    QStringList pictureNotes_;
    QStringList segmentsNotCarried_;
    const std::atomic<bool>* cancel_ = nullptr;

private:
    RowProgress* rowProgress_ = nullptr;

    // The opening keeps the descriptor it chose the decoder by.
    friend std::unique_ptr<ImageDecoder> OpenImageDecoder(const QString& path, const std::atomic<bool>* cancel);

    int descriptor_ = -1;
};
