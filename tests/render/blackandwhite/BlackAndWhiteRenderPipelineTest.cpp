#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "filters/CreateFilter.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/SingleChannelImage.h"
#include "parameters/FourCharCode.h"
#include "render/FilmStepHarness.h"
#include "render/colorfilm/FilmPipelineDriver.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "parameters/PreferenceKeys.h"
#include "render/blackandwhite/BlackAndWhiteRenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/TileRenderStageTask.h"
#include "support/BusyFilmParameters.h"
#include "support/ImagingPrinters.h"
#include "support/SettingsSandbox.h"
#include "threads/WorkerPool.h"

namespace {

using namespace ParameterCodes;

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout Grey{GrayModel, 1, false, 1, 1, 1};

TEST(BlackAndWhiteRenderPipeline, TileEdgeFollowsTheSpeedPreference)
{
    struct Case {
        int preference;
        int edge;
    };
    for (const Case c : {Case{50, 2500}, Case{33, 2160}, Case{99, 3480}, Case{150, 3500}, Case{-5, 1500}, Case{0, 1500}}) {
        SettingsSandbox settings;
        settings.Set(PreferenceKeys::FavorSpeedFactor, c.preference);
        BlackAndWhiteRenderPipeline<unsigned char> pipeline;
        const auto tiles = pipeline.GetTiles(IntRect(0, 0, 20000, 100));
        int widest = 0;
        for (const IntRect& tile : tiles)
            widest = std::max(widest, tile.Width());
        EXPECT_EQ(widest, c.edge) << c.preference;
    }
}

TEST(BlackAndWhiteRenderPipeline, DefaultTilesOfALargeRectangle)
{
    SettingsSandbox settings;
    BlackAndWhiteRenderPipeline<unsigned short> pipeline;
    const auto tiles = pipeline.GetTiles(IntRect(0, 0, 5000, 3000));
    ASSERT_EQ(tiles.size(), 4u);
    long area = 0;
    for (const IntRect& tile : tiles) {
        EXPECT_EQ(tile.Width(), 2500);
        EXPECT_TRUE(tile.Height() == 2500 || tile.Height() == 500) << tile;
        area += long(tile.Width()) * tile.Height();
    }
    EXPECT_EQ(area, 5000L * 3000L);
}

TEST(BlackAndWhiteRenderPipeline, MarginGrowsWithTheLensEffects)
{
    CreateFilter(BlackAndWhiteFilterType);
    ParameterMap defaults;
    ParameterRegistry::Instance().InsertDefaults(defaults);
    ParameterMap lens = defaults;
    lens.insert(SharpenAmount, 50.0);
    lens.insert(SharpenRadius, 25.0);
    lens.insert(HalationOpacity, 30);
    lens.insert(HalationSpread, 20.0);
    struct Case {
        const char* name;
        ParameterMap parameters;
        int margin;
    };
    // Sharpen 2500 * 2.5e-5 * 25 = 1.5625, halation 2500 * 2e-4 * 20 = 10: twelve radii
    // (the colour-film margin's), ceil(138.75) + 2.
    const Case cases[] = {{"defaults", defaults, 2}, {"sharpen and halation", lens, 141}};
    BlackAndWhiteRenderPipeline<float> pipeline;
    for (const Case& c : cases) {
        ParameterMap parameters = c.parameters;
        RenderContext<float> context;
        context.parameters = &parameters;
        context.imageRect = IntRect(0, 0, 3000, 2000);
        IntRect input;
        const IntRect tile(10, 10, 60, 90);
        pipeline.GetStages()[0]->GetInputRect(tile, IntRect(), &context, IntPoint(3000, 2000), input);
        EXPECT_EQ(input, tile.Inflated(c.margin)) << c.name;
    }
}

TEST(BlackAndWhiteRenderPipeline, TasksFollowTheOutputImage)
{
    BlackAndWhiteRenderPipeline<unsigned char> pipeline;
    RenderContext<unsigned char> context;
    auto& stage = *pipeline.GetStages()[0];
    const auto idle = stage.CreateTasks(4, &context);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(dynamic_cast<TileRenderStageTask<unsigned char>&>(*idle[0]).tile, nullptr);

    // One task holds the whole render tile and shares its work out in bands: the lens
    // effects over the margin are worked out once, whatever the count asked for.
    context.outputImage = boost::make_shared<Image<unsigned char>>(Rgb, IntRect(0, 0, 40, 30));
    const auto tasks = stage.CreateTasks(4, &context);
    ASSERT_EQ(tasks.size(), 1u);
    const auto& tile = dynamic_cast<TileRenderStageTask<unsigned char>&>(*tasks[0]).tile;
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Bounds(), context.outputImage->Bounds());
    // A task without a tile has nothing to do, not even an abort to ask about.
    EXPECT_NO_THROW(idle[0]->Run());
}

