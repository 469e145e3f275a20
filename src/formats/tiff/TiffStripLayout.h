#pragma once

#include <cstdint>
#include <string>

// How a TIFF's rows lie in its strips, as its tags say: RowsPerStrip rows a strip (the last
// of a plane may have fewer), the strips of each plane one after another when its samples
// lie in planes. And each strip's name as the user reads it ("strip 3 of the green plane"),
// counted from 1 within its plane.
class TiffStripLayout
{
public:
    TiffStripLayout() = default;
    // rowsPerStrip as the tag gives it (0 and values past the picture's height mean the
    // whole picture); planes 1 for samples together; photometric names the planes.
    TiffStripLayout(std::uint32_t height, std::uint32_t rowsPerStrip, std::uint32_t planes, int photometric);

    std::uint32_t Height() const { return height_; }
    std::uint32_t RowsPerStrip() const { return rowsPerStrip_; }
    std::uint32_t StripsPerPlane() const { return stripsPerPlane_; }
    std::uint32_t Planes() const { return planes_; }
    std::uint32_t Plane(std::uint32_t strip) const { return strip / stripsPerPlane_; }
    std::uint32_t FirstRow(std::uint32_t strip) const { return strip % stripsPerPlane_ * rowsPerStrip_; }
    // The rows of that strip: the last of a plane may have fewer.
    std::uint32_t Rows(std::uint32_t strip) const;
    bool IsLastOfPlane(std::uint32_t strip) const { return strip % stripsPerPlane_ + 1 == stripsPerPlane_; }
    // "strip 3", or "strip 3 of the green plane" where the samples lie in planes.
    std::string Name(std::uint32_t strip) const;

    // The bytes libtiff reads of a strip the file says holds count bytes, when its rows
    // decode to decodedBytes: past a megabyte, at most ten times those and 4 KB, which no
    // coding's data comes near.
    static std::uint64_t BytesLibtiffReads(std::uint64_t count, std::uint64_t decodedBytes);

private:
    std::string PlaneName(std::uint32_t plane) const;

    std::uint32_t height_ = 1;
    std::uint32_t rowsPerStrip_ = 1;
    std::uint32_t stripsPerPlane_ = 1;
    std::uint32_t planes_ = 1;
    int photometric_ = 0;
};
