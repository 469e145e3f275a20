#pragma once

#include <memory>

#include "platform/ImageEncoder.h"

// Writes a baseline JPEG with a JFIF header in dots per inch, through libjpeg-turbo.
// It stores 8-bit RGB only.
class JpegEncoder : public ImageEncoder
{
public:
    JpegEncoder();
    ~JpegEncoder() override;

    // Quality from 0 to 1; refuses anything else (EINVAL). 0.9 is libjpeg's quality 90.
    void SetQuality(float quality);
    // An Exif block (APP1 payload) written after the JFIF header; empty writes none.
    // Refuses a block longer than a marker can hold (EINVAL).
    void SetExifBlock(const QByteArray& block);

    void Open(const QString& path) override;
    PixelFormat SetPixelFormat(const PixelFormat& wanted) override;
    void CommitFrame() override;
    void Commit() override;

protected:
    int MaximumDimension() const override;
    double MaximumResolution() const override { return 65535.0; }
    void EncodeRows(const unsigned char* rows, int stride) override;

private:
    struct State;
    std::unique_ptr<State> state_;
    int quality_ = 90;
    QByteArray exifBlock_;
};