ParameterMap BusySetting()
{
    return BusyBlackAndWhiteParameters(BlackAndWhiteDefaults());
}

template <typename T>
Image<T> Render(const Image<T>& photo, const ParameterMap& parameters, int taskCount = 4,
                SingleChannelImage<T>* mask = nullptr, double inverseScale = 1.0)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(BlackAndWhiteFilterType);
    Image<T> result(photo.layout, photo.Bounds());
    EXPECT_EQ(RenderWithPipeline(PipelineOf<T>(*filter), photo, result, parameters, taskCount, 31, mask, inverseScale),
              BVResult::Success);
    return result;
}

// Every sample value from 0 to full scale somewhere in a grey photo of the given layout
// (a grey one, or RGB with the three channels equal).
template <typename T>
Image<T> EveryGrey(const PixelLayout& layout)
{
    const int fullScale = sizeof(T) == 1 ? 255 : 32768;
    const int width = 181;
    Image<T> photo(layout, IntRect(0, 0, width, fullScale / width + 1));
    for (int y = 0; y < photo.Bounds().bottom; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < layout.colourChannels; ++c)
                photo.PixelAddress(x, y)[c] = static_cast<T>(std::min(y * width + x, fullScale));
    return photo;
}

template <typename T>
void ExpectNeutralRendersKeepEveryGrey()
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << " bits");
    SettingsSandbox settings;
    struct Case {
        const char* name;
        PixelLayout layout;
        ParameterMap parameters;
    };
    const Case cases[] = {
        {"grey photo, defaults", Grey, BlackAndWhiteDefaults()},
        // The default mix takes 99.99 % of a grey; a mix of all of one channel keeps it.
        {"RGB grey photo, all red", Rgb, BlackAndWhiteDefaults({{ChannelMixer, QStringLiteral("100 0 0 1")}})},
        {"RGB grey photo, all blue, colour contrast", Rgb,
         BlackAndWhiteDefaults({{ChannelMixer, QStringLiteral("0 0 100 0")}, {ColorContrast, 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image<T> photo = EveryGrey<T>(c.layout);
        EXPECT_TRUE(SameSamples(Render(photo, c.parameters), photo));
    }
}

TEST(BlackAndWhiteRender, NeutralSettingsKeepAGreyPhoto)
{
    ExpectNeutralRendersKeepEveryGrey<unsigned char>();
    ExpectNeutralRendersKeepEveryGrey<unsigned short>();
}

// The default mix is a third of each channel, 99.99 % in all: white becomes 254.97, and
// 8-bit samples are truncated.
TEST(BlackAndWhiteRender, DefaultMixTakesWhiteTo254)
{
    SettingsSandbox settings;
    Image<unsigned char> white(Rgb, IntRect(0, 0, 9, 5));
    for (int y = 0; y < 5; ++y)
        std::memset(white.PixelAddress(0, y), 255, 9 * 3);
    const Image<unsigned char> rendered = Render(white, BlackAndWhiteDefaults());
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < 9 * 3; ++i)
            ASSERT_EQ(rendered.PixelAddress(0, y)[i], 254) << i << ", " << y;
}

// Without inks every pixel comes out grey, whatever the photo's colours and the steps.
TEST(BlackAndWhiteRender, WithoutInksEveryPixelIsGrey)
{
    SettingsSandbox settings;
    ParameterMap parameters = BusySetting();
    parameters.insert(Ink1Strength, 0);
    parameters.insert(Ink2Strength, 0);
    const Image<unsigned short> rendered = Render(MakeTestPictureOf<unsigned short>(IntRect(0, 0, 150, 90)), parameters);
    int coloured = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x) {
            const unsigned short* pixel = rendered.PixelAddress(x, y);
            coloured += pixel[0] != pixel[1] || pixel[1] != pixel[2];
        }
    EXPECT_EQ(coloured, 0);
}

TEST(BlackAndWhiteRender, NoIntensityKeepsThePhotoButStillDrawsDust)
{
    SettingsSandbox settings;
    const Image<unsigned char> photo = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 200, 120));
    ParameterMap noIntensity = BusySetting();
    noIntensity.insert(OutputIntensity, 0);
    ParameterMap noDust = noIntensity;
    noDust.insert(DustAmount, 0);
    noDust.insert(ScratchAmount, 0);
    EXPECT_TRUE(SameSamples(Render(photo, noDust), photo));
    EXPECT_FALSE(SameSamples(Render(photo, noIntensity), photo));
}

