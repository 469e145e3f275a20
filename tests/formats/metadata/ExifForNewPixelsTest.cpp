#include <gtest/gtest.h>

#include <cstdint>

#include "formats/metadata/ExifForNewPixels.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

namespace {

constexpr int Header = 6; // "Exif\0\0"

// An Exif block laid out by hand, in either byte order: a first directory with the
// orientation and the Exif directory's place, an Exif directory with the sizes and maker
// notes (16 bytes of 0x11), and a thumbnail directory pointing at 40 bytes of 0xAB.
struct Layout
{
    int makerNotesAt;
    int thumbnailDirectoryAt;
    int thumbnailAt;
    int thumbnailLength;
    int length;
    bool bigEndian = false;
};

class BlockWriter
{
public:
    BlockWriter(int length, bool bigEndian) : tiff_(length, '\0'), bigEndian_(bigEndian) {}

    void Short(int at, unsigned value)
    {
        tiff_[at + (bigEndian_ ? 1 : 0)] = char(value & 0xFF);
        tiff_[at + (bigEndian_ ? 0 : 1)] = char((value >> 8) & 0xFF);
    }
    void Long(int at, unsigned value)
    {
        Short(at + (bigEndian_ ? 2 : 0), value & 0xFFFF);
        Short(at + (bigEndian_ ? 0 : 2), value >> 16);
    }
    void Entry(int at, unsigned tag, unsigned type, unsigned count, unsigned value)
    {
        Short(at, tag);
        Short(at + 2, type);
        Long(at + 4, count);
        if (type == 3 && count == 1)
            Short(at + 8, value);
        else
            Long(at + 8, value);
    }
    void Fill(int at, int length, char value) { tiff_.replace(at, length, QByteArray(length, value)); }
    QByteArray Block() const { return QByteArray("Exif\0\0", Header) + tiff_; }

private:
    QByteArray tiff_;
    bool bigEndian_;
};

QByteArray Block(const Layout& layout)
{
    BlockWriter w(layout.length, layout.bigEndian);
    w.Fill(0, 2, layout.bigEndian ? 'M' : 'I');
    w.Short(2, 42);
    w.Long(4, 8);
    w.Short(8, 2); // the first directory: 8 to 38
    w.Entry(10, 0x0112, 3, 1, 6);
    w.Entry(22, 0x8769, 4, 1, 38);
    w.Long(34, unsigned(layout.thumbnailDirectoryAt));
    w.Short(38, 3); // the Exif directory: 38 to 80
    w.Entry(40, 0xA002, 4, 1, 32);
    w.Entry(52, 0xA003, 3, 1, 16);
    w.Entry(64, 0x927C, 7, 16, unsigned(layout.makerNotesAt));
    const int t = layout.thumbnailDirectoryAt; // 30 bytes
    w.Short(t, 2);
    w.Entry(t + 2, 0x0201, 4, 1, unsigned(layout.thumbnailAt));
    w.Entry(t + 14, 0x0202, 4, 1, unsigned(layout.thumbnailLength));
    // A thumbnail said to lie over the header points at the header's own bytes.
    if (layout.thumbnailAt >= 8)
        w.Fill(layout.thumbnailAt, layout.thumbnailLength, char(0xAB));
    w.Fill(layout.makerNotesAt, 16, 0x11);
    return w.Block();
}

unsigned ReadShort(const QByteArray& block, int at, bool bigEndian)
{
    const auto a = static_cast<unsigned char>(block[Header + at]);
    const auto b = static_cast<unsigned char>(block[Header + at + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
}

unsigned ReadLong(const QByteArray& block, int at, bool bigEndian)
{
    const unsigned first = ReadShort(block, at, bigEndian);
    const unsigned second = ReadShort(block, at + 2, bigEndian);
    return bigEndian ? (first << 16) | second : (second << 16) | first;
}

struct ThumbnailCase
{
    const char* name;
    Layout layout;
    // The block's length afterwards, and whether the thumbnail's bytes were cleared.
    int length;
    bool cleared;
};

class ExifThumbnail : public ::testing::TestWithParam<ThumbnailCase>
{
};

// A 32 x 16 photo stored turned a quarter, saved upright at 8 x 16.
const ExifPixelChange Halved{32, 16, 6, 8, 16, 1};

TEST_P(ExifThumbnail, GoesWithoutMovingAnythingElse)
{
    const ThumbnailCase& c = GetParam();
    const bool big = c.layout.bigEndian;
    const QByteArray before = Block(c.layout);
    const QByteArray after = ExifForNewPixels(before, Halved);

    ASSERT_EQ(after.size(), Header + c.length);
    EXPECT_EQ(ReadShort(after, 18, big), 1u);       // orientation
    EXPECT_EQ(ReadLong(after, 34, big), 0u);        // no thumbnail directory
    EXPECT_EQ(ReadLong(after, 48, big), 8u);        // width, a LONG
    EXPECT_EQ(ReadShort(after, 60, big), 16u);      // height, a SHORT
    EXPECT_EQ(after.mid(Header + c.layout.makerNotesAt, 16), QByteArray(16, 0x11));
    // Everything else stays byte for byte where it was.
    for (int i = Header; i < after.size(); ++i) {
        const int at = i - Header;
        const bool changed = (at >= 18 && at < 20) || (at >= 34 && at < 38) || (at >= 48 && at < 52)
                             || (at >= 60 && at < 62);
        const bool thumbnail = (i >= Header + c.layout.thumbnailAt
                                && i < Header + c.layout.thumbnailAt + c.layout.thumbnailLength)
                               || (i >= Header + c.layout.thumbnailDirectoryAt
                                   && i < Header + c.layout.thumbnailDirectoryAt + 30);
        if (thumbnail && c.cleared) {
            ASSERT_EQ(after[i], '\0') << "byte " << i - Header;
        } else if (!changed) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i - Header;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ExifThumbnail,
    ::testing::Values(
        // The usual camera layout: the thumbnail last, so the block ends before it.
        ThumbnailCase{"at_the_end", {80, 100, 132, 40, 172}, 100, false},
        ThumbnailCase{"at_the_end_big_endian", {80, 100, 132, 40, 172, true}, 100, false},
        // Something follows it (a preview the maker notes point at): its bytes are cleared.
        ThumbnailCase{"before_other_data", {200, 100, 140, 40, 260}, 260, true},
        // A thumbnail said to lie on the maker notes is only unlinked.
        ThumbnailCase{"over_the_maker_notes", {200, 100, 200, 16, 260}, 260, false},
        // And so is one said to lie over the byte order and the first directory's place.
        ThumbnailCase{"over_the_header", {80, 100, 0, 8, 172}, 172, false}),
    CaseName());

TEST(ExifForNewPixels, ABlockCutAnywhereNeitherCrashesNorGrows)
{
    const QByteArray whole = Block({80, 100, 132, 40, 172});
    for (int length = 0; length <= whole.size(); ++length) {
        const QByteArray result = ExifForNewPixels(whole.left(length), Halved);
        EXPECT_LE(result.size(), length);
        // Refused until the header and the first directory's entry count are there.
        EXPECT_EQ(result.isEmpty(), length < Header + 10) << length;
    }
    EXPECT_TRUE(ExifForNewPixels(QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 40), Halved).isEmpty());
}

// A block as a metadata writer left it keeps the maker notes only where they were, byte for
// byte: their own offsets point into the block.
TEST(MakerNotesKept, OnlyWhereTheyWereByteForByte)
{
    const QByteArray original = Block({80, 100, 132, 40, 172});
    QByteArray changed = original;
    changed[Header + 80 + 3] = 0x22;
    QByteArray withoutNotes = original;
    withoutNotes[Header + 64] = char(0x86); // the entry's tag becomes a user comment
    const struct
    {
        const char* name;
        QByteArray written;
        QByteArray original;
        bool kept;
    } cases[] = {
        {"the same block", original, original, true},
        {"the copy describing new pixels", ExifForNewPixels(original, Halved), original, true},
        {"a byte of the notes changed", changed, original, false},
        {"the notes moved", Block({150, 100, 132, 16, 172}), original, false},
        {"the notes dropped", withoutNotes, original, false},
        {"no block written", QByteArray(), original, false},
        {"an original without notes", QByteArray(), withoutNotes, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakerNotesKept(c.written, c.original), c.kept) << c.name;
}

} // namespace
