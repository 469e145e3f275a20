#include "render/layers/LayerComposition.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/LoadTextureImageInternal.h"
#include "render/layers/TexturesFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "imaging/color/ColorModel.h"
#include "support/LedgerCapacity.h"
#include "support/RoomForTest.h"
#include "support/TempFolder.h"
#include "support/TestForeignPictures.h"
#include "support/TestImageFiles.h"
#include "support/TestPngFiles.h"
#include "support/TestXmpFiles.h"

namespace {

// Pixel (x, y) of the test pictures, 5 wide and 3 high: distinct in every channel.
QRgb Colour(int x, int y)
{
    return qRgba(40 * x + 10, 70 * y + 5, 200 - 30 * x, 255 - 60 * x - y);
}

int Gray(int x, int y)
{
    return 50 * x + 20 * y;
}

QImage Picture(QImage::Format format, const std::function<QRgb(int, int)>& pixel)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image.convertToFormat(format);
}

QImage GrayRamp()
{
    QImage image(5, 3, QImage::Format_Indexed8);
    for (int i = 0; i < 256; ++i)
        image.setColor(i, qRgb(i, i, i));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, static_cast<uint>(Gray(x, y)));
    return image;
}

QImage ColourPalette()
{
    QImage image(5, 3, QImage::Format_Indexed8);
    image.setColorCount(15);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            image.setColor(y * 5 + x, qRgb(qRed(Colour(x, y)), qGreen(Colour(x, y)), qBlue(Colour(x, y))));
            image.setPixel(x, y, static_cast<uint>(y * 5 + x));
        }
    }
    return image;
}

QRgb Opaque(int x, int y)
{
    return Colour(x, y) | 0xff000000u;
}

QRgb GrayPixel(int x, int y)
{
    return qRgb(Gray(x, y), Gray(x, y), Gray(x, y));
}

QRgb GrayWithAlpha(int x, int y)
{
    return qRgba(Gray(x, y), Gray(x, y), Gray(x, y), 100 + x);
}

std::vector<int> ColourSamples(int x, int y)
{
    return {qRed(Colour(x, y)), qGreen(Colour(x, y)), qBlue(Colour(x, y)), qAlpha(Colour(x, y))};
}

std::vector<int> OpaqueSamples(int x, int y)
{
    return {qRed(Colour(x, y)), qGreen(Colour(x, y)), qBlue(Colour(x, y))};
}

std::vector<int> GraySamples(int x, int y)
{
    return {Gray(x, y)};
}

std::vector<int> GrayAlphaSamples(int x, int y)
{
    return {Gray(x, y), 100 + x};
}

class TextureFolderTest : public ::testing::Test
{
protected:
    static QString SharedDataFolder() { return sharedData->path(); }

    void SetUp() override
    {
        QDir().mkpath(folder.filePath(QStringLiteral("Textures")));
        sharedData = &folder;
        SetSharedDataFolderQuery(&TextureFolderTest::SharedDataFolder);
    }
    void TearDown() override
    {
        SetSharedDataFolderQuery(nullptr);
        sharedData = nullptr;
    }

    QString SaveTexture(const QString& name, const QImage& image, const char* format = "PNG")
    {
        const QString path = folder.filePath(QStringLiteral("Textures/") + name);
        folder.writeFile(QStringLiteral("Textures/") + name, QByteArray());
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }

    // A JPEG texture of 48 x 32 RGB, 4,608 bytes, decoded beside a turned or grey copy of it
    // at most, written as Textures/paper.jpg; its path.
    QString WritePaper()
    {
        const QString path = folder.filePath(QStringLiteral("Textures/paper.jpg"));
        folder.writeFile(QStringLiteral("Textures/paper.jpg"), QByteArray());
        TestJpegOptions options;
        options.width = 48;
        options.height = 32;
        WriteTestJpeg(path, options);
        return path;
    }