TEST(BlackAndWhiteRender, SelectionMaskLimitsTheEffect)
{
    SettingsSandbox settings;
    const Image<unsigned short> photo = MakeTestPictureOf<unsigned short>(IntRect(0, 0, 120, 80));
    const ParameterMap parameters = BusySetting();
    ExpectSelectionMaskLimitsTheEffect(
        photo, [&](SingleChannelImage<unsigned short>* mask) { return Render(photo, parameters, 3, mask); });
}

// Setting files are outside input: the black-and-white film's own values beyond what their
// controls offer count as the nearest end of that range, and whatever a value holds, the
// render finishes.
TEST(BlackAndWhiteRender, ValuesBeyondTheirRangeCountAsItsEnd)
{
    SettingsSandbox settings;
    const Image<unsigned char> photo = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 64, 48));
    struct Case {
        int code;
        QVariant beyond;
        QVariant end;
    };
    const Case cases[] = {
        {ColorContrast, 1000000, 100}, {ColorContrast, -40, 0},    {Ink1Strength, 900, 100},
        {Ink2Strength, -3, 0},         {Ink1Position, -50, 0},     {Ink2Position, 250, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FourCharCodeText(c.code));
        ParameterMap beyond = BusySetting();
        beyond.insert(c.code, c.beyond);
        ParameterMap end = BusySetting();
        end.insert(c.code, c.end);
        EXPECT_TRUE(SameSamples(Render(photo, beyond), Render(photo, end)));
    }
    const std::pair<int, QVariant> absurd[] = {
        {ChannelMixer, QStringLiteral("1e300 -1e300 nan 1")}, {ChannelMixer, QStringLiteral("")},
        {Ink1Color, QStringLiteral("Lab: 99999 -5")},         {Ink2Color, QStringLiteral("RGB:")},
        {OutputIntensity, 1e9},                               {ColorContrast, std::numeric_limits<double>::quiet_NaN()},
        {AbsoluteGrainSize, -1.0},                            {GrainRoughness, -400},
    };
    for (const auto& value : absurd) {
        SCOPED_TRACE(FourCharCodeText(value.first));
        ParameterMap parameters = BusySetting();
        parameters.insert(value.first, value.second);
        Render(photo, parameters);
    }
}

