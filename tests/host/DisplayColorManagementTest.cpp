/*
 * Runs six-pixel and larger pictures through DisplayColorManagement::Apply and compares the bytes
 * with ReferenceRgbConversion, which takes the source profile first and the destination second.
 * The source is the profile embedded in the image, or sRGB when that is empty; the destination is
 * what the constructor's callback returns, or sRGB when that is empty or the "Force sRGB Default
 * Color Space" setting is on. A null last argument makes Apply rewrite the pixels in place;
 * otherwise it leaves them alone and fills that buffer with four bytes a pixel. Tests put a
 * SettingsSandbox in place before they build the object, as Apply's result depends on the setting.
 */
#include "host/DisplayColorManagement.h"
#include "formats/metadata/SrgbIccProfile.h"

#include <gtest/gtest.h>
#include <vector>

#include "support/SettingsSandbox.h"
#include "support/TestIccProfiles.h"

namespace {

// Six RGB triplets with no padding, 18 bytes: pixelCount has to stay a third of this size, since
// it is the width handed to Apply and sizes the output buffers.
const std::vector<unsigned char> rgbPixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 120, 40, 30, 90, 210, 128, 128, 128};
constexpr int pixelCount = 6;

// Interleaves an alpha byte after each RGB triplet.
std::vector<unsigned char> WithAlpha(const std::vector<unsigned char>& rgb, unsigned char alpha)
{
    std::vector<unsigned char> rgba;
    // Reads three bytes a step, so the size of rgb must be a multiple of three; 18 bytes become
    // 24.
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], alpha});
    return rgba;
}

enum class Expect { Unchanged, FromWideToSrgb, FromSrgbToWide };

// One row of the profile choice table. An empty embedded profile stands for an image that carries
// none, and a display without a wide profile makes the callback return an empty array.
struct ProfileChoiceCase
{
    const char* name;
    bool displayHasWideProfile;
    bool forceSrgb;
    QByteArray embedded;
    Expect expect;
};

TEST(DisplayColorManagementTest, ChoosesSourceAndDestinationProfiles)
{
    const QByteArray wide = WideGamutIccProfile();
    // An ICC profile states its own length in its header, so a third of one cannot pass for a
    // whole one.
    QByteArray damaged = wide.left(wide.size() / 3);
    // The second row sets everything at once: the preference replaces the display's profile but
    // not the image's, so the pixels still go from wide to sRGB. Were the display's profile kept,
    // source and destination would both be wide and nothing would change.
    const ProfileChoiceCase cases[] = {
        {"embedded profile, display without one", false, false, wide, Expect::FromWideToSrgb},
        {"embedded profile wins over the preference", true, true, wide, Expect::FromWideToSrgb},
        {"no embedded profile, display profile", true, false, QByteArray(), Expect::FromSrgbToWide},
        {"preference forces sRGB over the display", true, true, QByteArray(), Expect::Unchanged},
        {"sRGB everywhere", false, false, QByteArray(), Expect::Unchanged},
        {"damaged embedded profile", false, false, damaged, Expect::Unchanged},
    };
    for (const ProfileChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSandbox sandbox;
        sandbox.Set("Force sRGB Default Color Space", c.forceSrgb);
        DisplayColorManagement management([&] { return c.displayHasWideProfile ? wide : QByteArray(); });
        std::vector<unsigned char> pixels = rgbPixels;
        // The row length given, 20, is more than the 18 bytes the six pixels take, and the vector
        // ends at 18: there is no padding behind this single row.
        management.Apply(pixels.data(), 20, 3, 3, pixelCount, 1, c.embedded, nullptr);
        switch (c.expect) {
        case Expect::Unchanged:
            EXPECT_EQ(pixels, rgbPixels);
            break;
        case Expect::FromWideToSrgb:
            EXPECT_EQ(pixels, ReferenceRgbConversion(wide, SrgbIccProfile(), rgbPixels));
            break;
        case Expect::FromSrgbToWide:
            EXPECT_EQ(pixels, ReferenceRgbConversion(SrgbIccProfile(), wide, rgbPixels));
            break;
        }
    }
}

TEST(DisplayColorManagementTest, PreferenceChangeTakesEffectWithTheNextCall)
{
    const QByteArray wide = WideGamutIccProfile();
    SettingsSandbox sandbox;
    DisplayColorManagement management([&] { return wide; });
    std::vector<unsigned char> pixels = rgbPixels;
    management.Apply(pixels.data(), 18, 3, 3, pixelCount, 1, QByteArray(), nullptr);
    EXPECT_EQ(pixels, ReferenceRgbConversion(SrgbIccProfile(), wide, rgbPixels));

    // The same object is used on both sides of the change, so a setting read only once, at
    // construction or at the first call, would fail here.
    sandbox.Set("Force sRGB Default Color Space", true);
    // The first call converted in place, so the pixels have to be put back before the second.
    pixels = rgbPixels;
    management.Apply(pixels.data(), 18, 3, 3, pixelCount, 1, QByteArray(), nullptr);
    EXPECT_EQ(pixels, rgbPixels);
}

