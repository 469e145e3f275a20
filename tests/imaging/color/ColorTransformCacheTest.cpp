#include "imaging/color/ColorTransformCache.h"
#include "formats/metadata/SrgbIccProfile.h"

#include <gtest/gtest.h>
#include <vector>

#include "support/TestIccProfiles.h"

namespace {

// Saturated primaries, greys and mixed colours: a red/blue swap or a skipped pixel shows.
const std::vector<unsigned char> samplePixels = {255, 0,  0,  0,   255, 0,   0,   0,   255, 250, 40,  10,
                                                 20, 60, 230, 128, 128, 128, 0,   0,   0,   255, 255, 255,
                                                 90, 200, 30, 12,  34,  56,  201, 102, 51,  7,   250, 129};
constexpr int sampleCount = 12;

// Lays the sample pixels into rows of a given format (2 rows of 6 pixels), filling the
// extra bytes of each pixel and the row padding with a marker.
std::vector<unsigned char> Lay(const RgbPixelRows& rows, unsigned char marker)
{
    std::vector<unsigned char> bytes(size_t(rows.rowBytes) * 2, marker);
    const int colourOffset = rows.alphaFirst ? rows.bytesPerPixel - 3 : 0;
    for (int i = 0; i < sampleCount; ++i) {
        unsigned char* pixel = &bytes[size_t((i / 6) * rows.rowBytes + (i % 6) * rows.bytesPerPixel + colourOffset)];
        for (int c = 0; c < 3; ++c)
            pixel[c] = samplePixels[size_t(i * 3 + c)];
    }
    return bytes;
}

struct FormatCase
{
    const char* name;
    RgbPixelRows input;
    RgbPixelRows output;
    bool inPlace;
};

const FormatCase formatCases[] = {
    {"RGB in place", {3, false, 18}, {3, false, 18}, true},
    {"RGB padded rows in place", {3, false, 20}, {3, false, 20}, true},
    {"RGBA in place", {4, false, 24}, {4, false, 24}, true},
    {"RGB to ARGB", {3, false, 20}, {4, true, 24}, false},
    {"RGBA to ARGB", {4, false, 24}, {4, true, 28}, false},
};

TEST(ColorTransformCacheTest, ConvertsLikeAnIndependentTransformInEveryFormatAndKeepsOtherBytes)
{
    const QByteArray wide = WideGamutIccProfile();
    const QByteArray srgb = SrgbIccProfile();
    const std::vector<unsigned char> expected = ReferenceRgbConversion(wide, srgb, samplePixels);
    ASSERT_EQ(expected.size(), samplePixels.size());
    ASSERT_NE(expected, samplePixels) << "the test profile must move colours";

    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(c.name);
        ColorTransformCache cache;
        std::vector<unsigned char> input = Lay(c.input, 0xA5);
        std::vector<unsigned char> separate(size_t(c.output.rowBytes) * 2, 0xFF);
        unsigned char* output = c.inPlace ? input.data() : separate.data();
        ASSERT_TRUE(cache.Convert(wide, srgb, input.data(), c.input, output, c.output, 6, 2));

        const std::vector<unsigned char> expectedBytes = [&] {
            std::vector<unsigned char> bytes(size_t(c.output.rowBytes) * 2, c.inPlace ? 0xA5 : 0xFF);
            const int colourOffset = c.output.alphaFirst ? c.output.bytesPerPixel - 3 : 0;
            for (int i = 0; i < sampleCount; ++i)
                for (int ch = 0; ch < 3; ++ch)
                    bytes[size_t((i / 6) * c.output.rowBytes + (i % 6) * c.output.bytesPerPixel + colourOffset + ch)] =
                        expected[size_t(i * 3 + ch)];
            return bytes;
        }();
        EXPECT_EQ(c.inPlace ? input : separate, expectedBytes);
    }
}

TEST(ColorTransformCacheTest, SrgbToSrgbIsExact)
{
    ColorTransformCache cache;
    std::vector<unsigned char> all(256 * 3);
    for (int v = 0; v < 256; ++v) {
        all[size_t(v) * 3] = (unsigned char)v;
        all[size_t(v) * 3 + 1] = (unsigned char)(255 - v);
        all[size_t(v) * 3 + 2] = (unsigned char)(v * 7);
    }
    std::vector<unsigned char> converted = all;
    const RgbPixelRows rows{3, false, 256 * 3};
    ASSERT_TRUE(cache.Convert(SrgbIccProfile(), SrgbIccProfile(), converted.data(), rows, converted.data(), rows, 256, 1));
    EXPECT_EQ(converted, all);
}