TEST(BlackAndWhiteRender, BusySettingIsTheSameWhateverTheTilingAndThreads)
{
    const int tasks = std::max(WorkerPool::Shared().Threads(), 4);
    const ParameterMap parameters = BusySetting();
    SettingsSandbox settings;
    settings.Set(PreferenceKeys::FavorSpeedFactor, 100);
    const Image<unsigned char> photo = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 3700, 700));
    const Image<unsigned char> reference = Render(photo, parameters, 1);
    EXPECT_FALSE(SameSamples(reference, photo));
    struct Case {
        int speedFactor;
        int taskCount;
    };
    // Each case changes the render tiles and the task count against the reference.
    for (const Case c : {Case{0, tasks}, Case{50, 5}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speedFactor << ", " << c.taskCount << " tasks");
        settings.Set(PreferenceKeys::FavorSpeedFactor, c.speedFactor);
        EXPECT_TRUE(SameSamples(Render(photo, parameters, c.taskCount), reference));
    }
    // At a preview's scale (a photo ten times larger), where the margin is taken at that scale.
    const Image<unsigned char> preview = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 600, 400));
    SingleChannelImage<unsigned char>* const noMask = nullptr;
    const Image<unsigned char> previewOneTask = Render(preview, parameters, 1, noMask, 10.0);
    EXPECT_FALSE(SameSamples(previewOneTask, preview));
    EXPECT_TRUE(SameSamples(Render(preview, parameters, tasks, noMask, 10.0), previewOneTask));
    // 16 bits, across render tile joins.
    settings.Set(PreferenceKeys::FavorSpeedFactor, 0);
    const Image<unsigned short> deep = MakeTestPictureOf<unsigned short>(IntRect(0, 0, 1600, 300));
    const Image<unsigned short> oneTask = Render(deep, parameters, 1);
    EXPECT_FALSE(SameSamples(oneTask, deep));
    EXPECT_TRUE(SameSamples(Render(deep, parameters, tasks), oneTask));
}

// No photo file takes the float pipeline, but a host could: it renders like the others,
// whatever the tiling, and gives a grey photo back as it was.
TEST(BlackAndWhiteRender, FloatPipelineRendersLikeTheOthers)
{
    SettingsSandbox settings;
    BlackAndWhiteRenderPipeline<float> pipeline;
    const IntRect rect(0, 0, 300, 170);
    const Image<float> photo = MakeTestPicture(rect);
    const auto render = [&](const Image<float>& source, const ParameterMap& parameters, int taskCount) {
        Image<float> result(source.layout, source.Bounds());
        EXPECT_EQ(RenderWithPipeline<float>(pipeline, source, result, parameters, taskCount, 3), BVResult::Success);
        return result;
    };
    const Image<float> oneTask = render(photo, BusySetting(), 1);
    EXPECT_GT(MaxDifference(oneTask, photo), 0.1);
    EXPECT_TRUE(SameSamples(render(photo, BusySetting(), 6), oneTask));

    Image<float> grey(Rgb, rect);
    for (int y = 0; y < rect.bottom; ++y)
        for (int x = 0; x < rect.right; ++x)
            std::fill_n(grey.PixelAddress(x, y), 3, photo.PixelAddress(x, y)[1]);
    const ParameterMap neutral = BlackAndWhiteDefaults({{ChannelMixer, QStringLiteral("0 100 0 1")}});
    EXPECT_TRUE(SameSamples(render(grey, neutral, 4), grey));
}

// The busy render's exact bytes, recorded once: any change to how tiles, margins, working
// images or the steps' order are arranged, or to how fast a step computes, must leave
// every sample as it was. (A change that means to alter the look records new values here.)
TEST(BlackAndWhiteRender, BusyRenderKeepsItsRecordedBytes)
{
    SettingsSandbox settings;
    settings.Set(PreferenceKeys::FavorSpeedFactor, 0);
    const IntRect rect(0, 0, 1700, 1030);
    const ParameterMap parameters = BusySetting();
    SingleChannelImage<unsigned char> mask(IntRect(300, 200, 1500, 900));
    for (int y = 200; y < 900; ++y)
        for (int x = 300; x < 1500; ++x)
            *mask.PixelAddress(x, y) = static_cast<unsigned char>((x - 300) * 255 / 1200);
    struct Case {
        const char* name;
        unsigned long long hash;
        unsigned long long actual;
    };
    const Case cases[] = {
        {"8 bits", 0xbc755db96f929c42ull, SampleHash(Render(MakeTestPictureOf<unsigned char>(rect), parameters, 3))},
        {"16 bits", 0xbc3f9b1ca6326e63ull, SampleHash(Render(MakeTestPictureOf<unsigned short>(rect), parameters, 3))},
        {"8 bits, masked", 0xd3bdb7e7399a2e24ull, SampleHash(Render(MakeTestPictureOf<unsigned char>(rect), parameters, 3, &mask))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.hash) << c.name << ": 0x" << std::hex << c.actual;
}

} // namespace
