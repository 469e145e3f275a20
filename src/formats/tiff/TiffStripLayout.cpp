/*
 * Turns a TIFF's strip tags into row ranges and readable strip names. The constructor clamps its
 * inputs so that no later division is by zero, and the other members rely on that.
 * BytesLibtiffReads uses none of this state.
 */
#include "formats/tiff/TiffStripLayout.h"

#include <algorithm>
#include <tiff.h>

// Each member is computed from those before it, so their declaration order matters. Height 100 at
// 30 rows a strip gives 129 / 30 = 4 strips.
TiffStripLayout::TiffStripLayout(std::uint32_t height, std::uint32_t rowsPerStrip, std::uint32_t planes,
                                 int photometric)
    : height_(std::max<std::uint32_t>(height, 1)),
      rowsPerStrip_(std::min(std::max<std::uint32_t>(rowsPerStrip, 1), height_)),
      stripsPerPlane_((height_ + rowsPerStrip_ - 1) / rowsPerStrip_), planes_(std::max<std::uint32_t>(planes, 1)),
      photometric_(photometric)
{
}

std::uint32_t TiffStripLayout::Rows(std::uint32_t strip) const
{
    // With those numbers, strip 3 starts at row 90 and has 10 rows.
    return std::min(rowsPerStrip_, height_ - FirstRow(strip));
}

std::uint64_t TiffStripLayout::BytesLibtiffReads(std::uint64_t count, std::uint64_t decodedBytes)
{
    constexpr std::uint64_t AlwaysRead = 1 << 20;
    constexpr std::uint64_t PerDecodedByte = 10;
    constexpr std::uint64_t BeyondTheBound = 4096;
    // Past the first test the subtraction cannot wrap; dividing count avoids overflowing
    // decodedBytes * 10.
    if (count <= AlwaysRead || (count - BeyondTheBound) / PerDecodedByte <= decodedBytes)
        return count;
    // Below count here, so it fits: 200,000 decoded bytes cut 3,000,000 to 2,004,096.
    return decodedBytes * PerDecodedByte + BeyondTheBound;
}

std::string TiffStripLayout::Name(std::uint32_t strip) const
{
    const std::string name = "strip " + std::to_string(strip % stripsPerPlane_ + 1);
    return planes_ > 1 ? name + " of " + PlaneName(Plane(strip)) : name;
}

std::string TiffStripLayout::PlaneName(std::uint32_t plane) const
{
    static const char* const Rgb[] = {"red", "green", "blue"};
    static const char* const Cmyk[] = {"cyan", "magenta", "yellow", "black"};
    if (photometric_ == PHOTOMETRIC_RGB && plane < 3)
        return std::string("the ") + Rgb[plane] + " plane";
    if (photometric_ == PHOTOMETRIC_SEPARATED && plane < 4)
        return std::string("the ") + Cmyk[plane] + " plane";
    if ((photometric_ == PHOTOMETRIC_MINISBLACK || photometric_ == PHOTOMETRIC_MINISWHITE) && plane == 0)
        return "the grey plane";
    // Planes beyond the named colours end here: a fourth in RGB is "plane 4".
    return "plane " + std::to_string(plane + 1);
}