    // One visible layer naming file, parsed from its text as a render would.
    static LayerComposition OneLayer(const QString& file, bool visible = true)
    {
        LayerComposition composition;
        composition.FromString(QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*%2*^*0*^*0").arg(file).arg(visible ? 1 : 0));
        return composition;
    }

    static bool IsSubstitute(const SingleLayer& layer)
    {
        const Image<unsigned char>& t = *layer.texture;
        if (t.Bounds() != IntRect(0, 0, 100, 100) || t.layout.totalChannels != 4 || !t.layout.hasAlpha)
            return false;
        for (int y = 0; y < 100; ++y)
            for (int i = 0; i < 400; ++i)
                if (t.PixelAddress(0, y)[i] != 0)
                    return false;
        return true;
    }

    TempFolder folder;
    static TempFolder* sharedData;
};

TempFolder* TextureFolderTest::sharedData = nullptr;

struct FileCase
{
    const char* what;
    std::function<QImage()> image;
    const char* format;
    int colourModel, colourChannels;
    bool alpha;
    // The expected samples of pixel (x, y), colour first, alpha last; null where the file
    // does not keep them exactly (a JPEG).
    std::function<std::vector<int>(int, int)> samples;
};

class TextureFileTest : public TextureFolderTest, public ::testing::WithParamInterface<FileCase> {};

// Whatever a file stores (grey, 16-bit samples, a palette, grey pixels in colour, alpha)
// reaches the layer as an 8-bit texture of its values, grey where every pixel is.
TEST_P(TextureFileTest, LoadsWithTheLayoutAndValuesOfItsPixels)
{
    const FileCase& c = GetParam();
    const QString name = QStringLiteral("texture.") + QString::fromLatin1(c.format).toLower();
    SaveTexture(name, c.image(), c.format);
    LayerComposition composition = OneLayer(name);
    composition.LoadTextures();
    const SingleLayer& layer = *composition.layers.front();
    ASSERT_TRUE(layer.textureLoaded) << c.what;
    EXPECT_TRUE(layer.visible) << c.what;
    EXPECT_EQ(layer.texture->Bounds(), IntRect(0, 0, 5, 3)) << c.what;
    EXPECT_EQ(layer.texture->layout.colourModel, c.colourModel) << c.what;
    EXPECT_EQ(layer.texture->layout.colourChannels, c.colourChannels) << c.what;
    EXPECT_EQ(layer.texture->layout.hasAlpha, c.alpha) << c.what;
    EXPECT_EQ(layer.texture->layout.totalChannels, c.colourChannels + (c.alpha ? 1 : 0)) << c.what;
    if (!c.samples)
        return;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::vector<int> expected = c.samples(x, y);
            for (std::size_t s = 0; s < expected.size(); ++s)
                ASSERT_EQ(layer.texture->PixelAddress(x, y)[s], expected[s]) << c.what << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextureFileTest,
    ::testing::Values(
        FileCase{"grey PNG", [] { return Picture(QImage::Format_Grayscale8, GrayPixel); }, "PNG", GrayModel, 1, false,
                 GraySamples},
        FileCase{"16-bit grey PNG", [] { return Picture(QImage::Format_Grayscale16, GrayPixel); }, "PNG", GrayModel,
                 1, false, GraySamples},
        FileCase{"grey palette ramp", GrayRamp, "PNG", GrayModel, 1, false, GraySamples},
        FileCase{"colour palette is expanded", ColourPalette, "PNG", RgbModel, 3, false, OpaqueSamples},
        FileCase{"RGB", [] { return Picture(QImage::Format_RGB32, Opaque); }, "PNG", RgbModel, 3, false,
                 OpaqueSamples},
        FileCase{"grey pixels in RGB", [] { return Picture(QImage::Format_RGB32, GrayPixel); }, "PNG", GrayModel, 1,
                 false, GraySamples},
        FileCase{"RGB with alpha", [] { return Picture(QImage::Format_ARGB32, Colour); }, "PNG", RgbModel, 3, true,
                 ColourSamples},
        FileCase{"16-bit colour PNG with alpha", [] { return Picture(QImage::Format_RGBA64, Colour); }, "PNG",
                 RgbModel, 3, true, ColourSamples},
        FileCase{"grey pixels with alpha", [] { return Picture(QImage::Format_ARGB32, GrayWithAlpha); }, "PNG",
                 GrayModel, 1, true, GrayAlphaSamples},
        FileCase{"colour JPEG", [] { return Picture(QImage::Format_RGB32, Opaque); }, "JPEG", RgbModel, 3, false,
                 nullptr},
        FileCase{"grey JPEG", [] { return Picture(QImage::Format_Grayscale8, GrayPixel); }, "JPEG", GrayModel, 1,
                 false, nullptr}));

// Pixels of one bit are read as the other depths are, widened to 8-bit samples: black and
// white grey, and a palette of two colours whose second is transparent (a frame's opening),
// interlaced or not.
TEST_F(TextureFolderTest, OneBitPngsAreReadAsTheOtherDepthsAre)
{
    const auto checkered = [](int x, int y) { return std::vector<unsigned>{unsigned((x + y) % 2)}; };
    const QRgb paper = qRgba(200, 180, 150, 255);
    const struct
    {
        const char* name;
        int colourType;
        bool interlaced;
        int channels;
        // The samples of a pixel whose stored bit is 0, then of one whose bit is 1.
        std::vector<int> zero, one;
    } cases[] = {
        {"bilevel.png", 0, false, 1, {0}, {255}},
        {"bilevel_interlaced.png", 0, true, 1, {0}, {255}},
        {"two_colours_one_clear.png", 3, false, 4, {200, 180, 150, 255}, {0, 0, 0, 0}},
        {"two_colours_one_clear_interlaced.png", 3, true, 4, {200, 180, 150, 255}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPngOptions options;
        options.width = 37;
        options.height = 21;
        options.bitDepth = 1;
        options.colourType = c.colourType;
        options.interlaced = c.interlaced;
        options.pixel = checkered;
        if (c.colourType == 3)
            options.palette = {paper, qRgba(0, 0, 0, 0)};
        WriteTestPng(folder.filePath(QStringLiteral("Textures/") + c.name), options);
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        ASSERT_EQ(LoadTextureImage(texture, folder.filePath(QStringLiteral("Textures/") + c.name), nullptr, &failure)
                      .Code(),
                  0)
            << failure.why.toStdString();
        ASSERT_EQ(texture->Bounds(), IntRect(0, 0, 37, 21));
        ASSERT_EQ(texture->layout.totalChannels, c.channels);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) {
                const std::vector<int>& expected = (x + y) % 2 ? c.one : c.zero;
                for (int s = 0; s < c.channels; ++s)
                    ASSERT_EQ(texture->PixelAddress(x, y)[s], expected[std::size_t(s)]) << x << "," << y << " " << s;
            }
    }
}

TEST_F(TextureFolderTest, LoadedTextureIsNotReadAgainUntilItsNameChanges)
{
    const QString path = SaveTexture(QStringLiteral("paper.png"), Picture(QImage::Format_RGB32, Opaque));
    LayerComposition composition = OneLayer(QStringLiteral("paper.png"));
    composition.LoadTextures();
    const boost::shared_ptr<Image<unsigned char>> first = composition.layers.front()->texture;
    ASSERT_TRUE(composition.layers.front()->textureLoaded);

    // Gone from disk: a second load must not touch the file.
    ASSERT_TRUE(QFile::remove(path));
    composition.FromString(OneLayer(QStringLiteral("paper.png")).ToString());
    composition.LoadTextures();
    EXPECT_EQ(composition.layers.front()->texture, first);
    EXPECT_TRUE(composition.layers.front()->visible);

    composition.FromString(OneLayer(QStringLiteral("other.png")).ToString());
    composition.LoadTextures();
    EXPECT_TRUE(IsSubstitute(*composition.layers.front()));
}

// A texture read without something of its own its file holds (an XMP packet too large to
// read, its orientation among it) is still used, and the composition names what it lacks
// as read in part, at every load that keeps it; one read whole is named nowhere.
TEST_F(TextureFolderTest, WhatATextureWasReadWithoutIsNamedBesideItsLayer)
{
    const struct
    {
        const char* name;
        int padding; // bytes after the packet in its chunk
        const char* told; // null: nothing
    } cases[] = {
        {"whole.png", 0, nullptr},
        {"large-xmp.png", 1100 * 1000, "the texture 'large-xmp.png' was read without its XMP metadata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPngOptions options;
        options.xmp = TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>") + QByteArray(c.padding, ' ');
        WriteTestPng(folder.filePath(QStringLiteral("Textures/") + c.name), options);
        LayerComposition composition = OneLayer(QString::fromLatin1(c.name));
        // The second load keeps the texture the first one read.
        for (const char* load : {"first load", "second load"}) {
            SCOPED_TRACE(load);
            composition.LoadTextures();
            ASSERT_TRUE(composition.layers.front()->textureLoaded);
            EXPECT_TRUE(composition.layers.front()->visible);
            const QStringList told = composition.LeftOut();
            EXPECT_EQ(composition.ReadInPart(), told);
            if (!c.told) {
                EXPECT_TRUE(told.isEmpty()) << qPrintable(told.join("; "));
                continue;
            }
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.front().startsWith(QString::fromLatin1(c.told))) << qPrintable(told.front());
        }
    }
}

struct FailureCase
{
    const char* what;
    const char* file;
    bool absolutePathsAllowed;
    // The start of what the composition says it left out.
    const char* told;
};

class TextureFailureTest : public TextureFolderTest, public ::testing::WithParamInterface<FailureCase> {};

// A texture that cannot or may not be read leaves the layer with the transparent
// substitute, switched off for this render and tried again at the next, and the
// composition says which file it left out and why.
TEST_P(TextureFailureTest, GivesTheTransparentSubstituteHidesTheLayerAndSaysWhy)
{
    const FailureCase& c = GetParam();
    SaveTexture(QStringLiteral("ok.png"), Picture(QImage::Format_RGB32, Opaque));
    folder.writeFile(QStringLiteral("Textures/empty.png"), QByteArray());
    folder.writeFile(QStringLiteral("Textures/broken.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    folder.writeFile(QStringLiteral("secret.png"), QByteArray());
    SaveTexture(QStringLiteral("Folder.png/inside.png"), Picture(QImage::Format_RGB32, Opaque));

    const QString file = QString::fromUtf8(c.file).replace(QStringLiteral("$ROOT"), folder.path());
    LayerComposition composition = OneLayer(file);
    composition.LoadTextures(c.absolutePathsAllowed ? LayerAbsolutePaths::Allowed : LayerAbsolutePaths::Refused);
    const SingleLayer& layer = *composition.layers.front();
    EXPECT_FALSE(layer.textureLoaded) << c.what;
    EXPECT_FALSE(layer.visible) << c.what;
    ASSERT_TRUE(layer.texture) << c.what;
    EXPECT_TRUE(IsSubstitute(layer)) << c.what;
    const QString told = QString::fromUtf8(c.told).replace(QStringLiteral("$ROOT"), folder.path());
    ASSERT_EQ(composition.LeftOut().size(), 1) << c.what;
    EXPECT_TRUE(composition.LeftOut().front().startsWith(told)) << composition.LeftOut().front().toStdString();

    composition.FromString(OneLayer(file).ToString());
    EXPECT_TRUE(composition.layers.front()->visible) << c.what << ": the next render tries again";
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextureFailureTest,
    ::testing::Values(
        FailureCase{"missing file", "missing.png", false, "the texture 'missing.png' cannot be found"},
        FailureCase{"empty file", "empty.png", false,
                    "the texture 'empty.png' cannot be read: it is neither a PNG nor a JPEG picture"},
        FailureCase{"broken file", "broken.png", false, "the texture 'broken.png' cannot be read: the PNG file "},
        FailureCase{"a folder", "Folder.png", false, "the texture 'Folder.png' cannot be found"},
        FailureCase{"climbing out of the folder", "../secret.png", false,
                    "the texture '../secret.png' lies outside the textures folder"},
        FailureCase{"absolute path where none is allowed", "$ROOT/Textures/ok.png", false,
                    "the texture '$ROOT/Textures/ok.png' lies outside the textures folder"},
        FailureCase{"missing absolute path", "$ROOT/nothing.png", true,
                    "the texture '$ROOT/nothing.png' cannot be found"}));

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: a few bytes are all it is run over.
quint32 PngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

void PutBigEndian(QByteArray& bytes, int at, quint32 value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (length - 1 - i))) & 0xffu);
}

