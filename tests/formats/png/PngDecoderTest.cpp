#include "formats/png/PngDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/xmp/XmpPacket.h"
#include "support/CancelledRows.h"
#include "support/StandardErrorCapture.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/TestPngFiles.h"
#include "support/TestXmpFiles.h"

namespace {

PngDecoder Open(const QString& path, const std::atomic<bool>* cancel = nullptr)
{
    return PngDecoder(OpenRegularFile(path), cancel);
}

// Every delivered sample, row after row.
std::vector<unsigned> DecodeSamples(PngDecoder& decoder)
{
    std::vector<unsigned> samples;
    int expectedRow = 0;
    const int perRow = decoder.Width() * decoder.Channels();
    decoder.ReadRows([&](int y, const unsigned char* row) {
        EXPECT_EQ(y, expectedRow++);
        samples.insert(samples.end(), row, row + perRow);
    });
    EXPECT_EQ(expectedRow, decoder.Height());
    return samples;
}

// The stored samples of pixel (x, y), as the fixture writer stores them.
std::vector<unsigned> Stored(const TestPngOptions& options, int x, int y, int channels)
{
    if (options.pixel)
        return options.pixel(x, y);
    std::vector<unsigned> samples;
    for (int c = 0; c < channels; ++c)
        samples.push_back(TestSample(x, y, c, (1u << options.bitDepth) - 1));
    return samples;
}

// What the decoder is to deliver for the file options describes: 8-bit samples, palettes
// looked up, grey of fewer bits scaled up, 16-bit samples rounded to the nearest 8-bit
// value, a transparent colour's pixels given alpha 0 and the rest 255.
std::vector<unsigned> Expected(const TestPngOptions& options, int storedChannels)
{
    const unsigned maximum = (1u << options.bitDepth) - 1;
    const auto eightBit = [&](unsigned value) {
        return options.bitDepth == 16 ? (value * 255 + 32895) >> 16 : value * 255 / maximum;
    };
    std::vector<unsigned> samples;
    for (int y = 0; y < options.height; ++y)
        for (int x = 0; x < options.width; ++x) {
            const std::vector<unsigned> stored = Stored(options, x, y, storedChannels);
            if (!options.palette.empty()) {
                const QRgb colour = options.palette.at(stored.at(0));
                samples.insert(samples.end(), {unsigned(qRed(colour)), unsigned(qGreen(colour)), unsigned(qBlue(colour))});
                if (qAlpha(options.palette.back()) != 255)
                    samples.push_back(unsigned(qAlpha(colour)));
                continue;
            }
            for (const unsigned value : stored)
                samples.push_back(eightBit(value));
            if (!options.transparent.empty())
                samples.push_back(stored == options.transparent ? 0 : 255);
        }
    return samples;
}

struct KindCase
{
    const char* name;
    TestPngOptions options;
    int storedChannels;
    int channels;
    bool grey;
};

TestPngOptions Kind(int colourType, int bitDepth)
{
    TestPngOptions options;
    options.width = 13;
    options.height = 11;
    options.colourType = colourType;
    options.bitDepth = bitDepth;
    return options;
}

TestPngOptions WithTransparent(TestPngOptions options, std::vector<unsigned> key)
{
    options.transparent = std::move(key);
    // Every pixel of the first column has the transparent colour.
    options.pixel = [options](int x, int y) {
        if (x == 0)
            return options.transparent;
        std::vector<unsigned> samples;
        for (std::size_t c = 0; c < options.transparent.size(); ++c)
            samples.push_back(TestSample(x, y, int(c), (1u << options.bitDepth) - 1));
        return samples;
    };
    return options;
}

TestPngOptions Palette(int bitDepth, bool alpha)
{
    TestPngOptions options = Kind(3, bitDepth);
    const int entries = 1 << std::min(bitDepth, 4);
    for (int i = 0; i < entries; ++i)
        options.palette.push_back(qRgba(20 * i, 255 - 15 * i, (70 * i) % 256, alpha ? 255 - 16 * i : 255));
    options.pixel = [entries](int x, int y) { return std::vector<unsigned>{unsigned((x + 3 * y) % entries)}; };
    return options;
}

TestPngOptions Interlaced(TestPngOptions options)
{
    options.interlaced = true;
    return options;
}

class PngKinds : public ::testing::TestWithParam<KindCase>
{
};

// Whatever a PNG stores, its rows arrive as 8-bit grey, grey and alpha, RGB or RGBA, with
// the values a viewer shows.
TEST_P(PngKinds, DeliverEightBitSamplesOfWhatTheFileStores)
{
    const KindCase& c = GetParam();
    TempFolder folder;
    WriteTestPng(folder.filePath("kind.png"), c.options);
    PngDecoder decoder = Open(folder.filePath("kind.png"));
    EXPECT_EQ(decoder.Width(), c.options.width);
    EXPECT_EQ(decoder.Height(), c.options.height);
    EXPECT_EQ(decoder.StoredBitDepth(), c.options.bitDepth);
    EXPECT_EQ(decoder.Interlaced(), c.options.interlaced);
    EXPECT_EQ(decoder.StoresGrey(), c.grey);
    ASSERT_EQ(decoder.Channels(), c.channels);
    EXPECT_EQ(decoder.HasAlpha(), c.channels == 2 || c.channels == 4);
    EXPECT_EQ(DecodeSamples(decoder), Expected(c.options, c.storedChannels));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, PngKinds,
    ::testing::Values(KindCase{"grey_8", Kind(0, 8), 1, 1, true}, KindCase{"grey_2", Kind(0, 2), 1, 1, true},
                      KindCase{"grey_4", Kind(0, 4), 1, 1, true}, KindCase{"grey_16", Kind(0, 16), 1, 1, true},
                      KindCase{"grey_with_a_transparent_grey", WithTransparent(Kind(0, 8), {77}), 1, 2, true},
                      KindCase{"grey_and_alpha_8", Kind(4, 8), 2, 2, true},
                      KindCase{"grey_and_alpha_16", Kind(4, 16), 2, 2, true}, KindCase{"rgb_8", Kind(2, 8), 3, 3, false},
                      KindCase{"rgb_16", Kind(2, 16), 3, 3, false},
                      KindCase{"rgb_with_a_transparent_colour", WithTransparent(Kind(2, 16), {1000, 2000, 3000}), 3,
                               4, false},
                      KindCase{"rgba_8", Kind(6, 8), 4, 4, false}, KindCase{"rgba_16", Kind(6, 16), 4, 4, false},
                      KindCase{"palette_4", Palette(4, false), 1, 3, false},
                      KindCase{"palette_8_with_alpha", Palette(8, true), 1, 4, false},
                      KindCase{"interlaced_rgba_8", Interlaced(Kind(6, 8)), 4, 4, false},
                      KindCase{"interlaced_grey_2", Interlaced(Kind(0, 2)), 1, 1, true},
                      KindCase{"interlaced_palette_with_alpha", Interlaced(Palette(8, true)), 1, 4, false}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// A PNG chunk: its length, type, data and checksum.
QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto appendNumber = [&chunk](unsigned long value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char(value >> shift & 0xFF));
    };
    appendNumber(static_cast<unsigned long>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk.append(typed);
    appendNumber(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size())));
    return chunk;
}

