#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>

#include "formats/metadata/ByteOrder.h"

// Every number read from a file's bytes goes through ByteOrder: a reader reads in the
// order it was given, from the start it was given, and never past the block's end, where a
// hostile file's offsets point.

namespace {

// Eight bytes that read differently in each order and at each offset.
const QByteArray Block("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

} // namespace

TEST(ByteOrderReader, ReadsEachWidthInEitherOrderFromItsStart)
{
    const struct
    {
        int start;
        bool bigEndian;
        std::size_t at;
        int length;
        std::uint64_t expected;
    } cases[] = {
        {0, true, 0, 1, 0x01},
        {0, true, 0, 2, 0x0102},
        {0, false, 0, 2, 0x0201},
        {0, true, 4, 4, 0x05060708},
        {0, false, 4, 4, 0x08070605},
        {0, true, 0, 8, 0x0102030405060708},
        // Offsets count from the start given, not from the array's first byte.
        {3, true, 0, 2, 0x0405},
        {3, false, 1, 4, 0x08070605},
    };
    for (const auto& c : cases) {
        const ByteOrder::Reader reader(Block, c.start, c.bigEndian);
        EXPECT_EQ(reader.Number(c.at, c.length), c.expected)
            << "start " << c.start << ", at " << c.at << ", " << c.length << " bytes, big-endian " << c.bigEndian;
    }
    const ByteOrder::Reader bigEndian(Block, 0, true);
    EXPECT_EQ(bigEndian.Byte(7), 0x08u);
    EXPECT_EQ(bigEndian.Short(6), 0x0708u);
    EXPECT_EQ(bigEndian.Long(4), 0x05060708u);
}

TEST(ByteOrderReader, ANumberPastTheEndReadsAsZeroAndFitsSaysSoBeforehand)
{
    const struct
    {
        int start;
        std::size_t at;
        int length;
    } cases[] = {
        {0, 7, 2},           // one byte short at the end
        {0, 5, 4},           // a Long that begins inside and ends outside
        {0, 8, 1},           // just past the end
        {0, SIZE_MAX - 1, 4}, // an offset whose end wraps around
        {6, 0, 4},           // within the array, but not from the start given
        {9, 0, 1},           // a start past the end holds nothing
        {-1, 0, 1},          // and so does a start before the first byte
    };
    for (const auto& c : cases) {
        const ByteOrder::Reader reader(Block, c.start, true);
        EXPECT_FALSE(reader.Fits(c.at, std::size_t(c.length))) << "start " << c.start << ", at " << c.at;
        EXPECT_EQ(reader.Number(c.at, c.length), 0u) << "start " << c.start << ", at " << c.at;
    }
    EXPECT_EQ(ByteOrder::Reader(Block, 9, true).Size(), 0u);
    EXPECT_EQ(ByteOrder::Reader(Block, 6, true).Size(), 2u);
    EXPECT_TRUE(ByteOrder::Reader(Block, 6, true).Fits(0, 2));
}