// A PNG's bytes with its header claiming width x height, its pixels as they were.
QByteArray WithDeclaredPngSize(QByteArray bytes, int width, int height)
{
    // The IHDR chunk's data follows the signature, its length and its type; its CRC
    // covers the type and the data.
    PutBigEndian(bytes, 16, static_cast<quint32>(width), 4);
    PutBigEndian(bytes, 20, static_cast<quint32>(height), 4);
    PutBigEndian(bytes, 29, PngCrc(bytes.mid(12, 17)), 4);
    return bytes;
}

// A small file whose header claims width x height: the pixels stay those of the 5 x 3
// picture, as in a crafted file of a few hundred bytes. A JPEG's scan then holds coded
// bytes enough for the blocks of that size when asked (zeros, which nothing reads that far),
// as a file that only its size gives away.
QByteArray DeclaringSize(const char* format, int width, int height, bool dataForItsSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Picture(QImage::Format_RGB32, Opaque).save(&buffer, format));
    if (QByteArray(format) == "PNG") {
        bytes = WithDeclaredPngSize(bytes, width, height);
    } else {
        const int frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
        EXPECT_GE(frame, 0) << "no baseline frame header";
        PutBigEndian(bytes, frame + 5, static_cast<quint32>(height), 2);
        PutBigEndian(bytes, frame + 7, static_cast<quint32>(width), 2);
        // Colour sampled at half size: six blocks of a bit each at the least per 16 x 16.
        const qint64 blocks = 6 * qint64((width + 15) / 16) * ((height + 15) / 16);
        if (dataForItsSize)
            bytes.insert(bytes.size() - 2, QByteArray(int(blocks / 8 + 1), '\0'));
    }
    return bytes;
}

struct DeclaredSizeCase
{
    const char* format;
    int width, height;
    bool loads;
    // Whether the refusal is told as one for the size; a side past what the reader takes
    // at all, or a JPEG without the data for its size, leaves it unreadable instead.
    bool toldTooLarge;
    bool dataForItsSize = true;
};

class TextureDeclaredSizeTest : public TextureFolderTest, public ::testing::WithParamInterface<DeclaredSizeCase> {};

