#include "render/layers/ConvertQImageToTexture.h"
#include "render/layers/LayerComposition.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/LoadTextureImageInternal.h"
#include "render/layers/TexturesFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "imaging/ColorModel.h"
#include "support/LedgerCapacity.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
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

struct ConvertCase
{
    const char* what;
    std::function<QImage()> image;
    int result;
    int colourModel, colourChannels;
    bool alpha;
    // The expected samples of pixel (x, y), colour first, alpha last.
    std::function<std::vector<int>(int, int)> samples;
};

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

class ConvertQImageToTextureTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertQImageToTextureTest, GivesEightBitGrayOrRgbWithAlphaWhenPresent)
{
    const ConvertCase& c = GetParam();
    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(ConvertQImageToTexture(c.image(), texture).Code(), c.result) << c.what;
    if (c.result != 0)
        return;
    ASSERT_TRUE(texture) << c.what;
    EXPECT_EQ(texture->Bounds(), IntRect(0, 0, 5, 3)) << c.what;
    EXPECT_EQ(texture->layout.colourModel, c.colourModel) << c.what;
    EXPECT_EQ(texture->layout.colourChannels, c.colourChannels) << c.what;
    EXPECT_EQ(texture->layout.hasAlpha, c.alpha) << c.what;
    EXPECT_EQ(texture->layout.totalChannels, c.colourChannels + (c.alpha ? 1 : 0)) << c.what;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::vector<int> expected = c.samples(x, y);
            for (std::size_t s = 0; s < expected.size(); ++s)
                ASSERT_EQ(texture->PixelAddress(x, y)[s], expected[s]) << c.what << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertQImageToTextureTest,
    ::testing::Values(
        ConvertCase{"grey palette ramp", GrayRamp, 0, GrayModel, 1, false, GraySamples},
        ConvertCase{"colour palette is expanded", ColourPalette, 0, RgbModel, 3, false, OpaqueSamples},
        ConvertCase{"Qt 5 grey", [] { return Picture(QImage::Format_Grayscale8, GrayPixel); }, 0, GrayModel, 1, false,
                    GraySamples},
        ConvertCase{"16-bit grey", [] { return Picture(QImage::Format_Grayscale16, GrayPixel); }, 0, GrayModel, 1,
                    false, GraySamples},
        ConvertCase{"RGB", [] { return Picture(QImage::Format_RGB32, Opaque); }, 0, RgbModel, 3, false,
                    OpaqueSamples},
        ConvertCase{"grey pixels in RGB", [] { return Picture(QImage::Format_RGB32, GrayPixel); }, 0, GrayModel, 1,
                    false, GraySamples},
        ConvertCase{"RGB with alpha", [] { return Picture(QImage::Format_ARGB32, Colour); }, 0, RgbModel, 3, true,
                    ColourSamples},
        ConvertCase{"grey pixels with alpha", [] { return Picture(QImage::Format_ARGB32, GrayWithAlpha); }, 0,
                    GrayModel, 1, true, GrayAlphaSamples},
        ConvertCase{"64-bit RGB with alpha", [] { return Picture(QImage::Format_RGBA64, Colour); }, 0, RgbModel, 3,
                    true, ColourSamples},
        ConvertCase{"byte-ordered RGB", [] { return Picture(QImage::Format_RGB888, Opaque); }, 0, RgbModel, 3, false,
                    OpaqueSamples},
        ConvertCase{"premultiplied", [] { return Picture(QImage::Format_ARGB32_Premultiplied, Colour); }, -1, 0, 0,
                    false, nullptr},
        ConvertCase{"one bit", [] { return Picture(QImage::Format_Mono, Opaque); }, -1, 0, 0, false, nullptr},
        ConvertCase{"16-bit 5-6-5", [] { return Picture(QImage::Format_RGB16, Opaque); }, -1, 0, 0, false, nullptr},
        ConvertCase{"no image", [] { return QImage(); }, -1, 0, 0, false, nullptr}));

class TextureFolderTest : public ::testing::Test
{
protected:
    static QString SharedDataFolder() { return sharedData->path(); }

