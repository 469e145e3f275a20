#include "render/colorfilm/OmbrelMainRenderStage.h"
#include "render/colorfilm/OmbrelMainRenderStageTask.h"
#include "render/colorfilm/OmbrelRenderPipeline.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>
#include <utility>

#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "parameters/PreferenceKeys.h"
#include "render/colorfilm/FilmPipelineDriver.h"
#include "render/colorfilm/SetupRenderStage.h"
#include "render/FilmStepHarness.h"
#include "render/FixedAbortTester.h"
#include "render/layers/TexturesFolder.h"
#include "support/SettingsSandbox.h"
#include "threads/WorkerPool.h"

namespace {

using namespace ParameterCodes;

// One parameter value.
struct Change
{
    int code;
    QVariant value;
};

constexpr int Gates[] = {FilmControlEnabled, LensControlEnabled, FrameControlEnabled};

QString DataFolder()
{
    return QStringLiteral(OMBREL_SOURCE_DATA_DIR);
}

// The textures of these tests are the program's own, from the repository's data folder.
// The folder is known before the filter exists, as in the program, because compositions
// look it up when they are made.
class ProductRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSharedDataFolderQuery(&DataFolder);
        filter = CreateFilter(OmbrelFilterType);
    }
    void TearDown() override { SetSharedDataFolderQuery(nullptr); }

    SettingsSandbox settings;
    boost::shared_ptr<Filter> filter;
};

// The product's declared defaults with the three groups switched as asked, no layers
// and full intensity, then the changes.
ParameterMap ProductParameters(bool film, bool lens, bool frame, const std::vector<Change>& changes = {})
{
    ParameterMap parameters;
    ParameterRegistry::Instance().InsertDefaults(parameters);
    parameters.insert(Gates[0], film);
    parameters.insert(Gates[1], lens);
    parameters.insert(Gates[2], frame);
    parameters.insert(OutputIntensity, 100);
    for (const int layers : {TextureAndFrameLayers, MultipleExposureLayers, LightLeaksLayers})
        parameters.insert(layers, QStringLiteral("0"));
    for (const Change& change : changes)
        parameters.insert(change.code, change.value);
    return parameters;
}

// One visible layer of a texture, blended as given.
QString OneLayer(const QString& file, int blendMode, double opacity = 1.0)
{
    return QStringLiteral("1*^*0*^*0*^*%1*^*%2*^*0*^*%3*^*1*^*0*^*0").arg(file).arg(blendMode).arg(opacity);
}

// Every step's parameters set so that the step changes the picture.
std::vector<Change> BusySetting()
{
    return {
        {EnableStrip1, true}, {FilterDensity, 40}, {CoolingWarming, 30}, {MasterSaturation, 25}, {PushProcessing, 1.5},
        {BlurOpacity, 60}, {BlurRadius, 20.0}, {SharpenAmount, 80.0}, {SharpenRadius, 30.0}, {HalationOpacity, 50},
        {HalationSpread, 30.0}, {GrainStrength, 80.0}, {GrainColorVariation, 40}, {VignetteAmount, 60},
        {VignetteDistortionAmount, 40}, {DustAmount, 70}, {ScratchAmount, 60}, {RandomSeed, 1234}, {ImageResize, 0.9}};
}

ParameterMap WithChanges(ParameterMap parameters, const std::vector<Change>& changes)
{
    for (const Change& change : changes)
        parameters.insert(change.code, change.value);
    return parameters;
}

// Every sample value from 0 to fullScale, spread over the picture's channels.
template <typename T>
Image<T> EveryValue(int fullScale)
{
    const int pixels = (fullScale + 1 + 2) / 3;
    const int width = 97;
    Image<T> picture(RgbLayout, IntRect(0, 0, width, (pixels + width - 1) / width));
    long n = 0;
    for (int y = 0; y < picture.Bounds().bottom; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c, ++n)
                picture.PixelAddress(x, y)[c] = static_cast<T>((n * 4099) % (fullScale + 1));
    return picture;
}

