/*
 * Turns runs of bytes into unsigned numbers and back in either byte order, working by shifts so
 * that the machine's own order plays no part.
 */
#include "formats/metadata/ByteOrder.h"

std::uint64_t ByteOrder::Read(const unsigned char* bytes, int length, bool bigEndian)
{
    std::uint64_t value = 0;
    // The most significant byte goes in first: 01 02 gives 258 big-endian and 513 otherwise.
    for (int i = 0; i < length; ++i)
        value = value << 8 | bytes[bigEndian ? i : length - 1 - i];
    return value;
}

void ByteOrder::Write(unsigned char* bytes, std::uint64_t value, int length, bool bigEndian)
{
    for (int i = 0; i < length; ++i)
        bytes[bigEndian ? length - 1 - i : i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

QByteArray ByteOrder::Number(std::uint64_t value, int length, bool bigEndian)
{
    QByteArray bytes(length, '\0');
    Write(reinterpret_cast<unsigned char*>(bytes.data()), value, length, bigEndian);
    return bytes;
}

ByteOrder::Reader::Reader(const QByteArray& block, int start, bool bigEndian)
    : bytes_(reinterpret_cast<const unsigned char*>(block.constData())), size_(0), bigEndian_(bigEndian)
{
    // A start outside the block leaves the size 0, so that numbers read as 0.
    if (start >= 0 && start <= block.size()) {
        bytes_ += start;
        size_ = std::size_t(block.size() - start);
    }
}
