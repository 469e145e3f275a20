/*
 * Walks a TIFF's structure with small positioned reads and turns it into a list of entries and a
 * count of directories. Read goes from the header to the first directory, weighs the declared size
 * of its values against the declared picture, and then follows the chain of next places. The
 * layout found in the header decides the width of the fields read after it, so it has to be filled
 * in before a directory is read. A structure that ends early stops the walk quietly with what was
 * found so far, while oversized values and a set cancel flag throw.
 */
#include "formats/tiff/TiffDirectoryScan.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <tiff.h>
#include <unistd.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/TiffType.h"

namespace {

constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();

// The sizes multiplied here come straight from the file, so a wrapped product could look small and
// pass the limit. Dividing first finds the overflow without causing it, and the test of b keeps
// that division from dividing by zero.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > Most / b ? Most : a * b;
}

// Stops at Most in the same way: with b = 10, an a above Most - 10 gives Most rather than a small
// wrapped sum.
std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > Most - b ? Most : a + b;
}

// Bytes of the file in its own byte order.
class Bytes
{
public:
    Bytes(std::vector<unsigned char> bytes, bool bigEndian) : bytes_(std::move(bytes)), bigEndian_(bigEndian) {}

    // The caller checks that length bytes from at are there; nothing is checked here.
    std::uint64_t Unsigned(std::size_t at, int length) const
    {
        return ByteOrder::Read(bytes_.data() + at, length, bigEndian_);
    }

private:
    std::vector<unsigned char> bytes_;
    bool bigEndian_;
};