TEST(ColorTransformCacheTest, UnusableProfilesLeaveThePixelsAlone)
{
    QByteArray damaged = WideGamutIccProfile();
    damaged.truncate(damaged.size() / 2);
    QByteArray garbage(600, 'x');
    const struct
    {
        const char* name;
        QByteArray source;
        QByteArray destination;
    } cases[] = {
        {"truncated source", damaged, SrgbIccProfile()},
        {"garbage destination", SrgbIccProfile(), garbage},
        {"grey source for RGB pixels", GreyIccProfile(), SrgbIccProfile()},
        {"empty source", QByteArray(), SrgbIccProfile()},
        // The engine would allocate the grid before finding it missing, and still build a
        // transform to this profile from its matrix and curves.
        {"destination whose table declares a grid it does not hold", SrgbIccProfile(),
         WithRawIccTag(WideGamutIccProfile(), "A2B0", IccAToBGridTag(3, 15, 40, 2, 8))},
    };
    const RgbPixelRows rows{3, false, 18};
    ColorTransformCache cache;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels = Lay(rows, 0);
        const std::vector<unsigned char> before = pixels;
        for (int attempt = 0; attempt < 2; ++attempt) // the second answer comes from the cache
            EXPECT_FALSE(cache.Convert(c.source, c.destination, pixels.data(), rows, pixels.data(), rows, 6, 2));
        EXPECT_EQ(pixels, before);
    }
}

// A profile's floating-point tables are left to its matrix and curves: the colour engine
// reads and evaluates them at a cost that grows with their elements, which nothing bounds.
TEST(ColorTransformCacheTest, ConvertsThroughAProfilesMatrixAndCurvesBesideAFloatingPointTable)
{
    const QByteArray wide = WideGamutIccProfile();
    const QByteArray withTable = WithFloatingPointTable(wide, 3);
    ASSERT_FALSE(withTable.isEmpty());
    const std::vector<unsigned char> expected = ReferenceRgbConversion(wide, SrgbIccProfile(), samplePixels);
    ASSERT_NE(ReferenceRgbConversion(withTable, SrgbIccProfile(), samplePixels), expected)
        << "the test profile's table must show where it is used";
    ColorTransformCache cache;
    std::vector<unsigned char> pixels = samplePixels;
    const RgbPixelRows rows{3, false, sampleCount * 3};
    ASSERT_TRUE(cache.Convert(withTable, SrgbIccProfile(), pixels.data(), rows, pixels.data(), rows, sampleCount, 1));
    EXPECT_EQ(pixels, expected);
}

TEST(ColorTransformCacheTest, KeepsOneTransformPerProfilePairAndFormat)
{
    ColorTransformCache cache;
    const QByteArray wide = WideGamutIccProfile();
    const RgbPixelRows rgb{3, false, 18};
    const RgbPixelRows argb{4, true, 24};
    std::vector<unsigned char> pixels = Lay(rgb, 0);
    std::vector<unsigned char> out(48);
    for (int i = 0; i < 3; ++i)
        cache.Convert(wide, SrgbIccProfile(), pixels.data(), rgb, pixels.data(), rgb, 6, 2);
    EXPECT_EQ(cache.Size(), 1);
    cache.Convert(SrgbIccProfile(), wide, pixels.data(), rgb, pixels.data(), rgb, 6, 2);
    cache.Convert(wide, SrgbIccProfile(), pixels.data(), rgb, out.data(), argb, 6, 2);
    EXPECT_EQ(cache.Size(), 3);
}

// The cache keeps the bytes of the profiles its transforms are found by; photos that each
// carry a profile as large as a JPEG holds make it let go of the older ones well before it
// has kept its most transforms.
TEST(ColorTransformCacheTest, KeepsAtMostSixtyFourMegabytesOfProfiles)
{
    ColorTransformCache cache;
    const RgbPixelRows rows{3, false, 18};
    std::vector<unsigned char> pixels = Lay(rows, 0);
    constexpr int ProfileBytes = 255 * 65519;
    for (int photo = 0; photo < 5; ++photo) {
        QByteArray profile = IccProfileOfSize(ProfileBytes);
        profile[ProfileBytes - 1] = char(photo);
        cache.Convert(profile, SrgbIccProfile(), pixels.data(), rows, pixels.data(), rows, 6, 2);
        EXPECT_LE(qint64(cache.Size()) * ProfileBytes, qint64(64) << 20) << "after photo " << photo;
    }
}

} // namespace