template <typename T>
Image<T> RenderProduct(Filter& filter, const Image<T>& source, const ParameterMap& parameters, int tasks = 4,
                       SingleChannelImage<T>* mask = nullptr)
{
    Image<T> result(source.layout, source.Bounds());
    EXPECT_EQ(RenderWithPipeline(PipelineOf<T>(filter), source, result, parameters, tasks, 5, mask),
              BVResult::Success);
    return result;
}

// A selection mask over part of rect only, ramping across it, so that working images are
// cut by its bounds and the photo shows through where it is weak.
template <typename T>
SingleChannelImage<T> PartialMask(const IntRect& rect)
{
    const int full = sizeof(T) == 1 ? 255 : 32768;
    SingleChannelImage<T> mask(IntRect(rect.left + 130, rect.top + 90, rect.right - 170, rect.bottom - 60));
    const IntRect bounds = mask.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            *mask.PixelAddress(x, y) = static_cast<T>(full * (x - bounds.left) / bounds.Width());
    return mask;
}

TEST_F(ProductRenderTest, PipelineRunsTheSetupStageThenTheProductStage)
{
    OmbrelRenderPipeline<unsigned short> pipeline;
    const auto stages = pipeline.GetStages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_NE(dynamic_cast<SetupRenderStage<unsigned short>*>(stages[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelMainRenderStage<unsigned short>*>(stages[1].get()), nullptr);

    RenderContext<unsigned short> context;
    context.outputImage = boost::make_shared<Image<unsigned short>>(RgbLayout, IntRect(0, 0, 50, 40));
    for (const auto& task : stages[1]->CreateTasks(3, &context))
        EXPECT_NE(dynamic_cast<OmbrelMainRenderStageTask<unsigned short>*>(task.get()), nullptr);

    // Without an output image the one task has nothing to do, not even to ask for abort.
    FixedAbortTester aborted(true);
    RenderContext<unsigned short> empty;
    empty.abortTester = &aborted;
    const auto idle = stages[1]->CreateTasks(8, &empty);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_NO_THROW(idle.front()->Run());
}

// Above 100 the look is carried past itself; integer samples are held to their range.
TEST_F(ProductRenderTest, IntensityAboveFullOvershootsWithinTheSampleRange)
{
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 60, 40));
    const ParameterMap full = ProductParameters(true, false, false, {{FilterDensity, 100}, {MasterSaturation, -100}});
    const Image<unsigned char> atFull = RenderProduct(*filter, picture, full);
    const Image<unsigned char> beyond = RenderProduct(*filter, picture, WithChanges(full, {{OutputIntensity, 150}}));
    int further = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int source = picture.PixelAddress(x, y)[c];
                const int effect = atFull.PixelAddress(x, y)[c] - source;
                const int overshoot = beyond.PixelAddress(x, y)[c] - source;
                // Same direction as the effect, at least as far (up to truncation).
                ASSERT_GE(overshoot * (effect > 0 ? 1 : -1), std::abs(effect) - 1) << x << "," << y;
                further += std::abs(overshoot) > std::abs(effect);
            }
        }
    }
    EXPECT_GT(further, 0);
}

template <typename T>
void ExpectNeutralRendersGiveBackEveryValue(Filter& filter, int fullScale)
{
    const Image<T> picture = EveryValue<T>(fullScale);
    struct Case
    {
        const char* what;
        ParameterMap parameters;
    };
    const Case cases[] = {
        // Every step's parameters are busy: only the gates keep them out.
        {"all groups off at full intensity", WithChanges(ProductParameters(false, false, false), BusySetting())},
        {"all groups on at intensity 0",
         WithChanges(ProductParameters(true, true, true, {{OutputIntensity, 0}}),
                     {{EnableStrip1, true}, {PushProcessing, 1.5}, {BlurOpacity, 60}, {GrainStrength, 80.0},
                      {VignetteAmount, 60}, {ImageResize, 0.9}})},
        {"no gate parameters at all", [] {
             ParameterMap p = WithChanges(ProductParameters(false, false, false), BusySetting());
             for (const int gate : Gates)
                 p.remove(gate);
             return p;
         }()}};
    for (const Case& c : cases)
        EXPECT_TRUE(SameSamples(RenderProduct(filter, picture, c.parameters), picture)) << c.what;
}

