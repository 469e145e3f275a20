/*
 * Builds directories in memory as one growing run of bytes, with the places written in them
 * counted from base_ rather than from the start of the buffer. Values arrive most significant byte
 * first and are turned to the writer's order as they are laid out. A directory that points to
 * another needs that one's place, so the one pointed to is added first or its place worked out
 * beforehand. With a header, SetHeader comes once the first directory's place is known.
 */
#include "formats/tiff/TiffDirectoryWriter.h"

#include <algorithm>
#include <utility>

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/TiffType.h"

TiffField TiffField::Long(std::uint16_t tag, std::uint32_t value)
{
    return {tag, TiffType::LongType, 1, ByteOrder::Number(value, 4, true)};
}

QByteArray TiffField::FromOrder(const QByteArray& values, std::uint16_t type, bool bigEndian)
{
    const int bytes = int(TiffType::NumberBytes(type));
    if (bigEndian || bytes < 2)
        return values;
    // Turning each number serves both ways, to the most significant byte first and back.
    QByteArray turned = values;
    // With 2-byte numbers, 01 02 03 04 becomes 02 01 04 03. Bytes left over at the end that make
    // no whole number stay as they are.
    for (int at = 0; at + bytes <= turned.size(); at += bytes)
        std::reverse(turned.begin() + at, turned.begin() + at + bytes);
    return turned;
}

TiffDirectoryWriter::TiffDirectoryWriter(bool bigEndian, std::uint32_t base, bool withHeader)
    : bigEndian_(bigEndian), base_(base)
{
    // The zero holds the 4 bytes that SetHeader later overwrites at byte 4, so SetHeader is meant
    // for a writer made with a header.
    if (withHeader)
        bytes_ = QByteArray(bigEndian ? "MM" : "II") + ByteOrder::Number(TiffType::ClassicMagic, 2, bigEndian)
                 + ByteOrder::Number(0, 4, bigEndian);
}

void TiffDirectoryWriter::SetHeader(std::uint32_t firstDirectory)
{
    bytes_.replace(4, 4, ByteOrder::Number(firstDirectory, 4, bigEndian_));
}

std::uint32_t TiffDirectoryWriter::Add(const std::vector<TiffField>& fields, const std::vector<QByteArray>& keptEntries,
                                       std::uint32_t next)
{
    // Directories and values begin at even places, as readers expect.
    if (End() % 2)
        bytes_.append('\0');
    const std::uint32_t directory = End();
    const std::size_t count = fields.size() + keptEntries.size();
    // Values start behind the count, the entries and the next place: a directory at 102 with 2
    // entries puts them at 102 + 2 + 24 + 4 = 132, even because the directory is.
    std::uint32_t valuesAt = directory + 2 + std::uint32_t(count * TiffType::ClassicEntryBytes) + 4;
    std::vector<std::pair<std::uint16_t, QByteArray>> entries;
    QByteArray values;
    for (const TiffField& field : fields) {
        const QByteArray ordered = TiffField::FromOrder(field.values, field.type, bigEndian_);
        QByteArray entry = ByteOrder::Number(field.tag, 2, bigEndian_) + ByteOrder::Number(field.type, 2, bigEndian_)
                           + ByteOrder::Number(field.count, 4, bigEndian_);
        if (ordered.size() <= 4) {
            entry += ordered + QByteArray(4 - ordered.size(), '\0');
        } else {
            entry += ByteOrder::Number(valuesAt + std::uint32_t(values.size()), 4, bigEndian_);
            values += ordered;
            // Keeps the next value even: 5 bytes at 132 are padded to 6, and the next value goes
            // to 138.
            if (values.size() % 2)
                values.append('\0');
        }
        entries.emplace_back(field.tag, entry);
    }
    for (const QByteArray& kept : keptEntries) {
        // Kept entries are copied untouched, so they must already be in this writer's byte order.
        const auto tag = std::uint16_t(ByteOrder::Read(kept.constData(), 2, bigEndian_));
        entries.emplace_back(tag, kept);
    }
    // Sorting after the places are worked out is harmless, since they do not depend on the order
    // of the entries. Entries with equal tags stay in order, new fields before kept ones.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bytes_ += ByteOrder::Number(std::uint32_t(count), 2, bigEndian_);
    for (const auto& entry : entries)
        bytes_ += entry.second;
    bytes_ += ByteOrder::Number(next, 4, bigEndian_) + values;
    return directory;
}