// A header claiming far more pixels than any texture has is refused from the header
// alone, before the reader allocates and decodes them (gigabytes and half a minute).
TEST_P(TextureDeclaredSizeTest, RefusesSizesNoTextureHasBeforeDecoding)
{
    const DeclaredSizeCase& c = GetParam();
    const QString what = QStringLiteral("%1 declaring %2 x %3").arg(c.format).arg(c.width).arg(c.height);
    const QString name = QStringLiteral("declared.") + QString::fromLatin1(c.format).toLower();
    folder.writeFile(QStringLiteral("Textures/") + name, DeclaringSize(c.format, c.width, c.height, c.dataForItsSize));

    boost::shared_ptr<Image<unsigned char>> texture;
    const int decodesBefore = TextureDecodesOfADeclaredSize();
    TextureFailure failure;
    const int result =
        LoadTextureImage(texture, folder.filePath(QStringLiteral("Textures/") + name), nullptr, &failure).Code();
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, c.loads ? 1 : 0) << what.toStdString();
    EXPECT_EQ(failure.why.contains(QLatin1String("more than the 64 megapixels a texture may have")), c.toldTooLarge)
        << what.toStdString() << ": " << failure.why.toStdString();
    if (!c.loads) {
        EXPECT_EQ(result, -1) << what.toStdString();
        return;
    }
    ASSERT_EQ(result, 0) << what.toStdString();
    EXPECT_EQ(texture->Bounds(), IntRect(0, 0, c.width, c.height)) << what.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Headers, TextureDeclaredSizeTest,
                         ::testing::Values(DeclaredSizeCase{"PNG", 5, 3, true, false},
                                           DeclaredSizeCase{"JPEG", 5, 3, true, false},
                                           DeclaredSizeCase{"PNG", 60000, 60000, false, true},
                                           DeclaredSizeCase{"PNG", 8193, 8192, false, true},
                                           DeclaredSizeCase{"JPEG", 58632, 5190, false, true},
                                           DeclaredSizeCase{"JPEG", 58632, 5190, false, false, false},
                                           DeclaredSizeCase{"JPEG", 65535, 65535, false, false, false}));

// A PNG's decoder inflates and unfilters every byte of pixels the file stores, however
// small the texture kept of them: a file that stores more than TextureBounds allows (a
// 64-megapixel picture of 16-bit samples: 537 MB from a file of half a megabyte), or an
// interlaced one, held whole in decoded samples before it is reduced, of more than half as
// much (a palette of four bits with transparency holds eight times what it stores), is
// refused from its header with what it holds, before anything is decoded.
TEST_F(TextureFolderTest, PngsStoringMoreThanATextureHoldsAreRefusedFromTheirHeader)
{
    const struct
    {
        const char* name;
        int colourType;
        int bitDepth;
        bool interlaced;
        int width, height;
        const char* told; // null: not refused for what it holds
    } cases[] = {
        {"deep.png", 6, 16, false, 8192, 8192,
         "its 8192 x 8192 pixels of 16-bit samples hold 537 MB, more than the 101 MB a texture may hold"},
        {"woven.png", 6, 8, true, 8192, 8192,
         "its 8192 x 8192 pixels of 8-bit samples, interlaced, hold 268 MB, more than the 50 MB a texture may hold"},
        {"woven_photo.png", 6, 8, true, 6000, 4001,
         "its 6000 x 4001 pixels of 8-bit samples, interlaced, hold 96 MB, more than the 50 MB a texture may hold"},
        {"woven_palette.png", 3, 4, true, 8192, 8192,
         "its 8192 x 8192 pixels of 4-bit samples, interlaced, hold 268 MB, more than the 50 MB a texture may hold"},
        {"deep_within.png", 6, 16, false, 4096, 3072, nullptr},
        {"largest.png", 6, 8, false, 8192, 3072, nullptr},
        // Widened to colour and alpha as they are read: 268 MB of samples, over two seconds.
        {"palette.png", 3, 4, false, 8192, 8192,
         "its 8192 x 8192 pixels of 4-bit samples widen to 268 MB as they are read, more than the 201 MB a texture "
         "may take"},
        {"bilevel_palette.png", 3, 1, false, 8192, 8192,
         "its 8192 x 8192 pixels of 1-bit samples widen to 268 MB as they are read, more than the 201 MB a texture "
         "may take"},
        {"palette_within.png", 3, 4, false, 7000, 7000, nullptr},
        {"bilevel_palette_within.png", 3, 1, false, 7000, 7000, nullptr},
        {"woven_within.png", 6, 8, true, 4096, 3072, nullptr},
        {"woven_palette_within.png", 3, 4, true, 4096, 3072, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPngOptions options;
        options.colourType = c.colourType;
        options.bitDepth = c.bitDepth;
        options.interlaced = c.interlaced;
        if (c.colourType == 3) {
            options.palette = {qRgba(200, 180, 150, 255), qRgba(0, 0, 0, 0)};
            options.pixel = [](int x, int) { return std::vector<unsigned>{unsigned(x % 2)}; };
        }
        WriteTestPng(folder.filePath("small.png"), options);
        const QString path = folder.writeFile(QStringLiteral("Textures/") + c.name,
                                              WithDeclaredPngSize(ReadFileBytes(folder.filePath("small.png")),
                                                                  c.width, c.height));
        const int decodesBefore = TextureDecodesOfADeclaredSize();
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        EXPECT_EQ(LoadTextureImage(texture, path, nullptr, &failure).Code(), -1) << "its data is a 5 x 3 picture's";
        if (!c.told) {
            EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, 1);
            continue;
        }
        const QString expected = QStringLiteral("the texture '%1' cannot be read: %2").arg(c.name, c.told);
        EXPECT_EQ(failure.why.toStdString(), expected.toStdString());
        EXPECT_TRUE(failure.lasting);
        EXPECT_EQ(TextureDecodesOfADeclaredSize(), decodesBefore);
    }
}

