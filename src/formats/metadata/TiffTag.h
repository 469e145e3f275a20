#pragma once

#include <cstdint>

// The tags of TIFF directories (a TIFF file's, an Exif block's) that the program's own
// readers and writers look for.
namespace TiffTag {

enum : std::uint16_t {
    ImageWidth = 0x0100,
    ImageLength = 0x0101,
    ImageDescription = 0x010E,
    Make = 0x010F,
    Model = 0x0110,
    StripOffsets = 0x0111,
    Orientation = 0x0112,
    StripByteCounts = 0x0117,
    Software = 0x0131,
    DateTime = 0x0132,
    Artist = 0x013B,
    // The places of a picture's further directories (reduced copies, say).
    SubDirectories = 0x014A,
    // The thumbnail of an Exif block's second directory.
    ThumbnailOffset = 0x0201,
    ThumbnailLength = 0x0202,
    Xmp = 0x02BC,
    RelatedImageWidth = 0x1001,
    RelatedImageLength = 0x1002,
    Copyright = 0x8298,
    Iptc = 0x83BB,
    // Photoshop's resources; an XMP toolkit writes into them the digest of the IPTC-IIM
    // metadata it wrote itself.
    Photoshop = 0x8649,
    IccProfile = 0x8773,
    // The tags whose value is the place of a directory of their own.
    ExifDirectory = 0x8769,
    GpsDirectory = 0x8825,
    InteroperabilityDirectory = 0xA005,
    // The maker's own notes in the Exif directory, which point at their values by places
    // counted in the structure that holds them.
    MakerNote = 0x927C,
    SubjectArea = 0x9214,
    // An editor's own layers, beside the picture.
    ImageSourceData = 0x935C,
    PixelXDimension = 0xA002,
    PixelYDimension = 0xA003,
    FocalPlaneXResolution = 0xA20E,
    FocalPlaneYResolution = 0xA20F,
    SubjectLocation = 0xA214,
};

// The tags of a GPS directory run from 0 to this one; an interoperability directory's are
// few and partly the same numbers.
constexpr std::uint16_t LastGps = 0x001F;

inline bool IsInteroperability(std::uint16_t tag)
{
    return tag == 0x0001 || tag == 0x0002 || (tag >= 0x1000 && tag <= 0x1002);
}

} // namespace TiffTag