    void SetUp() override
    {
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
};

class TextureFileTest : public TextureFolderTest, public ::testing::WithParamInterface<FileCase> {};

// What Qt 5 decodes from files (grey PNGs and JPEGs as grey, 16-bit PNGs as 64-bit) must
// reach the layer as a texture, not as the substitute.
TEST_P(TextureFileTest, LoadsWithTheLayoutOfItsPixels)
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
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextureFileTest,
    ::testing::Values(
        FileCase{"grey PNG", [] { return Picture(QImage::Format_Grayscale8, GrayPixel); }, "PNG", GrayModel, 1, false},
        FileCase{"16-bit grey PNG", [] { return Picture(QImage::Format_Grayscale16, GrayPixel); }, "PNG", GrayModel,
                 1, false},
        FileCase{"16-bit colour PNG with alpha", [] { return Picture(QImage::Format_RGBA64, Colour); }, "PNG",
                 RgbModel, 3, true},
        FileCase{"palette PNG", ColourPalette, "PNG", RgbModel, 3, false},
        FileCase{"grey pixels with alpha", [] { return Picture(QImage::Format_ARGB32, GrayWithAlpha); }, "PNG",
                 GrayModel, 1, true},
        FileCase{"colour JPEG through the image plug-in", [] { return Picture(QImage::Format_RGB32, Opaque); }, "JPEG",
                 RgbModel, 3, false},
        FileCase{"grey JPEG", [] { return Picture(QImage::Format_Grayscale8, GrayPixel); }, "JPEG", GrayModel, 1,
                 false}));