// Bytes that are a JPEG's are read by the program's own JPEG reader whatever the file's
// name, with every check a photo gets: a file of more segments than any camera writes is
// refused from its header, and the user told why; one whose data cannot fill its picture
// is left out as a damaged file; the decoding stops once its render is cancelled; a sound
// one reads the same whatever its name says.
TEST_F(TextureFolderTest, JpegBytesAreReadByTheProgramsOwnJpegReader)
{
    TestJpegOptions options;
    options.width = 64;
    options.height = 64;
    WriteTestJpeg(folder.filePath("sound.jpg"), options);
    const QByteArray sound = ReadFileBytes(folder.filePath("sound.jpg"));
    const QByteArray comments = sound.left(2) + JpegComment(0).repeated(2000) + sound.mid(2);
    options.arithmetic = true;
    WriteTestJpeg(folder.filePath("arithmetic.jpg"), options);
    // A flat grey 4000 x 4000 picture to libjpeg, with comments where its data would be.
    const QByteArray empty = WithFirstScanDataReplaced(
        WithDeclaredJpegSize(ReadFileBytes(folder.filePath("arithmetic.jpg")), 4000, 4000), JpegComment(60000));
    const std::atomic<bool> cancelled{true};
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool loads;
        const char* told; // the start of what the user is told, or null
        const std::atomic<bool>* cancel;
    } cases[] = {
        {"sound.png", sound, true, nullptr, nullptr},
        {"comments.jpg", comments, false,
         "the texture 'comments.jpg' cannot be read: the JPEG file holds more than 1000 segments", nullptr},
        {"comments.png", comments, false,
         "the texture 'comments.png' cannot be read: the JPEG file holds more than 1000 segments", nullptr},
        {"empty_scan.jpg", empty, false, nullptr, nullptr},
        {"cancelled.jpg", sound, false, nullptr, &cancelled},
    };
    boost::shared_ptr<Image<unsigned char>> expected;
    ASSERT_EQ(LoadTextureImage(expected, folder.filePath("sound.jpg")).Code(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile(QStringLiteral("Textures/") + c.name, c.bytes);
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        ASSERT_EQ(LoadTextureImage(texture, path, c.cancel, &failure).Code(), c.loads ? 0 : -1);
        EXPECT_TRUE(!c.told || failure.why.startsWith(QLatin1String(c.told))) << failure.why.toStdString();
        if (!c.loads)
            continue;
        ASSERT_EQ(texture->Bounds(), expected->Bounds());
        ASSERT_EQ(texture->layout.totalChannels, expected->layout.totalChannels);
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(std::memcmp(texture->PixelAddress(0, y), expected->PixelAddress(0, y), 64 * 3), 0) << y;
    }
}

