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
};
