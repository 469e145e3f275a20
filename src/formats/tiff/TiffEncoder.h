#pragma once

#include <memory>

#include "formats/codec/ImageEncoder.h"

class TiffHandle;

// Writes a striped RGB TIFF of 8 or 16 bits per sample through libtiff.
class TiffEncoder : public ImageEncoder
{
public:
    enum class Compression { None, Lzw, Deflate };

    TiffEncoder();
    ~TiffEncoder() override;

    void SetCompression(Compression compression) { compression_ = compression; }
    // Before Open: the file's byte order, little-endian unless asked. A copy takes its Exif
    // block's: some values of type UNDEFINED hold numbers in the order of their file
    // (a colour filter's pattern, say), which a copy in the other order would misread.
    void SetBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }

    void Open(int descriptor) override;
    PixelFormat SetPixelFormat(const PixelFormat& wanted) override;
    void CommitFrame() override;
    void Commit() override;

protected:
    int MaximumDimension() const override;
    double MaximumResolution() const override;
    void EncodeRows(const RowSource& source) override;

private:
    void WriteTags();
    [[noreturn]] void ThrowFailure() const;

    std::unique_ptr<TiffHandle> handle_;
    Compression compression_ = Compression::Lzw;
    bool bigEndian_ = false;
};