// A damaged or cut-off file fails with the reason in the error, never on the terminal:
// libpng's messages go nowhere else. A file that lacks only what follows its picture still
// gives every pixel.
TEST(PngDecoding, DamagedFilesFailWithTheReasonAndPrintNothing)
{
    TempFolder folder;
    TestPngOptions options = Kind(6, 8);
    options.width = 300;
    options.height = 200;
    WriteTestPng(folder.filePath("sound.png"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("sound.png"));
    const int data = sound.indexOf("IDAT");
    const int end = sound.indexOf("IEND");
    QByteArray badCrc = sound;
    badCrc[data + 10] = char(badCrc[data + 10] ^ 0x55);
    QByteArray badDepth = sound;
    badDepth[24] = 7;
    // A critical chunk no decoder knows, which may change what the pixels mean.
    QByteArray unknownCritical = sound;
    unknownCritical.insert(data - 4, Chunk("ZZZZ", "meaning"));
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* told; // the start of the error's text; null: every pixel arrives
    } cases[] = {
        {"cut_in_the_signature", sound.left(5), "the PNG file ends before its picture does"},
        {"cut_in_the_header", sound.left(20), "the PNG file ends before its picture does"},
        {"cut_half_way", sound.left(data + (end - data) / 2), "the PNG file ends before its picture does"},
        {"damaged_picture_data", badCrc, "the PNG file is damaged (IDAT: "},
        {"a_bit_depth_no_png_has", badDepth, "the PNG file is damaged (IHDR"},
        {"no_png_at_all", QByteArray("GIF89a and then some more bytes"), "the PNG file is damaged (Not a PNG file)"},
        {"an_unknown_critical_chunk", unknownCritical, "the PNG file is damaged (ZZZZ: "},
        {"without_its_end", sound.left(end - 4), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("damaged.png", c.bytes);
        StandardErrorCapture standardError;
        int rows = 0;
        try {
            PngDecoder decoder = Open(path);
            decoder.ReadRows([&](int, const unsigned char*) { ++rows; });
            EXPECT_EQ(c.told, nullptr) << "decoded " << rows << " rows";
            EXPECT_EQ(rows, options.height);
        } catch (const ImageCodecError& error) {
            ASSERT_NE(c.told, nullptr) << error.what();
            EXPECT_EQ(error.kind(), ImageCodecError::Kind::Corrupt);
            EXPECT_EQ(std::string(error.what()).rfind(c.told, 0), 0u) << error.what();
        }
        EXPECT_EQ(standardError.Text().toStdString(), "");
    }
}

// The bytes this process has read from files so far (the kernel's count, whatever the
// cache held).
qint64 BytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}