// length bytes at offset; fewer when the file ends first.
std::vector<unsigned char> ReadAt(int descriptor, std::uint64_t offset, std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    std::size_t done = 0;
    // The offset may be any 64-bit number from the file, and one beyond off_t would turn negative
    // in the cast. Such an offset reads nothing and yields an empty result.
    while (done < length && offset <= std::uint64_t(std::numeric_limits<off_t>::max())) {
        const ssize_t got = ::pread(descriptor, bytes.data() + done, length - done, off_t(offset + done));
        // An interrupted read has moved nothing, so it is tried again; the end of the file and
        // other errors end the loop with the bytes gathered so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

// The bytes of an entry's count and of its value field: 4 each, 8 in BigTIFF; and of a
// directory's count of entries: 2, 8 in BigTIFF.
int FieldBytes(const TiffDirectoryScan::Layout& layout)
{
    return layout.bigTiff ? 8 : 4;
}

int CountBytes(const TiffDirectoryScan::Layout& layout)
{
    return layout.bigTiff ? 8 : 2;
}

// Tag and type take 2 bytes each, then come the count and the value field: 4 + 2 * 4 = 12 bytes in
// classic TIFF, 4 + 2 * 8 = 20 in BigTIFF.
std::size_t EntryBytes(const TiffDirectoryScan::Layout& layout)
{
    return 4 + 2 * std::size_t(FieldBytes(layout));
}

// The header's byte order, kind (classic or BigTIFF) and first directory's place; false
// for no TIFF header.
bool ReadHeader(int descriptor, TiffDirectoryScan::Layout& layout, std::uint64_t& first)
{
    // A classic header is 8 bytes and a BigTIFF one 16. The longer is asked for at once, and a
    // classic file of 8 to 15 bytes still passes.
    std::vector<unsigned char> header = ReadAt(descriptor, 0, 16);
    if (header.size() < 8 || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
        return false;
    layout.bigEndian = header[0] == 'M';
    // Taken before the header is moved into bytes, after which its size no longer tells.
    const bool complete = header.size() == 16;
    const Bytes bytes(std::move(header), layout.bigEndian);
    const std::uint64_t version = bytes.Unsigned(2, 2);
    layout.bigTiff = version == TiffType::BigTiffMagic;
    if (version != TiffType::ClassicMagic && !(layout.bigTiff && complete))
        return false;
    first = layout.bigTiff ? bytes.Unsigned(8, 8) : bytes.Unsigned(4, 4);
    return true;
}

// Reads the place of the directory after the one at offset into next; false where the
// directory cannot be read.
bool ReadNextDirectory(int descriptor, const TiffDirectoryScan::Layout& layout, std::uint64_t offset,
                       std::uint64_t& next)
{
    // Reads just the count and the place behind the entries, skipping the entries themselves, so a
    // long chain costs two small reads a directory. For a classic directory at 100 with 3 entries
    // the place lies at 100 + 2 + 36 = 138.
    const std::size_t countBytes = std::size_t(CountBytes(layout));
    const std::vector<unsigned char> countField = ReadAt(descriptor, offset, countBytes);
    if (countField.size() < countBytes)
        return false;
    const std::uint64_t count = Bytes(countField, layout.bigEndian).Unsigned(0, int(countBytes));
    // Bounding the count also keeps the product with the entry size small.
    if (count > TiffDirectoryScan::MostEntries)
        return false;
    const std::size_t fieldBytes = std::size_t(FieldBytes(layout));
    const std::vector<unsigned char> nextField =
        ReadAt(descriptor, offset + countBytes + count * EntryBytes(layout), fieldBytes);
    if (nextField.size() < fieldBytes)
        return false;
    next = Bytes(nextField, layout.bigEndian).Unsigned(0, int(fieldBytes));
    return true;
}

void LookAtCancel(const std::atomic<bool>* cancel)
{
    // Relaxed order is enough, as no other data is read on the strength of the flag.
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
}

// Throws TooLarge when the values of the first directory take far more than its picture
// could want.
void CheckValueBytes(const TiffDirectoryScan::Layout& layout, const std::vector<TiffDirectoryScan::Entry>& entries)
{
    std::uint64_t values = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t samples = 1;
    // Where the sizes of the samples are not given one for all, as large as photos have them.
    std::uint64_t sampleBytes = 2;
    for (const TiffDirectoryScan::Entry& entry : entries) {
        // Values too large for the entry's own field lie elsewhere and add to the total. The sizes
        // of the picture are looked for only among values held in the entry, since firstValue is
        // filled in only there.
        if (entry.valueBytes > std::uint64_t(FieldBytes(layout))) {
            values = SaturatingSum(values, entry.valueBytes);
            continue;
        }
        if (entry.valueBytes == 0)
            continue;
        const std::uint64_t value = entry.firstValue;
        if (entry.tag == TIFFTAG_IMAGEWIDTH)
            width = value;
        else if (entry.tag == TIFFTAG_IMAGELENGTH)
            height = value;
        else if (entry.tag == TIFFTAG_SAMPLESPERPIXEL)
            samples = value;
        else if (entry.tag == TIFFTAG_BITSPERSAMPLE && entry.count == 1)
            sampleBytes = (value + 7) / 8;
    }
    // For 8 x 8 pixels of 3 samples at 8 bits this is 192 bytes, which allows 16 * 192 = 3072
    // bytes of values on top of the fixed 64 MB. A missing width or height makes it 0 and leaves
    // the fixed part alone.
    const std::uint64_t picture =
        SaturatingProduct(SaturatingProduct(width, height), SaturatingProduct(samples, sampleBytes));
    if (values <= SaturatingSum(TiffDirectoryScan::MostValueBytes,
                                SaturatingProduct(picture, TiffDirectoryScan::MostValueBytesPerPictureByte)))
        return;
    throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                          "the TIFF file's first directory holds " + std::to_string(values >> 20)
                              + " MB of values, far more than its " + std::to_string(width) + " x "
                              + std::to_string(height) + " pixels carry");
}

} // namespace

std::uint64_t TiffDirectoryScan::DirectoryBytes(const Layout& layout, std::uint64_t entries)
{
    return std::uint64_t(CountBytes(layout)) + entries * EntryBytes(layout) + std::uint64_t(FieldBytes(layout));
}

std::vector<unsigned char> TiffDirectoryScan::ReadBytes(int descriptor, std::uint64_t offset, std::size_t length)
{
    return ReadAt(descriptor, offset, length);
}

std::vector<TiffDirectoryScan::Entry> TiffDirectoryScan::ReadDirectory(int descriptor, const Layout& layout,
                                                                       std::uint64_t offset, std::uint64_t& next)
{
    // Set first, so that each early return, and a directory cut short, ends the chain.
    next = 0;
    const std::size_t countBytes = std::size_t(CountBytes(layout));
    const std::size_t fieldBytes = std::size_t(FieldBytes(layout));
    const std::size_t entryBytes = EntryBytes(layout);
    const std::vector<unsigned char> countField = ReadAt(descriptor, offset, countBytes);
    if (countField.size() < countBytes)
        return {};
    const std::uint64_t count = Bytes(countField, layout.bigEndian).Unsigned(0, int(countBytes));
    // Checked before the allocation below, which therefore stays under 82 KB even in BigTIFF (4096
    // * 20 + 8 bytes).
    if (count > MostEntries)
        return {};
    // The entries and the next directory's place after them.
    const std::size_t wanted = std::size_t(count) * entryBytes + fieldBytes;
    const std::vector<unsigned char> read = ReadAt(descriptor, offset + countBytes, wanted);
    // Where the file ends inside the directory, the entries that are whole are kept and a partial
    // last one is dropped.
    const std::size_t entryCount = std::min<std::size_t>(read.size() / entryBytes, std::size_t(count));
    const Bytes directory(read, layout.bigEndian);
    if (read.size() == wanted)
        next = directory.Unsigned(std::size_t(count) * entryBytes, int(fieldBytes));
    std::vector<Entry> entries(entryCount);
    for (std::size_t e = 0; e < entryCount; ++e) {
        const std::size_t at = e * entryBytes;
        Entry& entry = entries[e];
        entry.tag = std::uint16_t(directory.Unsigned(at, 2));
        entry.type = std::uint16_t(directory.Unsigned(at + 2, 2));
        entry.count = directory.Unsigned(at + 4, int(fieldBytes));
        // A huge count saturates instead of wrapping, so it cannot pass for a value that fits in
        // the entry.
        entry.valueBytes = SaturatingProduct(entry.count, TiffType::Bytes(entry.type));
        const bool inEntry = entry.valueBytes <= fieldBytes;
        // In a classic directory at 8, the first entry begins at 10 and its value field at 10 + 4
        // + 4 = 18. Larger values have their place written in that field instead. The number read
        // below is as wide as its type, not the field: a big-endian SHORT 5 is stored as 00 05 00
        // 00, which would read as 327680 over all 4 bytes.
        entry.valuesAt = inEntry ? offset + countBytes + at + 4 + fieldBytes
                                 : directory.Unsigned(at + 4 + fieldBytes, int(fieldBytes));
        // A value inside its entry lies at the field's start.
        if (inEntry && entry.valueBytes > 0)
            entry.firstValue = directory.Unsigned(at + 4 + fieldBytes, int(TiffType::Bytes(entry.type)));
    }
    return entries;
}

bool TiffDirectoryScan::UnsignedValue(int descriptor, const Layout& layout, const Entry& entry, std::uint64_t& value)
{
    const std::uint64_t bytes = TiffType::Bytes(entry.type);
    // The 8-byte types count only in BigTIFF; in a classic file they are answered with false.
    const bool unsignedType =
        entry.type == TiffType::ShortType || entry.type == TiffType::LongType || entry.type == TiffType::IfdType
        || (layout.bigTiff && (entry.type == TiffType::Long8Type || entry.type == TiffType::Ifd8Type));
    if (!unsignedType || entry.count == 0)
        return false;
    if (entry.valueBytes <= std::uint64_t(FieldBytes(layout))) {
        value = entry.firstValue;
        return true;
    }
    // Only the first of the entry's values is read, however many it declares.
    const std::vector<unsigned char> read = ReadAt(descriptor, entry.valuesAt, std::size_t(bytes));
    if (read.size() < bytes)
        return false;
    value = Bytes(read, layout.bigEndian).Unsigned(0, int(bytes));
    return true;
}

TiffDirectoryScan TiffDirectoryScan::Read(int descriptor, const std::atomic<bool>* cancel)
{
    TiffDirectoryScan scan;
    LookAtCancel(cancel);
    std::uint64_t offset = 0;
    // Without a readable header the scan goes back with its defaults, and offset is not used.
    if (!ReadHeader(descriptor, scan.layout, offset))
        return scan;
    std::uint64_t next = 0;
    scan.firstDirectoryAt = offset;
    scan.firstDirectory = ReadDirectory(descriptor, scan.layout, offset, next);
    // Comes before the chain is walked, so a refused file costs no further reads.
    CheckValueBytes(scan.layout, scan.firstDirectory);
    scan.directories = scan.firstDirectory.empty() ? 0 : 1;
    // The bound also ends a chain that loops: a directory naming itself as the next is counted
    // until 256 is reached.
    while (next != 0 && scan.directories < MostDirectories) {
        LookAtCancel(cancel);
        // The offset is passed by value, so next can serve as both the place read from and the
        // result.
        if (!ReadNextDirectory(descriptor, scan.layout, next, next))
            break;
        ++scan.directories;
    }
    return scan;
}
