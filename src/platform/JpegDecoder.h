#pragma once

#include <memory>

#include "platform/ImageDecoder.h"

// Decodes a baseline or progressive JPEG with libjpeg-turbo. Grey, RGB and YCbCr files
// report three or one channels of 8 bits; CMYK and YCCK files report four.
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
    struct State;
    std::unique_ptr<State> state_;
};
