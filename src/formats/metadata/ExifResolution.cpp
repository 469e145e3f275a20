/*
 * Finds the two resolutions and their unit in the first directory of an Exif block and hands them
 * out per inch, leaving x and y untouched when it returns false.
 */
#include "formats/metadata/ExifResolution.h"

#include <cstdint>
#include <vector>

#include "formats/metadata/TiffBlock.h"

namespace {

constexpr std::uint16_t XResolutionTag = 0x011A;
constexpr std::uint16_t YResolutionTag = 0x011B;
constexpr std::uint16_t ResolutionUnitTag = 0x0128;
constexpr std::uint16_t CentimetreUnit = 3;

} // namespace

bool ReadExifResolution(const unsigned char* block, std::size_t length, double& x, double& y)
{
    if (!StartsAsExifBlock(block, length))
        return false;
    // A private copy: the reader also serves for changing a block in place.
    std::vector<unsigned char> body(block + ExifHeaderLength, block + length);
    TiffBlock tiff(body.data(), body.size());
    if (!tiff.ReadByteOrder())
        return false;

    double resolutionX = 0.0;
    double resolutionY = 0.0;
    std::uint16_t unit = 2; // inches unless the block says otherwise
    for (const std::size_t entry : tiff.Entries(tiff.Long(4))) {
        switch (tiff.Tag(entry)) {
        case XResolutionTag:
            resolutionX = tiff.Rational(entry);
            break;
        case YResolutionTag:
            resolutionY = tiff.Rational(entry);
            break;
        case ResolutionUnitTag:
            // The value field starts 8 bytes into an entry, after its tag, type and count.
            unit = tiff.Short(entry + 8);
            break;
        default:
            break;
        }
    }
    // A resolution with no entry is still 0 here; the negated test turns away a NaN too.
    if (!(resolutionX > 0.0) || !(resolutionY > 0.0))
        return false;
    // 100 per centimetre becomes 254 per inch; a unit other than 3 counts as inches.
    const double perUnit = unit == CentimetreUnit ? 2.54 : 1.0;
    x = resolutionX * perUnit;
    y = resolutionY * perUnit;
    return true;
}
