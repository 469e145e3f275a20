#pragma once

#include <memory>
#include <string>

#include "formats/codec/ImageDecoder.h"
#include "formats/jpeg/JpegMarkerScan.h"

// Decodes a baseline or progressive JPEG with libjpeg-turbo. Grey files report one channel
// of 8 bits, RGB and YCbCr files three, CMYK and YCCK files four.
class JpegDecoder : public ImageDecoder
{
public:
    // Takes over an open file descriptor (closed even when the constructor throws) and reads
    // the headers; cancel (null for none) is looked at from the first byte on.
    JpegDecoder(int descriptor, const std::atomic<bool>* cancel);
    ~JpegDecoder() override;

    int FrameCount() const override { return 1; }
    void ReadRows(const RowSink& sink) override;
    // The file's segments as read when it was opened (its XMP among them): the file is not
    // read again for them.
    const JpegMarkerScan& Markers() const;
    std::uint64_t WholePictureBytes() const override;
    // The blocks its scans pass over in all, which the decoding's time follows (a
    // progressive file passes over every block several times).
    std::int64_t ScannedBlocks() const;
    // The bytes of coded data in its scans, which the decoding's time follows as well.
    std::int64_t CodedBytes() const;
    // The bytes among that data that are none of it (fill bytes, restart markers), which
    // the decoding reads through as well.
    std::int64_t BytesAmongCodedData() const;
    // What its structure tells decoding it takes (JpegDecodingWork); a file that takes more
    // than a photo of its size may is refused at opening.
    std::int64_t ReadingWork() const;
    bool ArithmeticCoded() const;
    // Lowers what decoding may take, for a picture that must be read sooner than a photo
    // (beyondWhat ends "longer to decode than ...": "a texture may"). An arithmetic-coded
    // file's decoding stops with TooLarge once the decisions its blocks took pass it.
    void LimitReadingWork(std::int64_t most, const std::string& beyondWhat);
    QSize ReduceToEighths(int eighths) override;

private:
    // From the JFIF header when it gives a unit, else from the Exif block.
    void ReadResolution();
    // The IPTC-IIM metadata, the comments and what is left out of the file's other segments.
    void TakeOtherMetadata(const JpegMarkerScan& scanned);
    // Unsupported for lossless and hierarchical files, and for samples of other than 8 bits,
    // before libjpeg reads the file.
    static void RefuseOtherProcesses(const JpegMarkerScan& scanned);
    static void RefuseOtherPrecisions(const JpegMarkerScan::Frame& frame);
    // Corrupt for a file that holds too little data for the blocks it declares; an
    // arithmetic-coded one is told when its rows are asked for, so that what its size
    // would take (pixels, memory) is told first.
    void RefuseTooLittleData();
    // TooLarge for more work than a photo of its size takes.
    void RefuseTooMuchWork();
    // After the last row of a picture in one scan, the markers up to its end marker, where
    // libjpeg tells of the scan's coded data its blocks did not take (JpegErrorManager).
    void ReadPastTheScan();

    struct State;
    std::unique_ptr<State> state_;
};
