#pragma once

#include <memory>

#include "platform/ImageDecoder.h"

// Decodes a baseline or progressive JPEG with libjpeg-turbo. Grey files report one channel
// of 8 bits, RGB and YCbCr files three, CMYK and YCCK files four.
class JpegDecoder : public ImageDecoder
{
public:
    // Takes over an open file descriptor (closed even when the constructor throws) and reads
    // the headers.
    explicit JpegDecoder(int descriptor);
    ~JpegDecoder() override;

    int FrameCount() const override { return 1; }
    void ReadRows(const RowSink& sink) override;

private:
    // From the JFIF header when it gives a unit, else from the Exif block.
    void ReadResolution();
    void KeepExifBlock();

    struct State;
    std::unique_ptr<State> state_;
};