TEST_F(TextureFolderTest, GreyPngKeepsItsValues)
{
    SaveTexture(QStringLiteral("gray.png"), Picture(QImage::Format_Grayscale8, GrayPixel));
    LayerComposition composition = OneLayer(QStringLiteral("gray.png"));
    composition.LoadTextures();
    const Image<unsigned char>& texture = *composition.layers.front()->texture;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(texture.PixelAddress(x, y)[0], Gray(x, y));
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

struct FailureCase
{
    const char* what;
    const char* file;
    bool absolutePathsAllowed;
};

class TextureFailureTest : public TextureFolderTest, public ::testing::WithParamInterface<FailureCase> {};

// A texture that cannot or may not be read leaves the layer with the transparent
// substitute, switched off for this render and tried again at the next.
TEST_P(TextureFailureTest, GivesTheTransparentSubstituteAndHidesTheLayer)
{
    const FailureCase& c = GetParam();
    SaveTexture(QStringLiteral("ok.png"), Picture(QImage::Format_RGB32, Opaque));
    folder.writeFile(QStringLiteral("Textures/empty.png"), QByteArray());
    folder.writeFile(QStringLiteral("Textures/broken.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    folder.writeFile(QStringLiteral("secret.png"), QByteArray());
    SaveTexture(QStringLiteral("one bit.png"), Picture(QImage::Format_Mono, Opaque));
    SaveTexture(QStringLiteral("Folder.png/inside.png"), Picture(QImage::Format_RGB32, Opaque));

    const QString file = QString::fromUtf8(c.file).replace(QStringLiteral("$ROOT"), folder.path());
    LayerComposition composition = OneLayer(file);
    composition.LoadTextures(c.absolutePathsAllowed ? LayerAbsolutePaths::Allowed : LayerAbsolutePaths::Refused);
    const SingleLayer& layer = *composition.layers.front();
    EXPECT_FALSE(layer.textureLoaded) << c.what;
    EXPECT_FALSE(layer.visible) << c.what;
    ASSERT_TRUE(layer.texture) << c.what;
    EXPECT_TRUE(IsSubstitute(layer)) << c.what;

    composition.FromString(OneLayer(file).ToString());
    EXPECT_TRUE(composition.layers.front()->visible) << c.what << ": the next render tries again";
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextureFailureTest,
    ::testing::Values(FailureCase{"missing file", "missing.png", false},
                      FailureCase{"empty file", "empty.png", false},
                      FailureCase{"broken file", "broken.png", false},
                      FailureCase{"one-bit pixels", "one bit.png", false},
                      FailureCase{"a folder", "Folder.png", false},
                      FailureCase{"climbing out of the folder", "../secret.png", false},
                      FailureCase{"absolute path where none is allowed", "$ROOT/Textures/ok.png", false},
                      FailureCase{"missing absolute path", "$ROOT/nothing.png", true}));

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

// An interlaced 8-bit PNG with alpha of width x height pixels all of one colour, written
// here: Qt writes no interlaced PNG.
QByteArray InterlacedRgbaPng(int width, int height, QRgb colour)
{
    const char pixel[4] = {char(qRed(colour)), char(qGreen(colour)), char(qBlue(colour)), char(qAlpha(colour))};
    QByteArray rows;
    // The seven passes of the interlacing, each a grid of its own: start and step each way.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : passes) {
        const int passWidth = (width - pass[0] + pass[2] - 1) / pass[2];
        const int passHeight = (height - pass[1] + pass[3] - 1) / pass[3];
        if (passWidth <= 0 || passHeight <= 0)
            continue;
        const QByteArray row = QByteArray(1, '\0') + QByteArray(pixel, 4).repeated(passWidth);
        rows += row.repeated(passHeight);
    }
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray bytes(4, '\0');
        PutBigEndian(bytes, 0, quint32(data.size()), 4);
        bytes += type + data + QByteArray(4, '\0');
        PutBigEndian(bytes, bytes.size() - 4, PngCrc(type + data), 4);
        return bytes;
    };
    QByteArray header(13, '\0');
    PutBigEndian(header, 0, quint32(width), 4);
    PutBigEndian(header, 4, quint32(height), 4);
    header[8] = 8;  // bits a sample
    header[9] = 6;  // RGB with alpha
    header[12] = 1; // interlaced
    // qCompress puts the length before the zlib stream a PNG holds.
    const QByteArray data = qCompress(rows).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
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
        // The IHDR chunk's data follows the signature, its length and its type; its CRC
        // covers the type and the data.
        PutBigEndian(bytes, 16, static_cast<quint32>(width), 4);
        PutBigEndian(bytes, 20, static_cast<quint32>(height), 4);
        PutBigEndian(bytes, 29, PngCrc(bytes.mid(12, 17)), 4);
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
    const int result = LoadTextureImage(texture, folder.filePath(QStringLiteral("Textures/") + name)).Code();
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - decodesBefore, c.loads ? 1 : 0) << what.toStdString();
    EXPECT_EQ(TextureRefusal(folder.filePath(QStringLiteral("Textures/") + name)).isEmpty(), !c.toldTooLarge)
        << what.toStdString();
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
        ASSERT_EQ(LoadTextureImage(texture, path, c.cancel).Code(), c.loads ? 0 : -1);
        const QString told = TextureRefusal(path);
        EXPECT_EQ(told.isEmpty(), c.told == nullptr) << told.toStdString();
        EXPECT_TRUE(!c.told || told.startsWith(QLatin1String(c.told))) << told.toStdString();
        if (!c.loads)
            continue;
        ASSERT_EQ(texture->Bounds(), expected->Bounds());
        ASSERT_EQ(texture->layout.totalChannels, expected->layout.totalChannels);
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(std::memcmp(texture->PixelAddress(0, y), expected->PixelAddress(0, y), 64 * 3), 0) << y;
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

// Scaling a picture with alpha, Qt's reader's own scaling of an interlaced PNG included,
// premultiplies it; the texture still takes its colours and alpha, as a smaller file of
// the same picture gives them.
TEST_F(TextureFolderTest, ALargeTextureWithAlphaIsReadReducedWithItsColoursAndAlpha)
{
    const QString path = folder.writeFile(QStringLiteral("Textures/veil.png"),
                                          InterlacedRgbaPng(6000, 4001, qRgba(10, 200, 30, 128)));
    boost::shared_ptr<Image<unsigned char>> texture;
    ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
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
    // 48 x 32 RGB: 4,608 bytes, decoded beside a turned or grey copy of it at most.
    const QString path = folder.filePath(QStringLiteral("Textures/paper.jpg"));
    folder.writeFile(QStringLiteral("Textures/paper.jpg"), QByteArray());
    TestJpegOptions options;
    options.width = 48;
    options.height = 32;
    WriteTestJpeg(path, options);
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

// What a texture read through Qt's reader counts while it is read covers what the read holds:
// a picture of 16-bit samples comes from the reader at 64 bits a pixel, beside the 32-bit
// copy it is converted to and the texture, where an 8-bit one comes at 32.
TEST_F(TextureFolderTest, ATexturesReadCountsThePictureTheReaderDelivers)
{
    const struct
    {
        const char* what;
        QImage::Format format;
        std::uint64_t counted;
    } cases[] = {
        {"8-bit colour", QImage::Format_ARGB32, 64 * 48 * (4 + 4)},
        {"16-bit colour", QImage::Format_RGBA64, 64 * 48 * (8 + 4 + 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(64, 48, c.format);
        picture.fill(QColor(10, 200, 30, 128));
        const QString path = SaveTexture(QStringLiteral("paper.png"), picture);
        const LedgerCapacity capacity(1'000'000);
        PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();
        boost::shared_ptr<Image<unsigned char>> texture;
        ASSERT_EQ(LoadTextureImage(texture, path).Code(), 0);
        EXPECT_EQ(texture->Bounds(), IntRect(0, 0, 64, 48));
        EXPECT_EQ(ledger.MostHeld(), c.counted);
        EXPECT_EQ(ledger.Held(), 64u * 48u * 4u);
    }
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
