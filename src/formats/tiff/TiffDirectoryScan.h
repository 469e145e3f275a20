#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// The directories of a TIFF file, read with pread before libtiff reads any. libtiff reads
// every value of the first directory into memory as it opens the file, whatever its tag,
// and a file of zeros (or a sparse one, which costs nothing on disk) can declare values of
// gigabytes: three of 1.5 GB in an 8 x 8 photo's file held 5.8 GB for 15 s. And libtiff
// counts the directories after the first by walking their whole chain, which a file of a
// million empty ones (6 MB) makes a walk of 19 s. The scan walks that chain once, to a
// bound, and keeps the first directory's entries for the readers of its metadata.
class TiffDirectoryScan
{
public:
    // Values a directory may hold beside its picture's size (tables, profiles, metadata,
    // the layers an editor keeps): far more than cameras and editors write for a small one.
    static constexpr std::uint64_t MostValueBytes = std::uint64_t(64) << 20;
    // And per byte of the picture's samples, for the layers of a large one.
    static constexpr std::uint64_t MostValueBytesPerPictureByte = 16;
    // The picture lies in the first directory; the others (pages, reduced copies, an
    // editor's layers) are only counted, up to this many, far more than a photo's file holds.
    static constexpr int MostDirectories = 256;
    // libtiff refuses a directory of more entries as no directory at all.
    static constexpr std::uint64_t MostEntries = 4096;

    // The layout of the file's directories: classic TIFF or BigTIFF, in either byte order.
    struct Layout
    {
        bool bigTiff = false;
        bool bigEndian = false;
    };
    // An entry of a directory as the file holds it.
    struct Entry
    {
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint64_t count = 0;
        // Where its values lie in the file: in the entry's own field when they fit there.
        std::uint64_t valuesAt = 0;
        // The values' size in bytes, saturated; 0 for a type libtiff passes over.
        std::uint64_t valueBytes = 0;
        // The first value, read as unsigned, where the values lie in the entry's own field.
        std::uint64_t firstValue = 0;
    };

    // Reads the header and the first directory, and counts the directories chained after
    // it. Throws ImageCodecError: TooLarge when the values of the first directory take more
    // than MostValueBytes and MostValueBytesPerPictureByte allow for the picture it
    // declares, Cancelled as soon as cancel (null for none) is set. A file whose structure
    // this cannot read is left to libtiff to judge (no directories, no entries).
    static TiffDirectoryScan Read(int descriptor, const std::atomic<bool>* cancel);

    // The entries of the directory at offset, with the place of the next one in next;
    // empty, with next 0, when it does not fit in the file or holds more than MostEntries.
    static std::vector<Entry> ReadDirectory(int descriptor, const Layout& layout, std::uint64_t offset,
                                            std::uint64_t& next);
    // The bytes a directory of that many entries spans: its count, its entries and the
    // place of the next one.
    static std::uint64_t DirectoryBytes(const Layout& layout, std::uint64_t entries);
    // length bytes at offset; fewer when the file ends first.
    static std::vector<unsigned char> ReadBytes(int descriptor, std::uint64_t offset, std::size_t length);
    // An unsigned value of an entry of the first directory's kind (SHORT, LONG, IFD, LONG8,
    // IFD8) read from the file; false for another type, or where it cannot be read.
    static bool UnsignedValue(int descriptor, const Layout& layout, const Entry& entry, std::uint64_t& value);

    Layout layout;
    // Where the first directory lies; 0 when the file has no TIFF header.
    std::uint64_t firstDirectoryAt = 0;
    std::vector<Entry> firstDirectory;
    // The directories of the chain from the first, at most MostDirectories.
    int directories = 0;
};
