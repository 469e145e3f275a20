#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// A field of a TIFF directory with its values, held most significant byte first whatever
// order its file had, so that it can be written into a structure of either order.
struct TiffField
{
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    QByteArray values;

    // A LONG of one value: the place of a directory, say.
    static TiffField Long(std::uint16_t tag, std::uint32_t value);
    // Values as they lie in a structure of that order, brought to most significant byte
    // first (each value of the type turned, bytes and text left as they are).
    static QByteArray FromOrder(const QByteArray& values, std::uint16_t type, bool bigEndian);
};

// Lays out classic TIFF directories with their values, in one byte order, one after another
// at the end of what it holds: the directories an Exif block holds, or those added to a
// file at its end. Values go right after their directory, at even places.
class TiffDirectoryWriter
{
public:
    // The bytes laid out will lie at base in their structure (the file's end, say); a block
    // of its own begins with the header, whose first directory's place SetHeader fills in.
    TiffDirectoryWriter(bool bigEndian, std::uint32_t base, bool withHeader);

    // Adds a directory of the fields and of entries kept as a file holds them (12 bytes in
    // this order, their values where they were), in the order of their tags, and the place
    // of the next directory; answers the directory's place.
    std::uint32_t Add(const std::vector<TiffField>& fields, const std::vector<QByteArray>& keptEntries = {},
                      std::uint32_t next = 0);
    void SetHeader(std::uint32_t firstDirectory);

    // The place the next directory would take.
    std::uint32_t End() const { return base_ + std::uint32_t(bytes_.size()); }
    const QByteArray& Bytes() const { return bytes_; }

private:
    bool bigEndian_;
    std::uint32_t base_;
    QByteArray bytes_;
};
