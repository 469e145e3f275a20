#include "platform/TiffDirectoryScan.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <tiff.h>
#include <unistd.h>
#include <vector>

#include "platform/ImageCodecError.h"

namespace {

// libtiff refuses a directory of more entries as no directory at all.
constexpr std::uint64_t MostEntries = 4096;

// The bytes one value of a TIFF type takes; 0 for a type libtiff passes over.
std::uint64_t TypeBytes(std::uint16_t type)
{
    switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
        return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return 8;
    default:
        return 0;
    }
}

constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > Most / b ? Most : a * b;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > Most - b ? Most : a + b;
}

// Bytes of the file in its own byte order.
class Bytes
{
public:
    Bytes(std::vector<unsigned char> bytes, bool bigEndian) : bytes_(std::move(bytes)), bigEndian_(bigEndian) {}

    std::uint64_t Unsigned(std::size_t at, int length) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i) {
            const std::uint64_t byte = bytes_[at + std::size_t(bigEndian_ ? i : length - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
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
    while (done < length && offset <= std::uint64_t(std::numeric_limits<off_t>::max())) {
        const ssize_t got = ::pread(descriptor, bytes.data() + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

struct Layout
{
    bool bigTiff;
    bool bigEndian;
    std::uint64_t directory;
};

// The header's byte order, kind (classic or BigTIFF) and first directory's place; false
// for no TIFF header.
bool ReadHeader(int descriptor, Layout& layout)
{
    std::vector<unsigned char> header = ReadAt(descriptor, 0, 16);
    if (header.size() < 8 || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
        return false;
    layout.bigEndian = header[0] == 'M';
    const bool complete = header.size() == 16;
    const Bytes bytes(std::move(header), layout.bigEndian);
    const std::uint64_t version = bytes.Unsigned(2, 2);
    layout.bigTiff = version == 43;
    if (version != 42 && !(layout.bigTiff && complete))
        return false;
    layout.directory = layout.bigTiff ? bytes.Unsigned(8, 8) : bytes.Unsigned(4, 4);
    return true;
}

} // namespace

void TiffDirectoryScan::Check(int descriptor)
{
    Layout layout{};
    if (!ReadHeader(descriptor, layout))
        return;
    // An entry's count and its value (or the value's place) take four bytes each, eight in
    // BigTIFF, after the tag and the type; the entries follow the directory's count, of
    // two bytes, eight in BigTIFF.
    const int fieldBytes = layout.bigTiff ? 8 : 4;
    const int countBytes = layout.bigTiff ? 8 : 2;
    const std::size_t entryBytes = 4 + 2 * std::size_t(fieldBytes);
    const std::vector<unsigned char> countField = ReadAt(descriptor, layout.directory, std::size_t(countBytes));
    if (countField.size() < std::size_t(countBytes))
        return;
    const std::uint64_t count = Bytes(countField, layout.bigEndian).Unsigned(0, countBytes);
    if (count > MostEntries)
        return;
    const std::vector<unsigned char> read =
        ReadAt(descriptor, layout.directory + std::uint64_t(countBytes), std::size_t(count) * entryBytes);
    const std::size_t entries = read.size() / entryBytes;
    const Bytes directory(read, layout.bigEndian);

    std::uint64_t values = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t samples = 1;
    // Where the sizes of the samples are not given one for all, as large as photos have them.
    std::uint64_t sampleBytes = 2;
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t at = e * entryBytes;
        const auto tag = std::uint16_t(directory.Unsigned(at, 2));
        const std::uint64_t typeBytes = TypeBytes(std::uint16_t(directory.Unsigned(at + 2, 2)));
        const std::uint64_t number = directory.Unsigned(at + 4, fieldBytes);
        const std::uint64_t bytes = SaturatingProduct(number, typeBytes);
        if (bytes > std::uint64_t(fieldBytes)) {
            values = SaturatingSum(values, bytes);
            continue;
        }
        if (typeBytes == 0)
            continue;
        // A value inside its entry lies at the field's start.
        const std::uint64_t value = directory.Unsigned(at + 4 + std::size_t(fieldBytes), int(typeBytes));
        if (tag == TIFFTAG_IMAGEWIDTH)
            width = value;
        else if (tag == TIFFTAG_IMAGELENGTH)
            height = value;
        else if (tag == TIFFTAG_SAMPLESPERPIXEL)
            samples = value;
        else if (tag == TIFFTAG_BITSPERSAMPLE && number == 1)
            sampleBytes = (value + 7) / 8;
    }
    const std::uint64_t picture =
        SaturatingProduct(SaturatingProduct(width, height), SaturatingProduct(samples, sampleBytes));
    if (values <= SaturatingSum(MostValueBytes, SaturatingProduct(picture, MostValueBytesPerPictureByte)))
        return;
    throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                          "the TIFF file's first directory holds " + std::to_string(values >> 20)
                              + " MB of values, far more than its " + std::to_string(width) + " x "
                              + std::to_string(height) + " pixels carry");
}