TEST_F(ProductRenderTest, NeutralRendersGiveBackEvery8BitValue)
{
    ExpectNeutralRendersGiveBackEveryValue<unsigned char>(*filter, 255);
}

TEST_F(ProductRenderTest, NeutralRendersGiveBackEvery16BitValue)
{
    ExpectNeutralRendersGiveBackEveryValue<unsigned short>(*filter, 32768);
}

enum Group { Film, Lens, Frame, Always };

struct GateCase
{
    const char* what;
    std::vector<Change> changes;
    Group group;
};

class ProductGateTest : public ProductRenderTest, public ::testing::WithParamInterface<GateCase> {};

// A setting that moves one step changes the render only when that step's group is on.
// Each render is compared with the same groups at neutral settings.
TEST_P(ProductGateTest, OnlyTheStepsGroupLetsItChangeTheRender)
{
    const GateCase& c = GetParam();
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 120, 80));
    for (int on = Film; on <= Always; ++on) {
        const ParameterMap neutral = ProductParameters(on == Film, on == Lens, on == Frame);
        const bool changed = !SameSamples(RenderProduct(*filter, picture, WithChanges(neutral, c.changes)),
                                          RenderProduct(*filter, picture, neutral));
        const bool expected = c.group == Always || c.group == on;
        EXPECT_EQ(changed, expected) << c.what << " with group " << on << " on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProductGateTest,
    ::testing::Values(
        GateCase{"dye colours", {{EnableStrip1, true}}, Film},
        GateCase{"tone curves", {{CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1")}}, Film},
        GateCase{"colour filter", {{FilterDensity, 40}}, Film},
        GateCase{"push processing", {{PushProcessing, 1.5}, {BlurOpacity, 0}}, Lens},
        GateCase{"lens blur", {{BlurOpacity, 60}}, Lens},
        GateCase{"sharpening", {{SharpenAmount, 80.0}}, Lens},
        GateCase{"halation", {{HalationOpacity, 50}}, Lens},
        GateCase{"grain", {{GrainStrength, 80.0}}, Lens},
        GateCase{"light leak", {{LightLeaksLayers, OneLayer(QStringLiteral("Light Leaks/Red Edge.jpg"), 2)}}, Lens},
        GateCase{"vignette", {{VignetteAmount, 60}}, Frame},
        GateCase{"image resize", {{ImageResize, 0.9}}, Frame},
        GateCase{"frame", {{TextureAndFrameLayers, OneLayer(QStringLiteral("Frames/Black Border.png"), 0)}}, Frame},
        GateCase{"dust and scratches", {{DustAmount, 100}, {ScratchAmount, 100}}, Frame},
        GateCase{"double exposure",
                 {{MultipleExposureLayers,
                   OneLayer(DataFolder() + QStringLiteral("/Textures/Papers/Fine Paper.jpg"), 0, 0.25)}},
                 Always}));

struct SameAsCase
{
    const char* what;
    bool film, lens;
    std::vector<Change> changes, equivalent;
};

class ProductHalfGateTest : public ProductRenderTest, public ::testing::WithParamInterface<SameAsCase> {};

// Push processing and the tone curves share one step; the half whose group is off is
// made neutral, whatever its parameters say.
TEST_P(ProductHalfGateTest, SwitchedOffHalfOfPushAndCurvesIsNeutral)
{
    const SameAsCase& c = GetParam();
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 90, 60));
    const Image<unsigned char> rendered =
        RenderProduct(*filter, picture, WithChanges(ProductParameters(c.film, c.lens, false), c.changes));
    const Image<unsigned char> reference =
        RenderProduct(*filter, picture, WithChanges(ProductParameters(c.film, c.lens, false), c.equivalent));
    EXPECT_FALSE(SameSamples(rendered, picture)) << c.what;
    EXPECT_TRUE(SameSamples(rendered, reference)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Halves, ProductHalfGateTest,
    ::testing::Values(
        SameAsCase{"film alone: curves without push",
                   true,
                   false,
                   {{PushProcessing, 2.0}, {CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1")}},
                   {{PushProcessing, 0.0}, {CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1")}}},
        SameAsCase{"lens alone: push through identity curves",
                   false,
                   true,
                   {{PushProcessing, 1.0}, {BlurOpacity, -100},
                    {CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1")},
                    {CurveRed, QStringLiteral("RedCurve: 2 0.3 0 0 0 0 0 1 1")}},
                   {{PushProcessing, 1.0}, {BlurOpacity, -100}}}));

// The task works on a private copy of the parameters; the render's own map, which other
// tasks read at the same time, keeps every value.
TEST_F(ProductRenderTest, RenderLeavesItsParameterMapUnchanged)
{
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 40, 30));
    for (const bool film : {true, false}) {
        ParameterMap parameters = WithChanges(ProductParameters(film, !film, true), BusySetting());
        parameters.insert(CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1"));
        const ParameterMap before = parameters;
        OmbrelRenderPipeline<unsigned char> pipeline;
        NeverAborts abortTester;
        RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture.Bounds(), parameters, abortTester);
        context.inputImage = boost::make_shared<Image<unsigned char>>(CopyOf(picture));
        context.outputImage = boost::make_shared<Image<unsigned char>>(RgbLayout, picture.Bounds());
        for (const auto& stage : pipeline.GetStages())
            for (const auto& task : stage->CreateTasks(3, &context))
                task->Run();
        EXPECT_FALSE(SameSamples(*context.outputImage, picture));
        EXPECT_TRUE(parameters == before) << (film ? "film on, lens off" : "film off, lens on");
    }
}

// Both film pipelines lay the same layers: frames at the end, exposures and leaks first.
TEST_F(ProductRenderTest, BothFilmPipelinesLayTheFrame)
{
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 150, 100));
    const ParameterMap parameters = ProductParameters(
        true, true, true, {{TextureAndFrameLayers, OneLayer(QStringLiteral("Frames/Black Border.png"), 0)}});
    for (const int type : {ColorFilmFilterType, OmbrelFilterType}) {
        const boost::shared_ptr<Filter> film = CreateFilter(type);
        const Image<unsigned char> framed = RenderProduct(*film, picture, parameters);
        for (int c = 0; c < 3; ++c) {
            // The frame's colour is 8 of 255 in every channel; the blends in float and the
            // truncation back to bytes may lose one step.
            EXPECT_NEAR(framed.PixelAddress(0, 0)[c], 8, 1) << "filter type " << type;
            EXPECT_NEAR(framed.PixelAddress(149, 99)[c], 8, 1) << "filter type " << type;
            EXPECT_EQ(framed.PixelAddress(75, 50)[c], picture.PixelAddress(75, 50)[c]) << "filter type " << type;
        }
    }
}

// Every random value and every texture position comes from the pixel's place in the whole
// picture, so render tiles and tasks of any size give the same bytes.
TEST_F(ProductRenderTest, SameBytesWhateverTheTilesAndTasks)
{
    const int tasks = std::max(WorkerPool::Shared().Threads(), 4);
    const Image<unsigned char> picture = MakeTestPictureOf<unsigned char>(IntRect(0, 0, 1300, 1040));
    const ParameterMap parameters = WithChanges(
        ProductParameters(true, true, true, BusySetting()),
        {{OutputIntensity, 80},
         {TextureAndFrameLayers, OneLayer(QStringLiteral("Frames/Film Strip.png"), 0)},
         {LightLeaksLayers, OneLayer(QStringLiteral("Light Leaks/Pink Streak.jpg"), 2, 0.7)},
         {MultipleExposureLayers,
          OneLayer(DataFolder() + QStringLiteral("/Textures/Papers/Scratched Film.jpg"), 3, 0.5)}});
    settings.Set(PreferenceKeys::FavorSpeedFactor, 100);
    const Image<unsigned char> reference = RenderProduct(*filter, picture, parameters, 1);
    EXPECT_FALSE(SameSamples(reference, picture));
    struct Case
    {
        int speedFactor;
        int tasks;
    };
    for (const Case c : {Case{100, tasks}, Case{0, 1}, Case{0, tasks}, Case{50, 5}}) {
        settings.Set(PreferenceKeys::FavorSpeedFactor, c.speedFactor);
        EXPECT_TRUE(SameSamples(RenderProduct(*filter, picture, parameters, c.tasks), reference))
            << "speed " << c.speedFactor << ", " << c.tasks << " tasks";
    }
}


// The busy render's exact bytes, recorded once: any change to how tiles, margins, working
// images or the steps' order are arranged must leave every sample as it was. (A change
// that means to alter the look records new values here.)
TEST_F(ProductRenderTest, BusyRenderKeepsItsRecordedBytes)
{
    struct Case
    {
        FilterType type;
        bool deep;
        double resize;
        bool masked;
        unsigned long long hash;
    };
    const Case cases[] = {
        {OmbrelFilterType, false, 1.0, false, 0xb16dabf213da2a42ull},
        {OmbrelFilterType, false, 0.9, false, 0x17ec9c70bb65980dull},
        {OmbrelFilterType, true, 1.0, false, 0xa1d3d0a81a656137ull},
        {ColorFilmFilterType, false, 1.1, false, 0x1e77229fb389be80ull},
        {ColorFilmFilterType, true, 0.9, false, 0xd9aa719509059d2full},
        {OmbrelFilterType, false, 0.9, true, 0x08df4b35a6203f83ull},
        {OmbrelFilterType, true, 1.0, true, 0xcaeb8fec94b8f4f8ull},
    };
    // Several render tiles, each cut into several tasks, with a grey border the grain
    // gives a hue by position.
    settings.Set(PreferenceKeys::FavorSpeedFactor, 0);
    const IntRect rect(0, 0, 1200, 1030);
    for (const Case& c : cases) {
        const ParameterMap parameters = WithChanges(
            ProductParameters(true, true, true, BusySetting()),
            {{OutputIntensity, 80},
             {ImageResize, c.resize},
             {TextureAndFrameLayers, OneLayer(QStringLiteral("Frames/Film Strip.png"), 0)},
             {LightLeaksLayers, OneLayer(QStringLiteral("Light Leaks/Pink Streak.jpg"), 2, 0.7)},
             {MultipleExposureLayers,
              OneLayer(DataFolder() + QStringLiteral("/Textures/Papers/Scratched Film.jpg"), 3, 0.5)}});
        const boost::shared_ptr<Filter> typed = CreateFilter(c.type);
        SingleChannelImage<unsigned char> mask = PartialMask<unsigned char>(rect);
        SingleChannelImage<unsigned short> deepMask = PartialMask<unsigned short>(rect);
        const unsigned long long hash =
            c.deep ? SampleHash(RenderProduct(*typed, MakeTestPictureOf<unsigned short>(rect), parameters, 3,
                                              c.masked ? &deepMask : nullptr))
                   : SampleHash(RenderProduct(*typed, MakeTestPictureOf<unsigned char>(rect), parameters, 3,
                                              c.masked ? &mask : nullptr));
        EXPECT_EQ(hash, c.hash) << std::hex << "filter type " << c.type << (c.deep ? ", 16 bits" : ", 8 bits")
                                << ", resize " << c.resize << (c.masked ? ", masked" : "") << ": 0x" << hash;
    }
}

} // namespace
