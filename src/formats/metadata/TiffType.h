#pragma once

#include <cstddef>
#include <cstdint>

// The types of the values of a TIFF directory's entries, as classic TIFF, BigTIFF and Exif
// number them, and the constants of their structure: the one model the directory scan, the
// Exif block and the directory writer share.
class TiffType
{
public:
    enum Number : std::uint16_t {
        ByteType = 1,
        AsciiType = 2,
        ShortType = 3,
        LongType = 4,
        RationalType = 5,
        SignedByteType = 6,
        UndefinedType = 7,
        SignedShortType = 8,
        SignedLongType = 9,
        SignedRationalType = 10,
        FloatType = 11,
        DoubleType = 12,
        IfdType = 13, // a LONG that points at a directory
        Long8Type = 16, // BigTIFF's own: LONG8, SLONG8 and IFD8
        SignedLong8Type = 17,
        Ifd8Type = 18,
        Utf8Type = 129, // text in UTF-8, as ASCII's is in ASCII
    };

    // The magic numbers after the byte order: classic TIFF's and BigTIFF's.
    static constexpr unsigned ClassicMagic = 42;
    static constexpr unsigned BigTiffMagic = 43;
    // A classic entry: tag, type, count and a four-byte field for its values or their place.
    static constexpr std::size_t ClassicEntryBytes = 12;
    // A classic header: byte order, magic number and the first directory's place.
    static constexpr std::size_t ClassicHeaderBytes = 8;

    // The bytes one value of the type takes, BigTIFF's types included; 0 for a type no
    // reader knows.
    static std::size_t Bytes(std::uint16_t type);
    // As Bytes, but 0 for BigTIFF's own types, which a classic structure (an Exif block)
    // cannot hold.
    static std::size_t ClassicBytes(std::uint16_t type);
    // The bytes of one number of the type, which the byte order turns: a rational is two.
    static std::size_t NumberBytes(std::uint16_t type);
};