// A 16 x 16 grey PNG with the pieces of chunks given before its picture: each a chunk's
// whole bytes, or a header declaring length bytes, which the file then skips (a hole of a
// sparse file, as a hostile file holds gigabytes in a few kilobytes).
struct ChunkPiece
{
    QByteArray bytes;
    quint32 declared = 0;
};

void WriteWithChunksBeforePicture(const QString& path, const std::vector<ChunkPiece>& pieces, int times = 1)
{
    const QByteArray header = QByteArray::fromHex("00000010000000100800000000");
    QByteArray rows((16 + 1) * 16, '\0');
    QByteArray deflated(static_cast<int>(compressBound(static_cast<uLong>(rows.size()))), '\0');
    uLongf length = static_cast<uLongf>(deflated.size());
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &length, reinterpret_cast<const Bytef*>(rows.constData()),
              static_cast<uLong>(rows.size()), 9);
    deflated.truncate(static_cast<int>(length));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromHex("89504e470d0a1a0a") + Chunk("IHDR", header));
    for (int time = 0; time < times; ++time) {
        for (const ChunkPiece& piece : pieces) {
            file.write(piece.bytes);
            if (piece.declared > 0) {
                ASSERT_TRUE(file.seek(file.pos() + qint64(piece.declared) + 4));
            }
        }
    }
    file.write(Chunk("IDAT", deflated) + Chunk("IEND", QByteArray()));
}

// A chunk's header alone: its length and type.
QByteArray ChunkHeader(const char* type, quint32 length)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(length >> shift & 0xFF));
    return bytes + type;
}

