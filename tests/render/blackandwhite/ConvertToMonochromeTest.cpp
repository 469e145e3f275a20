/*
 * Pins down how a black and white conversion weighs the colour channels: first how the mixer's
 * text is read into its four fields, then which grey comes out for 8-bit, 16-bit and float photos.
 * Tests of a single pixel go through GreyOf, which builds the context, the photo and the working
 * image for one call. The tests of alpha and of coverage build their own, as they look at several
 * pixels. Either way the photo must be in the context's inputImage before ConvertToMonochrome
 * runs, and the grey is read from channel 0 of the working image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>

#include "filters/CreateFilter.h"
#include "imaging/color/ColorModel.h"
#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/blackandwhite/ChannelMixerSetting.h"
#include "render/blackandwhite/ConvertToMonochrome.h"
#include "support/RecordingProgressSink.h"

namespace {

using namespace ParameterCodes;

TEST(ChannelMixerSetting, ReadsFourFieldsAndKeepsAThirdEachOtherwise)
{
    struct Case {
        const char* text;
        double red, green, blue;
        bool equalize;
    };
    // Weights outside 0 to 100 stay as written, so reading doesn't clamp. Among four fields, one
    // that is no finite number reads as 0 while the others keep their values: "12,5 40 abc 1"
    // gives 0, 40, 0. A single space parts two fields, so the double space in "50  50 0 1" and the
    // trailing one in "50 50 0 1 " each add an empty fifth field and the whole text is refused.
    const Case cases[] = {
        {"33.33 33.33 33.33 1", 33.33, 33.33, 33.33, true},
        {"50 50 0 0", 50, 50, 0, false},
        {"-20 120.5 0 yes", -20, 120.5, 0, true},
        // A point is the decimal separator, whatever the user's language; a comma is no number.
        {"12,5 40 abc 1", 0, 40, 0, true},
        {"nan inf 1e999 1", 0, 0, 0, true},
        // Not four fields: a new setting's third of each channel, never garbage.
        {"", 33.33, 33.33, 33.33, true},
        {"50 50 0", 33.33, 33.33, 33.33, true},
        {"50  50 0 1", 33.33, 33.33, 33.33, true},
        {"50 50 0 1 ", 33.33, 33.33, 33.33, true},
        {"the mixer", 33.33, 33.33, 33.33, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs a new setting: a refused text leaves the setting alone, so a shared one
        // would show the values of the case before.
        ChannelMixerSetting setting;
        ParseChannelMixer(QString::fromLatin1(c.text), setting);
        EXPECT_DOUBLE_EQ(setting.red, c.red);
        EXPECT_DOUBLE_EQ(setting.green, c.green);
        EXPECT_DOUBLE_EQ(setting.blue, c.blue);
        EXPECT_EQ(setting.equalize, c.equalize);
    }
}

TEST(ChannelMixerSetting, AnUnreadableTextLeavesAnEarlierReadingAsItWas)
{
    ChannelMixerSetting setting;
    ParseChannelMixer(QStringLiteral("10 20 70 0"), setting);
    ParseChannelMixer(QStringLiteral("broken"), setting);
    EXPECT_DOUBLE_EQ(setting.red, 10.0);
    EXPECT_DOUBLE_EQ(setting.blue, 70.0);
    // A new setting has equalize on, so finding it off shows that the refused text didn't put the
    // defaults back either.
    EXPECT_FALSE(setting.equalize);
}

// The grey ConvertToMonochrome makes of one 8-bit photo pixel of the given layout.
float GreyOf(ParameterMap parameters, const unsigned char* samples, const PixelLayout& layout = RgbLayout)
{
    NeverAborts never;
    // The pixel lies away from the origin, so code that took image coordinates for buffer offsets
    // would read or write the wrong place.
    const IntRect pixel(4, 7, 5, 8);
    RenderContext<unsigned char> context = MakeStepContext<unsigned char>(pixel, parameters, never);
    context.inputImage = boost::make_shared<Image<unsigned char>>(layout, pixel);
    // The caller's array must hold layout.totalChannels values, three for a colour photo and one
    // for a grey one.
    std::copy_n(samples, layout.totalChannels, context.inputImage->PixelAddress(4, 7));
    Image<float> working(MonochromeLayout(layout), pixel);
    ConvertToMonochrome(context, nullptr, working);
    return working.PixelAddress(4, 7)[0];
}

TEST(ConvertToMonochrome, ChannelMixAndColourContrast)
{
    struct Case {
        const char* name;
        const char* mixer;
        int contrast;
        unsigned char rgb[3];
        float grey;
        float tolerance;
    };
    // Weights are percentages and aren't scaled to a sum of 100: "50 50 0" makes 50 + 100 = 150 of
    // 100 and 200, while "100 100 0" makes 400 of 200 and 200, which is held at 1.0. Full contrast
    // multiplies the plain 0.3333, to 0.0435 for blue and to nearly three times as much for green.
    // A tolerance of 0 asks for the exact value.
    const Case cases[] = {
        // A third of each channel: white is 0.9999, which 8 bits truncate to 254.
        {"white", "33.33 33.33 33.33 1", 0, {255, 255, 255}, 0.9999f, 1e-6f},
        {"plain mix", "33.33 33.33 33.33 1", 0, {255, 0, 0}, 0.3333f, 1e-6f},
        {"blue left out", "50 50 0 1", 0, {100, 200, 255}, 150.0f / 255.0f, 1e-6f},
        {"blue left out whatever the switch", "50 50 0 0", 0, {100, 200, 255}, 150.0f / 255.0f, 1e-6f},
        {"held below white", "100 100 0 1", 0, {200, 200, 0}, 1.0f, 0.0f},
        // Full colour contrast darkens a saturated blue, brightens a green, leaves red.
        {"blue at full contrast", "33.33 33.33 33.33 1", 100, {0, 0, 255}, 0.0435f, 2e-4f},
        {"green at full contrast", "33.33 33.33 33.33 1", 100, {0, 255, 0}, 0.9989f, 2e-4f},
        {"red at full contrast", "33.33 33.33 33.33 1", 100, {255, 0, 0}, 0.3333f, 1e-6f},
        {"grey has no hue to act on", "33.33 33.33 33.33 1", 100, {128, 128, 128}, 0.9999f * 128 / 255, 1e-6f},
        // Weights no float can hold: black times infinity is no number; it reads as black.
        {"absurd weights", "1e300 1e300 1e300 1", 0, {0, 0, 0}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterMap parameters =
            BlackAndWhiteDefaults({{ChannelMixer, QString::fromLatin1(c.mixer)}, {ColorContrast, c.contrast}});
        EXPECT_NEAR(GreyOf(parameters, c.rgb), c.grey, c.tolerance);
    }
}

TEST(ConvertToMonochrome, BlueBandFactorAtFullContrast)
{
    // f1 of a pure blue is about 0.1305: the grey is that part of the plain third.
    const unsigned char blue[3] = {0, 0, 255};
    const float plain = GreyOf(BlackAndWhiteDefaults(), blue);
    const float contrasted = GreyOf(BlackAndWhiteDefaults({{ColorContrast, 100}}), blue);
    // Dividing the two greys cancels the mixer's weight, so only the contrast factor is left to
    // compare.
    EXPECT_NEAR(contrasted / plain, 0.1305f, 2e-4f);
}

TEST(ConvertToMonochrome, AGreyPhotoIsTakenAsItIs)
{
    const PixelLayout grey{GrayModel, 1, false, 1, 1, 1};
    // Both settings would show if they were applied: a weight of 50 alone would turn 255 into
    // about 0.5 instead of 1.
    const ParameterMap parameters = BlackAndWhiteDefaults({{ChannelMixer, QStringLiteral("50 0 0 1")}, {ColorContrast, 100}});
    for (unsigned char value : {0, 1, 77, 254, 255}) {
        const unsigned char sample[1] = {value};
        EXPECT_EQ(GreyOf(parameters, sample, grey), value / 255.0f) << int(value);
    }
}

TEST(ConvertToMonochrome, AlphaFollowsTheGreyWhereverThePhotoPutsIt)
{
    // The two layouts differ only in their fifth value, which moves the alpha within the pixel.
    // The indices are therefore asked of the layout rather than written as numbers.
    for (const PixelLayout& layout : {PixelLayout{0, 3, true, 1, 1, 4}, PixelLayout{0, 3, true, 1, 0, 4}}) {
        NeverAborts never;
        ParameterMap parameters = BlackAndWhiteDefaults({{ChannelMixer, QStringLiteral("100 0 0 1")}});
        const IntRect rect(0, 0, 2, 1);
        RenderContext<unsigned short> context = MakeStepContext<unsigned short>(rect, parameters, never);
        context.inputImage = boost::make_shared<Image<unsigned short>>(layout, rect);
        const int first = layout.FirstColourIndex();
        const int alpha = layout.AlphaIndex();
        for (int x = 0; x < 2; ++x) {
            unsigned short* pixel = context.inputImage->PixelAddress(x, 0);
            // 16-bit samples count 32768 as full: 8192 / 32768 = 0.25 for the grey at a red weight
            // of 100, and 16384 / 32768 = 0.5 for the alpha.
            pixel[first] = 8192;
            pixel[first + 1] = pixel[first + 2] = 0;
            pixel[alpha] = x == 0 ? 0 : 16384;
        }
        Image<float> working(MonochromeLayout(layout), rect);
        EXPECT_EQ(working.layout, (PixelLayout{GrayModel, 1, true, 1, 1, 2}));
        ConvertToMonochrome(context, nullptr, working);
        // This pixel is fully transparent, yet its grey is still worked out, and the alpha isn't
        // multiplied into it.
        EXPECT_EQ(working.PixelAddress(0, 0)[0], 0.25f);
        EXPECT_EQ(working.PixelAddress(0, 0)[1], 0.0f);
        EXPECT_EQ(working.PixelAddress(1, 0)[1], 0.5f);
    }
}

// Only the part of the working image the source covers is written; progress reaches 1.
TEST(ConvertToMonochrome, FillsWhatTheSourceCoversRowByRow)
{
    NeverAborts never;
    ParameterMap parameters = BlackAndWhiteDefaults();
    const IntRect source(0, 0, 6, 4);
    RenderContext<float> context = MakeStepContext<float>(source, parameters, never);
    context.inputImage = boost::make_shared<Image<float>>(RgbLayout, source);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            std::fill_n(context.inputImage->PixelAddress(x, y), 3, 0.5f);
    // The working image reaches two pixels beyond the source on every side, making it 10 wide and
    // 8 high.
    Image<float> working(MonochromeLayout(RgbLayout), IntRect(-2, -2, 8, 6));
    // No mix of 0.5 samples at the default weights comes near -7, so a pixel that still holds it
    // was never written.
    std::fill_n(working.Data(), 10 * 8, -7.0f);
    RecordingProgressSink progress;
    ConvertToMonochrome(context, &progress, working);
    for (int y = -2; y < 6; ++y)
        for (int x = -2; x < 8; ++x) {
            const bool covered = x >= 0 && x < 6 && y >= 0 && y < 4;
            // Comparing the two truths catches both errors: a covered pixel left out and a pixel
            // outside that was touched.
            EXPECT_EQ(working.PixelAddress(x, y)[0] == -7.0f, !covered) << x << ", " << y;
        }
    // One report for each of the four source rows; the rows of the working image outside the
    // source add none.
    ASSERT_EQ(progress.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
}

} // namespace
