/*
 * Decodes and patches a classic TIFF structure directly in the caller's buffer. ReadByteOrder has
 * to run first, because the later reads and writes of numbers use the order it finds. Entries
 * turns a directory into entry offsets, which the value methods take; ValueOffset, built on
 * ValueSize, locates and bounds the values for them. Setters overwrite values where they lie, so
 * an entry's type and count stay as they were.
 */
#include "formats/metadata/TiffBlock.h"

#include <cstring>
#include <limits>

#include "formats/metadata/ByteOrder.h"

bool StartsAsExifBlock(const void* data, std::size_t length)
{
    return length >= ExifHeaderLength && std::memcmp(data, "Exif\0\0", ExifHeaderLength) == 0;
}

bool TiffBlock::ReadByteOrder()
{
    if (length_ < TiffType::ClassicHeaderBytes)
        return false;
    // Set before the magic number is checked, since Short(2) already reads in this order.
    bigEndian_ = data_[0] == 'M';
    return (data_[0] == 'I' || data_[0] == 'M') && data_[1] == data_[0] && Short(2) == TiffType::ClassicMagic;
}

std::uint16_t TiffBlock::Short(std::size_t offset) const
{
    return static_cast<std::uint16_t>(ByteOrder::Read(data_ + offset, 2, bigEndian_));
}

std::uint32_t TiffBlock::Long(std::size_t offset) const
{
    return static_cast<std::uint32_t>(ByteOrder::Read(data_ + offset, 4, bigEndian_));
}

void TiffBlock::SetShort(std::size_t offset, std::uint16_t value)
{
    ByteOrder::Write(data_ + offset, value, 2, bigEndian_);
}

void TiffBlock::SetLong(std::size_t offset, std::uint32_t value)
{
    ByteOrder::Write(data_ + offset, value, 4, bigEndian_);
}

std::vector<std::size_t> TiffBlock::Entries(std::size_t directory) const
{
    if (!Fits(directory, 2))
        return {};
    const std::size_t count = Short(directory);
    if (!Fits(directory + 2, count * TiffType::ClassicEntryBytes))
        return {};
    std::vector<std::size_t> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(directory + 2 + i * TiffType::ClassicEntryBytes);
    return entries;
}

std::size_t TiffBlock::ValueSize(std::size_t entry) const
{
    // Multiplied in 64 bits: 0x40000000 LONGs take 2^32 bytes, which would wrap to 0 in 32.
    const unsigned long long size = static_cast<unsigned long long>(TiffType::ClassicBytes(EntryType(entry))) * Count(entry);
    return size > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::size_t>(size);
}

std::size_t TiffBlock::ValueOffset(std::size_t entry) const
{
    const std::size_t size = ValueSize(entry);
    // Two SHORTs (4 bytes) lie in the entry itself, at its byte 8; three (6 bytes) lie where that
    // field points.
    const std::size_t at = size <= 4 ? entry + 8 : Long(entry + 8);
    // A size of 0 covers an unknown type, a count of 0 and an oversized product. No value of at
    // least one byte fits at length_, so that result can't be mistaken for a real offset.
    return size > 0 && Fits(at, size) ? at : length_;
}

bool TiffBlock::UnsignedValue(std::size_t entry, std::uint32_t& value, std::uint32_t index) const
{
    const std::size_t at = ValueOffset(entry);
    // ValueOffset has checked the room for the whole count, so an index below it needs no further
    // check.
    if (at == length_ || index >= Count(entry))
        return false;
    switch (EntryType(entry)) {
    case TiffType::ShortType:
        value = Short(at + 2 * std::size_t{index});
        return true;
    case TiffType::LongType:
    case TiffType::IfdType:
        value = Long(at + 4 * std::size_t{index});
        return true;
    default:
        return false;
    }
}

bool TiffBlock::SetUnsignedValue(std::size_t entry, std::uint32_t value, std::uint32_t index)
{
    const std::size_t at = ValueOffset(entry);
    if (at == length_ || index >= Count(entry))
        return false;
    switch (EntryType(entry)) {
    case TiffType::ShortType:
        // Refused rather than truncated: 70000 would be stored as 4464.
        if (value > 0xFFFF)
            return false;
        SetShort(at + 2 * std::size_t{index}, static_cast<std::uint16_t>(value));
        return true;
    case TiffType::LongType:
    case TiffType::IfdType:
        SetLong(at + 4 * std::size_t{index}, value);
        return true;
    default:
        return false;
    }
}

double TiffBlock::Rational(std::size_t entry) const
{
    if (EntryType(entry) != TiffType::RationalType)
        return 0.0;
    const std::size_t at = ValueOffset(entry);
    if (at == length_ || Long(at + 4) == 0)
        return 0.0;
    return static_cast<double>(Long(at)) / Long(at + 4);
}

bool TiffBlock::SetRational(std::size_t entry, double value)
{
    const std::size_t at = EntryType(entry) == TiffType::RationalType ? ValueOffset(entry) : length_;
    // Written as a negation so that NaN is refused too.
    if (at == length_ || !(value >= 0.0))
        return false;
    // Thousandths keep a resolution of a few hundred pixels per unit exact to a tenth.
    constexpr double denominator = 1000.0;
    // The half makes the truncating cast round to nearest: 72.0096 gives 72010.1, stored as
    // 72010/1000.
    const double numerator = value * denominator + 0.5;
    // Checked before the cast, which is undefined for a double out of range, and before either
    // half is written.
    if (numerator > std::numeric_limits<std::uint32_t>::max())
        return false;
    SetLong(at, static_cast<std::uint32_t>(numerator));
    SetLong(at + 4, static_cast<std::uint32_t>(denominator));
    return true;
}
