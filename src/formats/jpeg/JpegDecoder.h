#pragma once

#include <memory>

#include "formats/codec/ImageDecoder.h"

class JpegMarkerScan;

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
    QSize ReduceToEighths(int eighths) override;

private:
    // From the JFIF header when it gives a unit, else from the Exif block.
    void ReadResolution();
    // The IPTC-IIM metadata, the comments and what is left out of the file's other segments.
    void TakeOtherMetadata(const JpegMarkerScan& scanned);

    struct State;
    std::unique_ptr<State> state_;
};