// What lies before a PNG's picture is bounded: an optional chunk too large to be kept, or
// past the few megabytes all of them may hold, is passed over without reading it (libpng
// skips it a kilobyte at a time, seconds for the 2^31 - 1 bytes a header may declare); a
// critical one of such a length is damage, and more chunks than any program writes are
// refused. The file's XMP is still found after chunks passed over.
TEST(PngDecoding, ChunksBeforeThePictureAreReadWithinBounds)
{
    TempFolder folder;
    const quint32 longest = 0x7FFFFFFF;
    const QByteArray xmp = Chunk("iTXt", QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0')
                                             + TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>"));
    const QByteArray megabyte = Chunk("tEXt", QByteArray("Comment") + '\0' + QByteArray(1000 * 1000, 'x'));
    const struct
    {
        const char* name;
        std::vector<ChunkPiece> pieces;
        int times;
        const char* told; // the start of the error's text; null: read
    } cases[] = {
        {"a_text_of_2^31-1_bytes", {{ChunkHeader("tEXt", longest), longest}, {xmp}}, 1, nullptr},
        {"four_texts_of_2^31-1_bytes", {{ChunkHeader("tEXt", longest), longest}}, 4, nullptr},
        {"a_private_chunk_of_64_MB", {{ChunkHeader("prVt", 64 << 20), 64 << 20}, {xmp}}, 1, nullptr},
        {"texts_of_a_megabyte_past_the_total", {{megabyte}}, 12, nullptr},
        {"a_transparency_of_2^31-1_bytes", {{ChunkHeader("tRNS", longest), longest}}, 1, nullptr},
        {"a_palette_of_2^31-1_bytes", {{ChunkHeader("PLTE", longest), longest}}, 1,
         "the PNG file is damaged (PLTE: a chunk of 2147483647 bytes)"},
        {"ten_thousand_and_one_empty_texts", {{Chunk("tEXt", QByteArray())}}, 10001,
         "the PNG file holds more than 10000 chunks besides its picture data"},
        {"a_length_past_what_the_format_allows", {{ChunkHeader("tEXt", 0x80000000u), 0}}, 1,
         "the PNG file is damaged ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath("chunks.png");
        WriteWithChunksBeforePicture(path, c.pieces, c.times);
        const qint64 readBefore = BytesReadByThisProcess();
        StandardErrorCapture standardError;
        try {
            PngDecoder decoder = Open(path);
            int rows = 0;
            decoder.ReadRows([&](int, const unsigned char*) { ++rows; });
            EXPECT_EQ(c.told, nullptr);
            EXPECT_EQ(rows, 16);
            if (c.pieces.size() > 1) {
                EXPECT_TRUE(PhotoXmp::FromPacket(decoder.XmpText()).found);
            }
        } catch (const ImageCodecError& error) {
            ASSERT_NE(c.told, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind(c.told, 0), 0u) << error.what();
        }
        EXPECT_EQ(standardError.Text().toStdString(), "");
        EXPECT_LT(BytesReadByThisProcess() - readBefore, 9 << 20) << "bytes read";
    }
}

// The transparency and the XMP packet the picture is read with are read wherever they lie,
// after any amount of other optional chunks: past the total the others may hold, they still
// make the picture transparent and turned. One too large to be read is named, never
// dropped in silence.
TEST(PngDecoding, TheTransparencyAndTheXmpAreReadAfterAnyAmountOfOtherChunks)
{
    TempFolder folder;
    // Eight texts of a mebibyte each: all that optional chunks may hold, to the byte.
    const QByteArray mebibyte = Chunk("tEXt", QByteArray("Comment") + '\0' + QByteArray((1 << 20) - 8, 'x'));
    const QByteArray xmpKeyword = QByteArray("XML:com.adobe.xmp") + QByteArray(5, '\0');
    const QByteArray xmp = Chunk("iTXt", xmpKeyword + TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>"));
    // The picture is all black: a transparent black makes every pixel transparent.
    const QByteArray transparency = Chunk("tRNS", QByteArray(2, '\0'));
    const QByteArray largeXmp = Chunk(
        "iTXt", xmpKeyword + TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>") + QByteArray(1100 * 1000, ' '));
    const QByteArray largeTransparency = Chunk("tRNS", QByteArray(1100 * 1000, '\0'));
    const struct
    {
        const char* name;
        std::vector<ChunkPiece> after; // after eight mebibytes of texts
        bool transparent;
        bool turned;
        std::vector<std::string> passedOver;
    } cases[] = {
        {"both", {{transparency}, {xmp}}, true, true, {}},
        {"the_xmp_before_the_transparency", {{xmp}, {transparency}}, true, true, {}},
        {"a_second_xmp_past_the_total_is_not_read", {{xmp}, {xmp}, {transparency}}, true, true, {}},
        {"an_xmp_of_more_than_a_megabyte",
         {{transparency}, {largeXmp}},
         true,
         false,
         {"its XMP metadata (its orientation among it), a chunk of " + std::to_string(largeXmp.size() - 12)
          + " bytes, more than one may hold"}},
        {"a_transparency_of_more_than_a_megabyte",
         {{largeTransparency}, {xmp}},
         false,
         true,
         {"its transparency, a chunk of 1100000 bytes, more than one may hold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChunkPiece> pieces(8, ChunkPiece{mebibyte});
        pieces.insert(pieces.end(), c.after.begin(), c.after.end());
        const QString path = folder.filePath("late.png");
        WriteWithChunksBeforePicture(path, pieces);
        PngDecoder decoder = Open(path);
        decoder.ReadRows([](int, const unsigned char*) {});
        EXPECT_EQ(decoder.HasAlpha(), c.transparent);
        QByteArray orientation;
        PhotoXmp::FromPacket(decoder.XmpText()).packet.GetText("http://ns.adobe.com/tiff/1.0/", "Orientation", orientation);
        EXPECT_EQ(orientation.toStdString(), c.turned ? "6" : "");
        EXPECT_EQ(decoder.PassedOver(), c.passedOver);
    }
}

// The data of a picture may go on past its last row (a megabyte of a file can inflate to
// a gigabyte more): the rows are delivered without inflating it, so that where it is cut
// off, far past the picture, every row still arrives.
TEST(PngDecoding, DataPastThePictureIsNotInflated)
{
    TempFolder folder;
    const int side = 16;
    // Rows of black grey pixels, each with its filter byte, and then far more data than
    // they need, stored as it is so that the stream is as long as what it inflates to.
    const QByteArray rows((side + 1) * side + 300 * 1024, '\0');
    QByteArray deflated(static_cast<int>(compressBound(static_cast<uLong>(rows.size()))), '\0');
    uLongf length = static_cast<uLongf>(deflated.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &length,
                        reinterpret_cast<const Bytef*>(rows.constData()), static_cast<uLong>(rows.size()), 0),
              Z_OK);
    deflated.truncate(static_cast<int>(length));
    // 16 x 16 pixels of 8-bit grey, not interlaced.
    const QByteArray header = QByteArray::fromHex("00000010000000100800000000");
    const QByteArray start = QByteArray::fromHex("89504e470d0a1a0a") + Chunk("IHDR", header);
    const QByteArray whole = start + Chunk("IDAT", deflated) + Chunk("IEND", QByteArray());
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"whole", whole},
        {"cut_off_200_KB_past_the_picture", whole.left(start.size() + 200 * 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PngDecoder decoder = Open(folder.writeFile("long.png", c.bytes));
        ASSERT_EQ(decoder.Width(), side);
        int rows = 0;
        EXPECT_NO_THROW(decoder.ReadRows([&](int, const unsigned char* row) {
            ++rows;
            EXPECT_EQ(std::count(row, row + side, 0), side);
        }));
        EXPECT_EQ(rows, side);
    }
}

// A flag set before the file is opened, before the rows are read or by another thread
// while they arrive stops the decoding at the next read or row. An interlaced picture's
// rows arrive only after its last pass, so the flag stops it before any does.
TEST(PngDecoding, StopsWhenItsCancelFlagIsSet)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        bool interlaced;
        int rowThatSetsTheFlag; // -1: set before the rows are read
    } cases[] = {
        {"rows_arriving", false, 3},
        {"before_the_rows", false, -1},
        {"interlaced_before_the_rows", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPngOptions options = Kind(2, 8);
        options.height = 40;
        options.interlaced = c.interlaced;
        WriteTestPng(folder.filePath("picture.png"), options);
        const std::atomic<bool> before{true};
        EXPECT_THROW(Open(folder.filePath("picture.png"), &before), ImageCodecError);
        std::atomic<bool> cancel{false};
        PngDecoder decoder = Open(folder.filePath("picture.png"), &cancel);
        ExpectCancelledAfterRow(decoder, cancel, c.rowThatSetsTheFlag);
    }
}

// The XMP of an iTXt chunk is found before or after the picture's data, as writers place it,
// and after any number of other texts. No text is inflated: a few kilobytes of compressed
// texts would inflate to gigabytes, so a compressed packet, which PNG files never store,
// is not read.
TEST(PngDecoding, ReadsTheXmpOfItsTextChunk)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        bool after;
        int textsBefore;
        bool compressed;
    } cases[] = {
        {"before_the_picture", false, 0, false},
        {"after_the_picture", true, 0, false},
        {"after_2000_compressed_texts", false, 2000, false},
        {"compressed", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPngOptions options;
        options.xmp = TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>");
        options.xmpAfterPicture = c.after;
        options.xmpCompressed = c.compressed;
        options.textsBefore = c.textsBefore;
        WriteTestPng(folder.filePath("turned.png"), options);
        PngDecoder decoder = Open(folder.filePath("turned.png"));
        decoder.ReadRows([](int, const unsigned char*) {});
        const PhotoXmp xmp = PhotoXmp::FromPacket(decoder.XmpText());
        EXPECT_EQ(xmp.found, !c.compressed);
        QByteArray orientation;
        xmp.packet.GetText("http://ns.adobe.com/tiff/1.0/", "Orientation", orientation);
        EXPECT_EQ(orientation, c.compressed ? "" : "6");
    }
}

} // namespace

// The picture data may be split into pieces and deflated in blocks as an encoder likes, but
// not into millions of pieces, nor hold megabytes no picture of its size needs (empty
// pieces, empty deflate blocks): libpng would read and inflate through all of it, seconds
// for a 16 x 16 picture. Data split a byte a piece, or a row a piece, still reads.
TEST(PngDecoding, PictureDataFarLongerThanItsPixelsNeedIsRefused)
{
    TempFolder folder;
    const int side = 16;
    const QByteArray rows((side + 1) * side, '\0');
    QByteArray deflated(static_cast<int>(compressBound(static_cast<uLong>(rows.size()))), '\0');
    uLongf length = static_cast<uLongf>(deflated.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &length,
                        reinterpret_cast<const Bytef*>(rows.constData()), static_cast<uLong>(rows.size()), 9),
              Z_OK);
    deflated.truncate(static_cast<int>(length));
    QByteArray bytePieces;
    for (const char byte : deflated)
        bytePieces += Chunk("IDAT", QByteArray(1, byte));
    // Empty stored blocks of deflate (not final, length 0) after the zlib header: 2 MB that
    // inflate to nothing, then the rows' own blocks.
    QByteArray emptyBlocks;
    for (int b = 0; b < 400 * 1024; ++b)
        emptyBlocks += QByteArray::fromHex("000000ffff");
    const QByteArray padded = deflated.left(2) + emptyBlocks + deflated.mid(2);
    QByteArray emptyPieces;
    const QByteArray empty = Chunk("IDAT", QByteArray());
    for (int p = 0; p < 1000001; ++p)
        emptyPieces += empty;
    const QByteArray start =
        QByteArray::fromHex("89504e470d0a1a0a") + Chunk("IHDR", QByteArray::fromHex("00000010000000100800000000"));
    const struct
    {
        const char* name;
        QByteArray data; // the picture's chunks
        bool refused;
    } cases[] = {
        {"a_byte_a_piece", bytePieces, false},
        {"a_million_and_one_empty_pieces", emptyPieces + Chunk("IDAT", deflated), true},
        {"2_MB_of_empty_deflate_blocks", Chunk("IDAT", padded), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("pieces.png", start + c.data + Chunk("IEND", QByteArray()));
        StandardErrorCapture standardError;
        try {
            PngDecoder decoder = Open(path);
            int rows = 0;
            decoder.ReadRows([&](int, const unsigned char*) { ++rows; });
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(rows, side);
        } catch (const ImageCodecError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind("the PNG file's picture data is split into more pieces", 0), 0u)
                << error.what();
        }
        EXPECT_EQ(standardError.Text().toStdString(), "");
    }
}
