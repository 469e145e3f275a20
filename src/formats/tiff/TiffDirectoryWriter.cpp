#include "formats/tiff/TiffDirectoryWriter.h"

#include <algorithm>
#include <utility>

#include "formats/metadata/TiffBlock.h"

namespace {

// The bytes of one number of the type, which the byte order turns: a rational is two.
int NumberBytes(std::uint16_t type)
{
    switch (type) {
    case 5:  // RATIONAL
    case 10: // SRATIONAL
        return 4;
    default:
        return int(TiffBlock::TypeBytes(type));
    }
}

} // namespace

TiffField TiffField::Long(std::uint16_t tag, std::uint32_t value)
{
    return {tag, TiffBlock::LongType, 1, TiffDirectoryWriter::Number(value, 4, true)};
}

QByteArray TiffField::FromOrder(const QByteArray& values, std::uint16_t type, bool bigEndian)
{
    const int bytes = NumberBytes(type);
    if (bigEndian || bytes < 2)
        return values;
    // Turning each number serves both ways, to the most significant byte first and back.
    QByteArray turned = values;
    for (int at = 0; at + bytes <= turned.size(); at += bytes)
        std::reverse(turned.begin() + at, turned.begin() + at + bytes);
    return turned;
}

TiffDirectoryWriter::TiffDirectoryWriter(bool bigEndian, std::uint32_t base, bool withHeader)
    : bigEndian_(bigEndian), base_(base)
{
    if (withHeader)
        bytes_ = QByteArray(bigEndian ? "MM" : "II") + Number(42, 2, bigEndian) + Number(0, 4, bigEndian);
}

QByteArray TiffDirectoryWriter::Number(std::uint32_t value, int length, bool bigEndian)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[bigEndian ? length - 1 - i : i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

void TiffDirectoryWriter::SetHeader(std::uint32_t firstDirectory)
{
    bytes_.replace(4, 4, Number(firstDirectory, 4, bigEndian_));
}

std::uint32_t TiffDirectoryWriter::Add(const std::vector<TiffField>& fields, const std::vector<QByteArray>& keptEntries,
                                       std::uint32_t next)
{
    // Directories and values begin at even places, as readers expect.
    if (End() % 2)
        bytes_.append('\0');
    const std::uint32_t directory = End();
    const std::size_t count = fields.size() + keptEntries.size();
    std::uint32_t valuesAt = directory + 2 + std::uint32_t(count * TiffBlock::EntryLength) + 4;
    std::vector<std::pair<std::uint16_t, QByteArray>> entries;
    QByteArray values;
    for (const TiffField& field : fields) {
        const QByteArray ordered = TiffField::FromOrder(field.values, field.type, bigEndian_);
        QByteArray entry = Number(field.tag, 2, bigEndian_) + Number(field.type, 2, bigEndian_)
                           + Number(field.count, 4, bigEndian_);
        if (ordered.size() <= 4) {
            entry += ordered + QByteArray(4 - ordered.size(), '\0');
        } else {
            entry += Number(valuesAt + std::uint32_t(values.size()), 4, bigEndian_);
            values += ordered;
            if (values.size() % 2)
                values.append('\0');
        }
        entries.emplace_back(field.tag, entry);
    }
    for (const QByteArray& kept : keptEntries) {
        const auto tag = std::uint16_t(bigEndian_ ? (uchar(kept[0]) << 8 | uchar(kept[1]))
                                                  : (uchar(kept[1]) << 8 | uchar(kept[0])));
        entries.emplace_back(tag, kept);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bytes_ += Number(std::uint32_t(count), 2, bigEndian_);
    for (const auto& entry : entries)
        bytes_ += entry.second;
    bytes_ += Number(next, 4, bigEndian_) + values;
    return directory;
}
