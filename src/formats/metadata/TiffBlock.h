#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/metadata/TiffType.h"

// An Exif block (an APP1 payload of a JPEG) is "Exif\0\0" and then a TIFF structure.
constexpr std::size_t ExifHeaderLength = 6;
// Whether length bytes at data begin with that header.
bool StartsAsExifBlock(const void* data, std::size_t length);

// A TIFF structure held in memory (the body of an Exif block), read and changed in place
// with its own byte order. Every access is checked against the end by the caller through
// Fits; the directory helpers check for themselves and answer nothing for what does not fit.
class TiffBlock
{
public:
    TiffBlock(unsigned char* data, std::size_t length) : data_(data), length_(length) {}

    // Reads "II" or "MM" and the magic number; false when the block is no TIFF structure.
    bool ReadByteOrder();

    std::size_t Length() const { return length_; }
    bool BigEndian() const { return bigEndian_; }
    const unsigned char* Data() const { return data_; }
    bool Fits(std::size_t offset, std::size_t size) const { return offset <= length_ && size <= length_ - offset; }

    std::uint16_t Short(std::size_t offset) const;
    std::uint32_t Long(std::size_t offset) const;
    void SetShort(std::size_t offset, std::uint16_t value);
    void SetLong(std::size_t offset, std::uint32_t value);
    void SetByte(std::size_t offset, unsigned char value) { data_[offset] = value; }

    // The offsets of a directory's entries; empty when they do not all fit.
    std::vector<std::size_t> Entries(std::size_t directory) const;
    // Where the offset of the directory after this one is kept (check that it fits).
    std::size_t NextDirectoryField(std::size_t directory) const { return directory + 2 + Short(directory) * TiffType::ClassicEntryBytes; }

    std::uint16_t Tag(std::size_t entry) const { return Short(entry); }
    std::uint16_t EntryType(std::size_t entry) const { return Short(entry + 2); }
    std::uint32_t Count(std::size_t entry) const { return Long(entry + 4); }
    // The bytes an entry's values take; 0 for a type this reader does not know.
    std::size_t ValueSize(std::size_t entry) const;
    // Where an entry's values lie: inside the entry when they fit in four bytes, else
    // where it points. Length() when they do not fit in the block.
    std::size_t ValueOffset(std::size_t entry) const;

    // Value index of a SHORT, LONG or IFD entry; false for other types and beyond the count.
    bool UnsignedValue(std::size_t entry, std::uint32_t& value, std::uint32_t index = 0) const;
    bool SetUnsignedValue(std::size_t entry, std::uint32_t value, std::uint32_t index);
    // Replaces the first value of a SHORT, LONG or IFD entry, where the type can hold it.
    bool SetUnsignedValue(std::size_t entry, std::uint32_t value) { return SetUnsignedValue(entry, value, 0); }
    // The first value of a RATIONAL entry; 0 when it does not fit or divides by 0.
    double Rational(std::size_t entry) const;
    // Replaces the first value of a RATIONAL entry with a near fraction; false when the
    // entry is no RATIONAL or the value is negative or too large.
    bool SetRational(std::size_t entry, double value);

private:
    unsigned char* data_;
    std::size_t length_;
    bool bigEndian_ = false;
};