TEST(DisplayColorManagementTest, AlphaAndSeparateOutput)
{
    const QByteArray wide = WideGamutIccProfile();
    SettingsSandbox sandbox;
    DisplayColorManagement management([] { return QByteArray(); });
    const std::vector<unsigned char> expected = ReferenceRgbConversion(wide, SrgbIccProfile(), rgbPixels);

    // In place with alpha: colour corrected, alpha kept.
    std::vector<unsigned char> rgba = WithAlpha(rgbPixels, 77);
    management.Apply(rgba.data(), 24, 4, 3, pixelCount, 1, wide, nullptr);
    EXPECT_EQ(rgba, WithAlpha(expected, 77));

    // Into a 32-bit buffer, two rows: 255 first, then the colour; the image keeps its bytes.
    for (int bytesPerPixel : {3, 4}) {
        SCOPED_TRACE(bytesPerPixel);
        std::vector<unsigned char> image = bytesPerPixel == 3 ? rgbPixels : WithAlpha(rgbPixels, 9);
        const std::vector<unsigned char> imageBefore = image;
        std::vector<unsigned char> argb(pixelCount * 4, 0);
        // The same six pixels as two rows of three, 9 or 12 bytes a row; the output rows follow
        // each other without a gap, 12 bytes each.
        management.Apply(image.data(), 3 * bytesPerPixel, bytesPerPixel, 3, 3, 2, wide, argb.data());
        EXPECT_EQ(image, imageBefore);
        std::vector<unsigned char> expectedArgb;
        for (size_t i = 0; i < expected.size(); i += 3)
            expectedArgb.insert(expectedArgb.end(), {255, expected[i], expected[i + 1], expected[i + 2]});
        EXPECT_EQ(argb, expectedArgb);
    }
}

// A preview frame is corrected in bands on several threads: every band as one image would be.
TEST(DisplayColorManagementTest, LargeImagesAreCorrectedLikeSmallOnes)
{
    const QByteArray wide = WideGamutIccProfile();
    SettingsSandbox sandbox;
    // A row takes 701 * 3 = 2103 bytes, which is no multiple of four, so rows start at changing
    // alignments.
    const int width = 701, height = 400; // several bands, uneven rows
    std::vector<unsigned char> picture(size_t(width) * height * 3);
    // Each byte is 138 on from the one before, modulo 251, and neighbouring rows differ: row 0
    // starts with 0 and row 1 with 58. A band read from or written to the wrong neighbouring row
    // would therefore show.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>((i * 7919) % 251);
    const std::vector<unsigned char> expected = ReferenceRgbConversion(SrgbIccProfile(), wide, picture);

    DisplayColorManagement toWide([&] { return wide; });
    std::vector<unsigned char> inPlace = picture;
    toWide.Apply(inPlace.data(), width * 3, 3, 3, width, height, QByteArray(), nullptr);
    EXPECT_TRUE(inPlace == expected);
    std::vector<unsigned char> argb(size_t(width) * height * 4, 0);
    // Takes picture itself, not a copy, which must come through unchanged: the checks below use it
    // as their expected pixels.
    toWide.Apply(picture.data(), width * 3, 3, 3, width, height, QByteArray(), argb.data());
    bool same = true;
    for (size_t i = 0; i < size_t(width) * height && same; ++i)
        same = argb[i * 4] == 255 && argb[i * 4 + 1] == expected[i * 3] && argb[i * 4 + 2] == expected[i * 3 + 1]
               && argb[i * 4 + 3] == expected[i * 3 + 2];
    EXPECT_TRUE(same);

    // From a profile to itself nothing changes: in place the pixels stay, into 32 bits they
    // are only repacked.
    DisplayColorManagement srgb([] { return QByteArray(); });
    std::vector<unsigned char> untouched = picture;
    srgb.Apply(untouched.data(), width * 3, 3, 3, width, height, QByteArray(), nullptr);
    EXPECT_TRUE(untouched == picture);
    // The buffer still holds the wide colours of the call before, so it must be filled again even
    // though no colour changes. Pixel 1000 is looked at: its red is byte 3000 of the picture and
    // byte 4001 here, after the leading 255.
    srgb.Apply(picture.data(), width * 3, 3, 3, width, height, QByteArray(), argb.data());
    EXPECT_EQ(argb[4 * 1000 + 1], picture[3 * 1000]);
    EXPECT_EQ(argb[4 * 1000 + 3], picture[3 * 1000 + 2]);
}

TEST(DisplayColorManagementTest, NothingIsWrittenWhenThereIsNothingToConvert)
{
    const QByteArray wide = WideGamutIccProfile();
    SettingsSandbox sandbox;
    DisplayColorManagement management([] { return QByteArray(); });
    // The first three rows embed a valid wide profile, which would change the pixels if the size
    // or channel count did not stop the call. The last has valid sizes but no usable profile, and
    // then the output is not even repacked, unlike a conversion from sRGB to itself.
    const struct
    {
        const char* name;
        int width, height, colourChannels;
        QByteArray embedded;
    } cases[] = {{"no width", 0, 1, 3, wide},
                 {"no height", 6, 0, 3, wide},
                 {"not three colour channels", 6, 1, 1, wide},
                 {"damaged profile", 6, 1, 3, QByteArray("acsp not really a profile")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels = rgbPixels;
        // Filled with 3 so that a stray write shows, be it a colour or just the leading 255.
        std::vector<unsigned char> argb(pixelCount * 4, 3);
        management.Apply(pixels.data(), 18, 3, c.colourChannels, c.width, c.height, c.embedded, argb.data());
        management.Apply(pixels.data(), 18, 3, c.colourChannels, c.width, c.height, c.embedded, nullptr);
        EXPECT_EQ(pixels, rgbPixels);
        EXPECT_EQ(argb, std::vector<unsigned char>(pixelCount * 4, 3));
    }
}

} // namespace
