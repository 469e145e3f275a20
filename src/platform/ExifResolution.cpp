/*
 * Gets a picture's resolution from an Exif block, in pixels per inch whatever unit the block uses.
 * ReadExifResolution checks the signature, lets TiffReader settle the byte order, follows the
 * offset to the first directory and walks its entries. Offsets count from the TIFF header, after
 * the signature. The caller's x and y are written only on success.
 */
#include "platform/ExifResolution.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint16_t XResolutionTag = 0x011A;
constexpr std::uint16_t YResolutionTag = 0x011B;
constexpr std::uint16_t ResolutionUnitTag = 0x0128;
constexpr std::uint16_t RationalType = 5;
constexpr std::uint16_t CentimetreUnit = 3;
constexpr std::size_t ExifHeaderLength = 6; // "Exif\0\0"
constexpr std::size_t EntryLength = 12;

// The TIFF structure inside the block, read with its own byte order; every read is checked
// against the end.
class TiffReader
{
public:
    TiffReader(const unsigned char* data, std::size_t length) : data_(data), length_(length) {}

    bool ReadByteOrder()
    {
        if (length_ < 8)
            return false;
        bigEndian_ = data_[0] == 'M';
        // The byte order must be set before Short reads the 42, which comes out right only in the
        // order the first two letters claim.
        return (data_[0] == 'I' || data_[0] == 'M') && data_[1] == data_[0] && Short(2) == 42;
    }

    // Subtracts instead of adding offset and size, whose sum could wrap round. With a length of
    // 20, 8 bytes at 16 do not fit, as only 4 are left.
    bool Fits(std::size_t offset, std::size_t size) const { return offset <= length_ && size <= length_ - offset; }

    // Checks no bounds itself, nor does Long: the caller makes sure with Fits, or a length check,
    // that the bytes are there.
    std::uint16_t Short(std::size_t offset) const
    {
        const unsigned a = data_[offset];
        const unsigned b = data_[offset + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    }

    std::uint32_t Long(std::size_t offset) const
    {
        // The halves swap places with the byte order, as the bytes do within each: 00 00 01 2C in
        // big-endian order gives 0 and 0x012C, so 300.
        const std::uint32_t high = bigEndian_ ? Short(offset) : Short(offset + 2);
        const std::uint32_t low = bigEndian_ ? Short(offset + 2) : Short(offset);
        return (high << 16) | low;
    }

    // A RATIONAL entry's value; 0 when it does not point inside the block or divides by 0.
    double Rational(std::size_t entry) const
    {
        if (Short(entry + 2) != RationalType)
            return 0.0;
        // A rational takes 8 bytes, more than the entry's 4-byte value field, so that field holds
        // the offset of the numerator and denominator.
        const std::size_t at = Long(entry + 8);
        if (!Fits(at, 8) || Long(at + 4) == 0)
            return 0.0;
        return static_cast<double>(Long(at)) / Long(at + 4);
    }

private:
    const unsigned char* data_;
    std::size_t length_;
    bool bigEndian_ = false;
};

} // namespace

bool ReadExifResolution(const unsigned char* block, std::size_t length, double& x, double& y)
{
    if (length < ExifHeaderLength || std::memcmp(block, "Exif\0\0", ExifHeaderLength) != 0)
        return false;
    TiffReader tiff(block + ExifHeaderLength, length - ExifHeaderLength);
    if (!tiff.ReadByteOrder())
        return false;
    const std::size_t directory = tiff.Long(4);
    if (!tiff.Fits(directory, 2))
        return false;
    const std::size_t entries = tiff.Short(directory);
    // This one check covers every entry the loop reads; only the rationals, which lie elsewhere,
    // need their own.
    if (!tiff.Fits(directory + 2, entries * EntryLength))
        return false;

    double resolutionX = 0.0;
    double resolutionY = 0.0;
    std::uint16_t unit = 2; // inches unless the block says otherwise
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * EntryLength;
        switch (tiff.Short(entry)) {
        case XResolutionTag:
            resolutionX = tiff.Rational(entry);
            break;
        case YResolutionTag:
            resolutionY = tiff.Rational(entry);
            break;
        case ResolutionUnitTag:
            // A short value stands in the first two bytes of the value field in either byte order,
            // so it is not read with Long.
            unit = tiff.Short(entry + 8);
            break;
        default:
            break;
        }
    }
    // Both are needed: a missing or unreadable one is still 0 here.
    if (!(resolutionX > 0.0) || !(resolutionY > 0.0))
        return false;
    // 100 pixels per centimetre become 254 per inch.
    const double perUnit = unit == CentimetreUnit ? 2.54 : 1.0;
    x = resolutionX * perUnit;
    y = resolutionY * perUnit;
    return true;
}
