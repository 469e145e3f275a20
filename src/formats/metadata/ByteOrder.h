#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Numbers as a file lays them out, most significant byte first (big-endian, "MM" in TIFF,
// and always in IPTC-IIM, Photoshop resources and JPEG segments) or last ("II"). The one
// place that reads and writes them, for TIFF, Exif, IPTC-IIM and the JPEG segments alike.
class ByteOrder
{
public:
    // The unsigned number of length bytes (1 to 8) at bytes.
    static std::uint64_t Read(const unsigned char* bytes, int length, bool bigEndian);
    static std::uint64_t Read(const char* bytes, int length, bool bigEndian)
    {
        return Read(reinterpret_cast<const unsigned char*>(bytes), length, bigEndian);
    }
    // Writes the low length bytes of value at bytes.
    static void Write(unsigned char* bytes, std::uint64_t value, int length, bool bigEndian);
    // The low length bytes of value, laid out in that order.
    static QByteArray Number(std::uint64_t value, int length, bool bigEndian);

    class Reader;
};

// Reads the numbers of a block of bytes in one order, at offsets counted from the block's
// start. A number the block does not hold whole reads as 0, so a read never leaves the
// block; Fits tells beforehand. The bytes must outlive the reader.
class ByteOrder::Reader
{
public:
    Reader(const unsigned char* bytes, std::size_t size, bool bigEndian)
        : bytes_(bytes), size_(size), bigEndian_(bigEndian)
    {
    }
    // The bytes of block from offset start on (none when it lies past the end).
    Reader(const QByteArray& block, int start, bool bigEndian);

    std::size_t Size() const { return size_; }
    // Whether length bytes from at lie within the block.
    bool Fits(std::size_t at, std::size_t length) const { return at <= size_ && length <= size_ - at; }
    // The unsigned number of length bytes (1 to 8) at at.
    std::uint64_t Number(std::size_t at, int length) const
    {
        return Fits(at, std::size_t(length)) ? ByteOrder::Read(bytes_ + at, length, bigEndian_) : 0;
    }
    std::uint8_t Byte(std::size_t at) const { return std::uint8_t(Number(at, 1)); }
    std::uint16_t Short(std::size_t at) const { return std::uint16_t(Number(at, 2)); }
    std::uint32_t Long(std::size_t at) const { return std::uint32_t(Number(at, 4)); }

private:
    const unsigned char* bytes_;
    std::size_t size_;
    bool bigEndian_;
};