// A JPEG whose decoding holds every coefficient of the whole picture at once (progressive,
// or a scan for each component, as CMYK files often are) holds two bytes for each of its
// samples at full size, whatever size it is read at: past TextureBounds it is refused from
// its header with what it would hold, before anything is decoded (a 64-megapixel file of 845
// KB held 600 MB for five seconds). One whose reading takes too long is refused alike: scans
// that pass over too many blocks, or too much data to decode. Within the bounds it is read.
TEST_F(TextureFolderTest, JpegsHoldingOrTakingMoreThanATextureMayAreRefusedFromTheirHeader)
{
    const auto made = [this](TestJpegOptions options) {
        options.width = options.height = 64;
        options.fullSizeColour = true;
        WriteTestJpeg(folder.filePath("made.jpg"), options);
        return ReadFileBytes(folder.filePath("made.jpg"));
    };
    TestJpegOptions progressive;
    progressive.progressive = true;
    TestJpegOptions cmyk = progressive;
    cmyk.components = 4;
    TestJpegOptions perComponent;
    perComponent.scanPerComponent = true;
    TestJpegOptions grey;
    grey.components = 1;
    TestJpegOptions greyArithmetic = grey;
    greyArithmetic.arithmetic = true;
    TestJpegOptions manyScans = progressive;
    manyScans.components = 1;
    manyScans.scanCount = 12;
    const struct
    {
        const char* name;
        QByteArray bytes;
        int width, height;
        const char* told; // null: read
        int dataBytes = 0; // 0: four bits for each block of the first component
        int fillBytes = 0; // 0xFF fill bytes after the data, which decoders read through
    } cases[] = {
        {"progressive.jpg", made(progressive), 8192, 4200,
         "its 8192 x 4200 pixels are stored in several scans over the whole picture (as in a progressive "
         "JPEG), and reading them holds all of them at once: 206 MB, more than the 201 MB a texture may hold"},
        {"progressive_cmyk.jpg", made(cmyk), 6144, 4200,
         "its 6144 x 4200 pixels are stored in several scans over the whole picture (as in a progressive "
         "JPEG), and reading them holds all of them at once: 206 MB, more than the 201 MB a texture may hold"},
        {"scan_per_component.jpg", made(perComponent), 8192, 4200,
         "its 8192 x 4200 pixels are stored in several scans over the whole picture (as in a progressive "
         "JPEG), and reading them holds all of them at once: 206 MB, more than the 201 MB a texture may hold"},
        {"twelve_scans_over_64_megapixels.jpg", made(manyScans), 8192, 8192,
         "its 8192 x 8192 pixels would take far longer to read than a texture may: their "},
        {"much_data.jpg", made(grey), 4096, 4096,
         "its 4096 x 4096 pixels would take far longer to read than a texture may: their ", 64 << 20},
        {"much_fill.jpg", made(grey), 4096, 4096,
         "its 4096 x 4096 pixels would take far longer to read than a texture may: their 67 MB of data are read in "
         "scans that pass over 262144 blocks of pixels in all", 0, 64 << 20},
        // Arithmetic-coded data takes its decoder many times as long a byte as Huffman-coded.
        {"huffman_data.jpg", made(grey), 4096, 4096, nullptr, 9 << 20},
        {"arithmetic_data.jpg", made(greyArithmetic), 4096, 4096,
         "its 4096 x 4096 pixels would take far longer to read than a texture may: their 9 MB of arithmetic-coded "
         "data are read in scans that pass over 262144 blocks of pixels in all", 9 << 20},
        // Small amounts are told in their own unit.
        {"twelve_scans_over_64_megapixels_of_little_data.jpg", made(manyScans), 8192, 8192,
         "its 8192 x 8192 pixels would take far longer to read than a texture may: their 200 KB of data are read in "
         "scans that pass over 12582912 blocks of pixels in all", 200'000},
        {"progressive_at_the_bound.jpg", made(progressive), 8192, 4096, nullptr},
        {"progressive_cmyk_of_a_large_photo.jpg", made(cmyk), 6000, 4000,
         "its 6000 x 4000 pixels would take far longer to read than a texture may: their "},
        {"progressive_cmyk_of_a_photo.jpg", made(cmyk), 4800, 3200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Coded data enough for the blocks of the size declared, as a file only its size gives away.
        QByteArray bytes = WithDeclaredJpegSize(c.bytes, c.width, c.height);
        bytes.insert(bytes.size() - 2, QByteArray(c.dataBytes ? c.dataBytes : c.width / 8 * (c.height / 8) / 2, '\x55')
                                           + QByteArray(c.fillBytes, '\xFF'));
        const QString path = folder.writeFile(QStringLiteral("Textures/") + c.name, bytes);
        const int decodesBefore = TextureDecodesOfADeclaredSize();
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        const int result = LoadTextureImage(texture, path, nullptr, &failure).Code();
        if (!c.told) {
            EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, 1) << failure.why.toStdString();
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(failure.why.startsWith(QStringLiteral("the texture '%1' cannot be read: %2").arg(c.name, c.told)))
            << failure.why.toStdString();
        EXPECT_TRUE(failure.lasting);
        EXPECT_EQ(TextureDecodesOfADeclaredSize(), decodesBefore);
    }
}

// A texture larger than any photo it is laid over is kept at the size of a large photo,
// its shape kept: a layer of a huge picture costs what one of a photo's size does.
TEST_F(TextureFolderTest, TexturesLargerThanALargePhotoAreReadReduced)
{
    const struct
    {
        const char* format;
        int width, height;
    } cases[] = {{"PNG", 8000, 3500}, {"JPEG", 9000, 4000}, {"PNG", 6000, 4000}};
    for (const auto& c : cases) {
        const QString what = QStringLiteral("%1 of %2 x %3").arg(c.format).arg(c.width).arg(c.height);
        SCOPED_TRACE(what.toStdString());
        QImage picture(c.width, c.height, QImage::Format_Grayscale8);
        picture.fill(90);
        const QString path = SaveTexture(QStringLiteral("large.") + QString::fromLatin1(c.format).toLower(), picture,
                                         c.format);
        boost::shared_ptr<Image<unsigned char>> texture;
        ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
        const IntRect bounds = texture->Bounds();
        EXPECT_LE(qint64(bounds.Width()) * bounds.Height(), qint64(6000) * 4000);
        EXPECT_GE(qint64(bounds.Width()) * bounds.Height(), qint64(5990) * 3990);
        EXPECT_NEAR(double(bounds.Width()) / bounds.Height(), double(c.width) / c.height, 0.01);
        EXPECT_EQ(texture->PixelAddress(bounds.Width() / 2, bounds.Height() / 2)[0], 90);
    }
}

// A texture larger than a large photo with alpha is reduced with its alpha weighing the
// colours, and kept with straight alpha: it takes the colours and alpha a smaller file of
// the same picture gives.
TEST_F(TextureFolderTest, ALargeTextureWithAlphaIsReadReducedWithItsColoursAndAlpha)
{
    TestPngOptions veil;
    veil.width = 6000;
    veil.height = 4001;
    veil.colourType = 6;
    veil.everywhere = {10, 200, 30, 128};
    WriteTestPng(folder.filePath("Textures/veil.png"), veil);
    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(LoadTextureImage(texture, folder.filePath("Textures/veil.png")).Code(), 0);
    const IntRect bounds = texture->Bounds();
    EXPECT_LE(qint64(bounds.Width()) * bounds.Height(), qint64(6000) * 4000);
    ASSERT_TRUE(texture->layout.hasAlpha);
    const unsigned char* middle = texture->PixelAddress(bounds.Width() / 2, bounds.Height() / 2);
    const int alpha = texture->layout.AlphaIndex();
    EXPECT_NEAR(middle[0], 10, 2);
    EXPECT_NEAR(middle[1], 200, 2);
    EXPECT_NEAR(middle[2], 30, 2);
    EXPECT_EQ(middle[alpha], 128);
}

// A texture counts among the pictures held for as long as it lives; one the machine has no
// room for beside what is held is not read (the layer is left out as for an unreadable file),
// and its decode never waits: it runs inside a render the GUI thread may be waiting for.
TEST_F(TextureFolderTest, ATextureIsCountedWhileItLivesAndNotReadWithoutRoom)
{
    const QString path = WritePaper();
    const LedgerCapacity capacity(100'000);
    PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();
    PhotoMemoryLedger::Reservation photo = ledger.Reserve(95'000, PhotoMemoryLedger::Hold::Shown, nullptr).reservation;

    boost::shared_ptr<Image<unsigned char>> texture;
    EXPECT_EQ(LoadTextureImage(texture, path).Code(), -1);
    EXPECT_EQ(ledger.Held(), 95'000u);

    photo = PhotoMemoryLedger::Reservation();
    ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
    EXPECT_EQ(texture->Bounds(), IntRect(0, 0, 48, 32));
    EXPECT_EQ(ledger.Held(), 4'608u);
    texture.reset();
    EXPECT_EQ(ledger.Held(), 0u);
}

// A texture refused for memory says so in the words a photo refused for memory is told in,
// naming what limits the memory: "this computer can spare" misled where a control group
// was what bound.
TEST_F(TextureFolderTest, ATextureRefusedForMemoryNamesWhatLimitsIt)
{
    const QString path = WritePaper();
    const struct
    {
        PhotoMemoryBudget::Limit limit;
        const char* named;
    } cases[] = {
        {PhotoMemoryBudget::Limit::SystemMemory, "the system has 5 KB of memory free now"},
        {PhotoMemoryBudget::Limit::ControlGroup, "the control group it runs in allows it 5 KB more now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const RoomForTest room(5'000, c.limit);
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        EXPECT_EQ(LoadTextureImage(texture, path, nullptr, &failure).Code(), -1);
        EXPECT_EQ(failure.why.toStdString(),
                  std::string("the texture 'paper.jpg' cannot be read: it would need about 9 KB of memory to read; ")
                      + c.named);
        EXPECT_FALSE(failure.lasting);
    }
}

// Pictures of any kind but PNG and JPEG, whatever they are named, are refused from their
// first bytes, before anything is decoded or counted, and the user learns what the file
// is: a 35-byte GIF of a 16000 x 16000 screen held a gigabyte through Qt's reader, a BMP of
// runs and an icon holding a far larger PNG than its directory says hundreds of megabytes.
TEST_F(TextureFolderTest, PicturesOfOtherKindsAreRefusedByTheirKindBeforeAnythingIsDecoded)
{
    TestPngOptions inner;
    inner.width = inner.height = 16384;
    inner.colourType = 0;
    inner.everywhere = {128};
    WriteTestPng(folder.filePath("inner.png"), inner);
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* is;
    } cases[] = {
        {"screen.gif", ScreenGif(16000, 16000), "a GIF picture"},
        {"screen.png", ScreenGif(16000, 16000), "a GIF picture"},
        {"runs.bmp", RunLengthBmp(8192, 8192), "a BMP picture"},
        {"icon.ico", IconHolding(ReadFileBytes(folder.filePath("inner.png"))), "an icon (ICO)"},
        {"drawing.xpm", QByteArray("/* XPM */\nstatic char* x[] = {\"16000 16000 1 1\"};"), "an XPM picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile(QStringLiteral("Textures/") + c.name, c.bytes);
        const LedgerCapacity capacity(1'000'000'000);
        const int decodesBefore = TextureDecodesOfADeclaredSize();
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        EXPECT_EQ(LoadTextureImage(texture, path, nullptr, &failure).Code(), -1);
        const QString told = QStringLiteral("the texture '%1' cannot be read: it is %2, and textures are read from "
                                            "PNG and JPEG files")
                                 .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.is));
        EXPECT_EQ(failure.why.toStdString(), told.toStdString());
        EXPECT_TRUE(failure.lasting);
        EXPECT_EQ(TextureDecodesOfADeclaredSize(), decodesBefore);
        EXPECT_EQ(LedgerCapacity::Ledger().MostHeld(), 0u);
    }
}

// A PNG larger than a large photo is reduced row by row as it is decoded: its read asks
// the memory ledger for room for the reduced texture and its copy, never for its own size
// (a 16-bit picture of 24 megapixels held 1.3 GB through Qt's reader). An interlaced
// one arrives in passes over the whole picture, which its read holds and counts, and is
// refused, with what it needs, where the ledger has no room for it.
TEST_F(TextureFolderTest, ALargePngIsReadWithinRoomForWhatItsDecodingHolds)
{
    // 6000 x 4001 is kept at 5999 x 4000: a texture of 48 MB in grey and alpha, its rows
    // of 11,998 bytes padded to whole 32-bit words.
    const std::uint64_t keptBytes = std::uint64_t(12000) * 4000;
    TestPngOptions deep;
    deep.width = 6000;
    deep.height = 4001;
    deep.colourType = 4;
    deep.bitDepth = 16;
    deep.everywhere = {90 * 257, 128 * 257};
    WriteTestPng(folder.filePath("Textures/deep.png"), deep);
    TestPngOptions interlaced = deep;
    interlaced.bitDepth = 8;
    interlaced.everywhere = {90, 128};
    interlaced.interlaced = true;
    WriteTestPng(folder.filePath("Textures/interlaced.png"), interlaced);
    const struct
    {
        const char* file;
        std::uint64_t room;
        bool loads;
    } cases[] = {
        {"deep.png", keptBytes * 23 / 10, true},
        {"interlaced.png", keptBytes * 23 / 10, false},
        {"interlaced.png", keptBytes * 33 / 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in " + std::to_string(c.room / 1'000'000) + " MB");
        const LedgerCapacity capacity(c.room);
        boost::shared_ptr<Image<unsigned char>> texture;
        TextureFailure failure;
        const int result = LoadTextureImage(texture, folder.filePath(QStringLiteral("Textures/") + c.file), nullptr,
                                            &failure)
                               .Code();
        if (!c.loads) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(failure.why.startsWith(QStringLiteral("the texture 'interlaced.png' cannot be read: it would "
                                                              "need about ")))
                << failure.why.toStdString();
            EXPECT_TRUE(failure.why.endsWith(QStringLiteral(" now"))) << failure.why.toStdString();
            EXPECT_FALSE(failure.lasting) << "there may be room at the next try";
            continue;
        }
        ASSERT_EQ(result, 0) << failure.why.toStdString();
        EXPECT_EQ(texture->Bounds(), IntRect(0, 0, 5999, 4000));
        const unsigned char* middle = texture->PixelAddress(3000, 2000);
        EXPECT_EQ(std::vector<int>(middle, middle + 2), std::vector<int>({90, 128}));
        EXPECT_EQ(LedgerCapacity::Ledger().Held(), keptBytes);
    }
}

// A texture cut off half way (a damaged download, a full disk) is left out with the reason,
// never printed on the terminal; the same file is not decoded again for the next tile or
// preview, only once it has changed.
TEST_F(TextureFolderTest, ACutOffTextureIsNamedAndReadAgainOnlyOnceItChanges)
{
    TestPngOptions options;
    options.width = 600;
    options.height = 400;
    WriteTestPng(folder.filePath("whole.png"), options);
    const QByteArray whole = ReadFileBytes(folder.filePath("whole.png"));
    folder.writeFile(QStringLiteral("Textures/frame.png"), whole.left(whole.size() / 2));
    LayerComposition composition = OneLayer(QStringLiteral("frame.png"));
    const int decodesBefore = TextureDecodesOfADeclaredSize();
    composition.LoadTextures();
    EXPECT_EQ(composition.LeftOut(),
              QStringList{"the texture 'frame.png' cannot be read: the PNG file ends before its picture does"});
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, 1);

    composition.FromString(OneLayer(QStringLiteral("frame.png")).ToString());
    composition.LoadTextures();
    EXPECT_EQ(composition.LeftOut().size(), 1);
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, 1) << "the damaged file was decoded again";

    folder.writeFile(QStringLiteral("Textures/frame.png"), whole);
    composition.FromString(OneLayer(QStringLiteral("frame.png")).ToString());
    composition.LoadTextures();
    EXPECT_TRUE(composition.LeftOut().isEmpty());
    EXPECT_TRUE(composition.layers.front()->textureLoaded);
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, 2);
}

struct OrientationCase
{
    int orientation;
    int width, height;
    // Where texture pixel (u, v) comes from in the file, given the file's size.
    std::function<QPoint(int u, int v, int w, int h)> from;
};

class TextureOrientationTest : public TextureFolderTest, public ::testing::WithParamInterface<OrientationCase> {};

// The file is 48 x 32 in four coloured quadrants; each texture pixel must carry the colour
// of the file pixel the turn brings there. Mirrored orientations are not turned.
TEST_P(TextureOrientationTest, TurnsByTheOrientationInTheMetadata)
{
    const OrientationCase& c = GetParam();
    const int w = 48, h = 32;
    const QString path = folder.filePath(QStringLiteral("Textures/turned.jpg"));
    folder.writeFile(QStringLiteral("Textures/turned.jpg"), QByteArray());
    TestJpegOptions options;
    options.width = w;
    options.height = h;
    WriteTestJpeg(path, options);
    WriteTestOrientation(path, c.orientation);

    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
    ASSERT_EQ(texture->Bounds(), IntRect(0, 0, c.width, c.height)) << "orientation " << c.orientation;
    for (int v = 0; v < c.height; ++v) {
        for (int u = 0; u < c.width; ++u) {
            const QPoint p = c.from(u, v, w, h);
            if (NearTestJpegEdge(p.x(), p.y(), w, h))
                continue;
            for (int s = 0; s < 3; ++s)
                ASSERT_NEAR(texture->PixelAddress(u, v)[s], TestJpegSample(p.x(), p.y(), s, w, h), 6)
                    << "orientation " << c.orientation << " at " << u << "," << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, TextureOrientationTest,
    ::testing::Values(OrientationCase{1, 48, 32, [](int u, int v, int, int) { return QPoint(u, v); }},
                      OrientationCase{3, 48, 32, [](int u, int v, int w, int h) { return QPoint(w - 1 - u, h - 1 - v); }},
                      // The top row is the file's left column read from bottom to top.
                      OrientationCase{6, 32, 48, [](int u, int v, int, int h) { return QPoint(v, h - 1 - u); }},
                      OrientationCase{8, 32, 48, [](int u, int v, int w, int) { return QPoint(w - 1 - v, u); }},
                      OrientationCase{5, 48, 32, [](int u, int v, int, int) { return QPoint(u, v); }}));

// A picture that Qt's reader reads takes its metadata from the bytes the reader read: a
// packet past the picture's end, here after a hole of half a gigabyte that a sparse file
// holds at no cost, is none of the texture's, and the rest of the file is never read.
TEST_F(TextureFolderTest, APngsMetadataIsLookedForInThePictureAlone)
{
    const QString path = SaveTexture(QStringLiteral("tail.png"), QImage(8, 4, QImage::Format_RGB32));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 afterHole = file.size() + (qint64(512) << 20);
    ASSERT_TRUE(file.resize(afterHole) && file.seek(afterHole));
    const QByteArray turned = TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>");
    ASSERT_EQ(file.write(turned), turned.size());
    file.close();

    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
    EXPECT_EQ(texture->Bounds(), IntRect(0, 0, 8, 4));
}

// A PNG is turned by the orientation of the XMP in its text chunk, which writers place
// before or after the picture's data.
TEST_F(TextureFolderTest, APngIsTurnedByTheOrientationOfItsXmp)
{
    TestPngOptions options;
    options.width = 6;
    options.height = 4;
    options.xmp = TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>");
    options.xmpAfterPicture = true;
    WriteTestPng(folder.filePath("Textures/turned.png"), options);
    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(LoadTextureImage(texture, folder.filePath("Textures/turned.png")).Code(), 0);
    ASSERT_EQ(texture->Bounds(), IntRect(0, 0, 4, 6));
    // The top row is the file's left column read from bottom to top.
    for (int u = 0; u < 4; ++u)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(texture->PixelAddress(u, 0)[c], TestSample(0, 3 - u, c, 255)) << u << " " << c;
}

// A setting may name one file in every layer: it is read once and its pixels are shared,
// whether it reads or not, and a layer that loaded it before lends it to the new ones.
TEST_F(TextureFolderTest, LayersNamingOneFileShareOneRead)
{
    SaveTexture(QStringLiteral("paper.png"), Picture(QImage::Format_RGB32, Opaque));
    const auto layersOf = [](const QString& file, int count) {
        QStringList fields{QString::number(count), QStringLiteral("0")};
        for (int i = 0; i < count; ++i)
            fields << QStringLiteral("0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(file);
        LayerComposition composition;
        composition.FromString(fields.join(QStringLiteral("*^*")));
        return composition;
    };
    const struct
    {
        const char* what;
        QString file;
        bool reads;
    } cases[] = {
        {"a texture", QStringLiteral("paper.png"), true},
        {"a missing file", QStringLiteral("gone.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayerComposition composition = layersOf(c.file, LayerComposition::MaxLayerCount);
        composition.LoadTextures();
        for (const boost::shared_ptr<SingleLayer>& layer : composition.layers) {
            EXPECT_EQ(layer->texture, composition.layers.front()->texture);
            EXPECT_EQ(layer->textureLoaded, c.reads);
            EXPECT_EQ(layer->visible, c.reads);
        }
    }

    LayerComposition growing = layersOf(QStringLiteral("paper.png"), 1);
    growing.LoadTextures();
    growing.FromString(layersOf(QStringLiteral("paper.png"), 3).ToString());
    growing.LoadTextures();
    for (const boost::shared_ptr<SingleLayer>& layer : growing.layers)
        EXPECT_EQ(layer->texture, growing.layers.front()->texture);
}

TEST_F(TextureFolderTest, AbsolutePathsLoadWhereAllowedAndInvisibleLayersNotAtAll)
{
    const QString path = SaveTexture(QStringLiteral("photo.png"), Picture(QImage::Format_RGB32, Opaque));
    LayerComposition exposure = OneLayer(path);
    exposure.LoadTextures(LayerAbsolutePaths::Allowed);
    EXPECT_TRUE(exposure.layers.front()->textureLoaded);

    LayerComposition hidden = OneLayer(QStringLiteral("photo.png"), false);
    hidden.LoadTextures();
    EXPECT_FALSE(hidden.layers.front()->textureLoaded);
    EXPECT_FALSE(hidden.layers.front()->texture);
}

} // namespace
