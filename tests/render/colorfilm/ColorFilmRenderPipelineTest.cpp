#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <initializer_list>
#include <limits>
#include <thread>
#include <utility>

#include "filters/CreateFilter.h"
#include "memory/KeptMemory.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "parameters/PreferenceKeys.h"
#include "render/colorfilm/ColorFilmMainRenderStage.h"
#include "render/colorfilm/ColorFilmMainRenderStageTask.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"
#include "render/colorfilm/FilmPipelineDriver.h"
#include "render/colorfilm/SetupRenderStage.h"
#include "render/framework/RendersUnderWay.h"
#include "render/framework/TileRenderStageTask.h"
#include "render/layers/LayerComposition.h"
#include "render/layers/SingleLayer.h"
#include "render/steps/EffectSizes.h"
#include "support/ImagingPrinters.h"
#include "support/RecordingProgressSink.h"
#include "support/LedgerCapacity.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/WorkerPool.h"

namespace {

using namespace ParameterCodes;

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// The colour-film defaults as the registry declares them, with some values changed.
ParameterMap ColorFilmParameters(std::initializer_list<std::pair<int, QVariant>> changes = {})
{
    CreateFilter(ColorFilmFilterType);
    ParameterMap parameters;
    ParameterRegistry::Instance().InsertDefaults(parameters);
    for (const auto& change : changes)
        parameters.insert(change.first, change.second);
    return parameters;
}

// A setting that switches on every film step.
ParameterMap BusySetting()
{
    return ColorFilmParameters({{EnableStrip1, true}, {FilterDensity, 40}, {BlurLens, 60}, {CoolingWarming, 30},
                                {MasterSaturation, 25}, {PushProcessing, 1.5}, {BlurOpacity, 60}, {BlurRadius, 20.0},
                                {SharpenAmount, 80.0}, {SharpenRadius, 30.0}, {HalationOpacity, 50},
                                {HalationSpread, 30.0}, {GrainStrength, 80.0}, {GrainColorVariation, 40},
                                {VignetteAmount, 60}, {VignetteDistortionAmount, 40}, {DustAmount, 70},
                                {ScratchAmount, 60}, {RandomSeed, 1234}, {ImageResize, 0.9}, {OutputIntensity, 80}});
}

// The busy setting with the photo at path laid over at half opacity, as a double exposure
// names the user's own photo: by its absolute path.
ParameterMap BusySettingWithDoubleExposure(const QString& path)
{
    LayerComposition exposure;
    exposure.AddLayer();
    exposure.layers[0]->SetTextureFile(path);
    exposure.layers[0]->visible = true;
    exposure.layers[0]->opacity = 0.5f;
    ParameterMap parameters = BusySetting();
    parameters.insert(MultipleExposureLayers, exposure.ToString());
    return parameters;
}

// Every sample value from 0 to fullScale appears somewhere in the picture.
template <typename T>
Image<T> Photo(int width, int height, int fullScale)
{
    Image<T> image(Rgb, IntRect(0, 0, width, height));
    long n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.PixelAddress(x, y)[c] = static_cast<T>((n++ * 7919) % (fullScale + 1));
    return image;
}

template <typename T>
int CountDifferentSamples(const Image<T>& a, const Image<T>& b)
{
    const IntRect bounds = a.Bounds();
    int different = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int c = 0; c < a.layout.totalChannels; ++c)
                different += a.PixelAddress(x, y)[c] != b.PixelAddress(x, y)[c];
    return different;
}

template <typename T>
Image<T> Render(RenderPipeline<T>& pipeline, const Image<T>& source, const ParameterMap& parameters, int taskCount,
                SingleChannelImage<T>* mask = nullptr, double inverseScale = 1.0)
{
    Image<T> result(source.layout, source.Bounds());
    EXPECT_EQ(RenderWithPipeline(pipeline, source, result, parameters, taskCount, 77, mask, inverseScale),
              BVResult::Success);
    return result;
}

TEST(ColorFilmRenderPipeline, TileEdgeFollowsTheSpeedPreference)
{
    struct Case {
        QVariant preference; // invalid: missing
        int edge;
    };
    const Case cases[] = {{QVariant(), 2000}, {0, 1000},   {-5, 1000},  {QStringLiteral("fast"), 1000},
                          {100, 3000},        {250, 3000}, {33, 1660},  {50, 2000}};
    for (const Case& c : cases) {
        SettingsSandbox settings;
        if (c.preference.isValid())
            settings.Set(PreferenceKeys::FavorSpeedFactor, c.preference);
        ColorFilmRenderPipeline<unsigned char> pipeline;
        const auto tiles = pipeline.GetTiles(IntRect(0, 0, 10000, 9000));
        int widest = 0;
        int tallest = 0;
        for (const IntRect& tile : tiles) {
            widest = std::max(widest, tile.Width());
            tallest = std::max(tallest, tile.Height());
        }
        SCOPED_TRACE(c.preference.toString().toStdString());
        EXPECT_EQ(widest, c.edge);
        EXPECT_EQ(tallest, c.edge);
    }
}

TEST(ColorFilmRenderPipeline, DefaultPreferenceCutsSixTiles)
{
    SettingsSandbox settings;
    ColorFilmRenderPipeline<unsigned short> pipeline;
    const auto tiles = pipeline.GetTiles(IntRect(0, 0, 4500, 2100));
    ASSERT_EQ(tiles.size(), 6u);
    for (const IntRect& tile : tiles) {
        EXPECT_LE(tile.Width(), 2000);
        EXPECT_LE(tile.Height(), 2000);
    }
}

TEST(ColorFilmRenderPipeline, NewPipelineHasSetupThenMainStageAndEmptyCompositions)
{
    ColorFilmRenderPipeline<float> pipeline;
    const auto stages = pipeline.GetStages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_NE(dynamic_cast<SetupRenderStage<float>*>(stages[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ColorFilmMainRenderStage<float>*>(stages[1].get()), nullptr);
    for (const LayerComposition* layers :
         {&pipeline.textureAndFrameLayers, &pipeline.multipleExposureLayers, &pipeline.lightLeakLayers}) {
        EXPECT_TRUE(layers->layers.empty());
        EXPECT_EQ(layers->currentLayer, -1);
    }
}

TEST(ColorFilmRenderPipeline, StagesAskForTheRenderMargin)
{
    struct Case {
        const char* name;
        ParameterMap parameters;
        IntRect scaledFilterRect;
        int margin;
        double inverseScale = 1.0;
    };
    const Case cases[] = {
        {"defaults", ColorFilmParameters(), IntRect(0, 0, 4000, 3000), 14},
        // The resize term is taken at the render scale.
        {"image resize 0.5", ColorFilmParameters({{ImageResize, 0.5}}), IntRect(0, 0, 400, 300),
         2 + GetImageResizeMargin(ColorFilmParameters({{ImageResize, 0.5}}), IntRect(0, 0, 400, 300))},
        {"image resize 1.0", ColorFilmParameters({{ImageResize, 1.0}}), IntRect(0, 0, 4000, 3000), 14},
        // Sharpen radius 25 at a mean side of 3500: 2.1875 pixels, twelve times, rounded up.
        {"sharpen", ColorFilmParameters({{SharpenAmount, 50.0}}), IntRect(0, 0, 4000, 3000), 14 + 27},
        // At a quarter of the size the radii are a quarter: 0.546875, twelve times.
        {"sharpen at a quarter", ColorFilmParameters({{SharpenAmount, 50.0}}), IntRect(0, 0, 1000, 750), 14 + 7, 4.0},
        // ...but never below the sharpening's least sigma, 0.4: 4.8, rounded up.
        {"sharpen at a tenth", ColorFilmParameters({{SharpenAmount, 50.0}}), IntRect(0, 0, 400, 300), 14 + 5, 10.0},
    };
    ColorFilmRenderPipeline<unsigned char> pipeline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterMap parameters = c.parameters;
        RenderContext<unsigned char> context;
        context.parameters = &parameters;
        context.imageRect = IntRect(0, 0, 4000, 3000);
        context.scaledFilterRect = c.scaledFilterRect;
        context.inverseScale = c.inverseScale;
        const IntRect tile(100, 200, 300, 400);
        for (const auto& stage : pipeline.GetStages()) {
            IntRect input;
            stage->GetInputRect(tile, IntRect(), &context, IntPoint(4000, 3000), input);
            EXPECT_EQ(input, tile.Inflated(c.margin));
        }
    }
}

TEST(ColorFilmRenderPipeline, SetupStageMakesOneTaskAndTakesNoProgressShare)
{
    ColorFilmRenderPipeline<unsigned char> pipeline;
    RenderContext<unsigned char> context;
    auto& setup = *pipeline.GetStages()[0];
    for (int tileCount : {1, 16})
        EXPECT_EQ(setup.CreateTasks(tileCount, &context).size(), 1u);
    EXPECT_EQ(setup.GetProgressWeight(&context), 0.0);
    EXPECT_EQ(pipeline.GetStages()[1]->GetProgressWeight(&context), 1.0);
}

TEST(ColorFilmRenderPipeline, SetupTaskLoadsTheThreeCompositions)
{
    ColorFilmRenderPipeline<unsigned char> pipeline;
    ParameterMap parameters = ColorFilmParameters();
    // The default texture text holds one layer; light leaks start empty.
    parameters.insert(MultipleExposureLayers, QStringLiteral("0"));
    RenderContext<unsigned char> context;
    context.parameters = &parameters;
    for (const auto& task : pipeline.GetStages()[0]->CreateTasks(1, &context))
        task->Run();
    EXPECT_EQ(pipeline.textureAndFrameLayers.layers.size(), 1u);
    EXPECT_EQ(pipeline.multipleExposureLayers.layers.size(), 0u);
    EXPECT_EQ(pipeline.lightLeakLayers.layers.size(), 0u);
}

TEST(ColorFilmRenderPipeline, MainStageWithoutOutputMakesOneIdleTask)
{
    ColorFilmRenderPipeline<unsigned char> pipeline;
    ParameterMap parameters = ColorFilmParameters();
    RenderContext<unsigned char> context;
    context.parameters = &parameters;
    const auto tasks = pipeline.GetStages()[1]->CreateTasks(8, &context);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(dynamic_cast<TileRenderStageTask<unsigned char>&>(*tasks[0]).tile, nullptr);
    // Abort is not even asked: a task without a tile has nothing to stop.
    EXPECT_NO_THROW(tasks[0]->Run());
}

TEST(ColorFilmRenderPipeline, MainStageTilesCoverTheOutputOnce)
{
    ColorFilmRenderPipeline<unsigned char> pipeline;
    RenderContext<unsigned char> context;
    context.outputImage = boost::make_shared<Image<unsigned char>>(Rgb, IntRect(10, 20, 410, 320));
    for (int tileCount : {1, 4, 7}) {
        const auto tasks = pipeline.GetStages()[1]->CreateTasks(tileCount, &context);
        long area = 0;
        for (const auto& task : tasks) {
            const auto& tile = dynamic_cast<TileRenderStageTask<unsigned char>&>(*task).tile;
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->Data() , context.outputImage->PixelAddress(tile->Bounds().left, tile->Bounds().top));
            area += long(tile->Bounds().Width()) * tile->Bounds().Height();
        }
        EXPECT_EQ(area, 400L * 300L) << tileCount << " tiles";
    }
}

template <typename T>
void ExpectNeutralRenderKeepsEverySample(int fullScale, int width, int height)
{
    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    const Image<T> photo = Photo<T>(width, height, fullScale);
    for (const char* intensity : {"100", "0"}) {
        SCOPED_TRACE(intensity);
        const ParameterMap parameters = ColorFilmParameters({{OutputIntensity, QString(intensity).toInt()}});
        EXPECT_EQ(CountDifferentSamples(Render(PipelineOf<T>(*filter), photo, parameters, 4), photo), 0);
    }
}

TEST(ColorFilmRenderPipeline, NeutralRenderGivesBackEvery8BitValue)
{
    ExpectNeutralRenderKeepsEverySample<unsigned char>(255, 64, 40);
}

TEST(ColorFilmRenderPipeline, NeutralRenderGivesBackEvery16BitValue)
{
    ExpectNeutralRenderKeepsEverySample<unsigned short>(32768, 220, 150);
}

// Runs one main task over the whole photo, as a stage would with one tile.
std::vector<double> MainTaskProgress(const Image<unsigned char>& photo, ParameterMap parameters)
{
    ColorFilmRenderPipeline<unsigned char> pipeline;
    FinalRenderingAbort abort;
    RenderContext<unsigned char> context;
    context.filterRect = context.inputBoundsRect = context.imageRect = photo.Bounds();
    context.scaledFilterRect = context.scaledInputBoundsRect = photo.Bounds();
    context.parameters = &parameters;
    context.abortTester = &abort;
    context.inputImage = boost::make_shared<Image<unsigned char>>(photo);
    context.outputImage = boost::make_shared<Image<unsigned char>>(Rgb, photo.Bounds());
    const auto tasks = pipeline.GetStages()[1]->CreateTasks(1, &context);
    auto sink = boost::make_shared<RecordingProgressSink>();
    tasks.at(0)->SetProgressSink(sink);
    tasks[0]->Run();
    return sink->reports;
}

bool Reported(const std::vector<double>& reports, double fraction)
{
    return std::any_of(reports.begin(), reports.end(), [&](double r) { return std::abs(r - fraction) < 1e-9; });
}

TEST(ColorFilmRenderPipeline, StepsShareTheTaskProgressBySwitchedOnSteps)
{
    const Image<unsigned char> photo = Photo<unsigned char>(40, 30, 255);
    // Dye, curves, colour filter and grain report their last row; with blur, sharpen and
    // dust off the five steps own a fifth each, with all on an eighth each.
    const ParameterMap fiveSteps = ColorFilmParameters({{EnableStrip1, true}, {FilterDensity, 40}, {CurveRgb,
        QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1")}, {GrainStrength, 80.0}, {VignetteAmount, 30}});
    struct Case {
        const char* name;
        ParameterMap parameters;
        std::vector<double> stepEnds;
    };
    ParameterMap eightSteps = fiveSteps;
    for (const auto& change : std::initializer_list<std::pair<int, QVariant>>{
             {BlurOpacity, 50}, {SharpenAmount, 40.0}, {DustAmount, 50}, {RandomSeed, 5}})
        eightSteps.insert(change.first, change.second);
    const Case cases[] = {
        {"five steps", fiveSteps, {0.4, 0.6, 0.8, 1.0}},
        {"eight steps", eightSteps, {2.0 / 8, 3.0 / 8, 4.0 / 8, 7.0 / 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> reports = MainTaskProgress(photo, c.parameters);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_LE(reports.back(), 1.0 + 1e-9);
        for (double end : c.stepEnds)
            EXPECT_TRUE(Reported(reports, end)) << end;
    }
}

TEST(ColorFilmRenderPipeline, NoIntensityKeepsThePhotoButStillDrawsDust)
{
    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    const Image<unsigned char> photo = Photo<unsigned char>(300, 200, 255);
    ParameterMap noIntensity = BusySetting();
    noIntensity.insert(OutputIntensity, 0);
    ParameterMap noDust = noIntensity;
    noDust.insert(DustAmount, 0);
    noDust.insert(ScratchAmount, 0);
    EXPECT_EQ(CountDifferentSamples(Render(*filter->PipelineUChar(), photo, noDust, 4), photo), 0);
    EXPECT_GT(CountDifferentSamples(Render(*filter->PipelineUChar(), photo, noIntensity, 4), photo), 0);
}

TEST(ColorFilmRenderPipeline, SelectionMaskLimitsTheEffect)
{
    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    const Image<unsigned short> photo = Photo<unsigned short>(120, 80, 32768);
    const ParameterMap parameters = BusySetting();
    ExpectSelectionMaskLimitsTheEffect(photo, [&](SingleChannelImage<unsigned short>* mask) {
        return Render(*filter->PipelineUShort(), photo, parameters, 3, mask);
    });
}

TEST(ColorFilmRenderPipeline, LayersBlendTheSameWhateverTheTiling)
{
    // A double exposure names the user's own photo by its absolute path.
    TempFolder folder;
    QImage second(90, 60, QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            second.setPixel(x, y, qRgb(x * 2, 255 - y * 3, (x * y) % 256));
    const QString path = folder.filePath("second.png");
    ASSERT_TRUE(second.save(path));
    ParameterMap parameters = BusySettingWithDoubleExposure(path);

    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    const Image<unsigned char> photo = Photo<unsigned char>(320, 200, 255);
    const Image<unsigned char> one = Render(*filter->PipelineUChar(), photo, parameters, 1);
    EXPECT_EQ(CountDifferentSamples(Render(*filter->PipelineUChar(), photo, parameters, 6), one), 0);
    parameters.insert(MultipleExposureLayers, LayerComposition().ToString());
    EXPECT_GT(CountDifferentSamples(Render(*filter->PipelineUChar(), photo, parameters, 6), one), 0);
}

namespace {

// The colour film's pipeline with a setting that lays a double exposure of a small photo of
// its own: the texture a render reads is kept in kept's first layer.
struct KeptDoubleExposure
{
    KeptDoubleExposure()
    {
        QImage second(90, 60, QImage::Format_RGB888);
        second.fill(qRgb(200, 40, 90));
        const QString path = folder.filePath("second.png");
        saved = second.save(path);
        parameters = BusySettingWithDoubleExposure(path);
    }

    TempFolder folder;
    bool saved = false;
    ParameterMap parameters;
    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    RenderPipeline<unsigned char>& pipeline = *filter->PipelineUChar();
    const LayerComposition& kept = static_cast<ColorFilmRenderPipeline<unsigned char>&>(pipeline).multipleExposureLayers;
};

} // namespace

// The texture a render read is kept for the next render, and gives way to work that is
// short of memory (a photo judged on another thread) only between renders: the stages of a
// render under way read it without a lock. The render after it reads it again and blends the
// same.
TEST(ColorFilmRenderPipeline, KeptTexturesGiveWayOnlyBetweenRenders)
{
    const KeptDoubleExposure setup;
    ASSERT_TRUE(setup.saved);
    const ParameterMap& parameters = setup.parameters;
    RenderPipeline<unsigned char>& pipeline = setup.pipeline;
    const LayerComposition& kept = setup.kept;
    const Image<unsigned char> photo = Photo<unsigned char>(120, 80, 255);
    const Image<unsigned char> first = Render(pipeline, photo, parameters, 2);
    for (const bool underWay : {true, false}) {
        SCOPED_TRACE(underWay ? "a render under way" : "between renders");
        if (!kept.layers.at(0)->textureLoaded)
            Render(pipeline, photo, parameters, 2);
        ASSERT_TRUE(kept.layers.at(0)->textureLoaded);
        const boost::weak_ptr<Image<unsigned char>> texture = kept.layers.at(0)->texture;
        const RendersUnderWay::Mark rendering = underWay ? pipeline.BeginRender() : RendersUnderWay::Mark();
        std::thread([] { KeptMemory::GiveBack(); }).join();
        EXPECT_EQ(texture.expired(), !underWay);
        EXPECT_EQ(kept.layers.at(0)->textureLoaded, underWay);
    }
    EXPECT_EQ(CountDifferentSamples(Render(pipeline, photo, parameters, 2), first), 0);
}

// A texture kept between renders counts as room for a weighing that only asks whether a
// save would fit, and stays kept: asking had it let go of, to be read again by the next
// render. While a render is under way it counts nothing, as it would not give way then.
TEST(ColorFilmRenderPipeline, KeptTexturesCountAsRoomBetweenRendersAndStay)
{
    const KeptDoubleExposure setup;
    ASSERT_TRUE(setup.saved);
    Render(setup.pipeline, Photo<unsigned char>(120, 80, 255), setup.parameters, 2);
    const SingleLayer& layer = *setup.kept.layers.at(0);
    ASSERT_TRUE(layer.textureLoaded);
    const boost::weak_ptr<Image<unsigned char>> texture = layer.texture;
    const std::uint64_t textureBytes =
        std::uint64_t(layer.texture->buffer.rowBytes) * std::uint64_t(layer.texture->Bounds().Height());
    const auto asked = [] {
        MemoryNeed answer;
        std::thread([&answer] { answer = KeptMemory::Keeping(); }).join();
        return answer;
    };
    MemoryNeed underWay;
    {
        const RendersUnderWay::Mark rendering = setup.pipeline.BeginRender();
        underWay = asked();
    }
    const MemoryNeed between = asked();
    EXPECT_EQ(between.resident - underWay.resident, textureBytes);
    EXPECT_EQ(between.mapped - underWay.mapped, textureBytes);
    EXPECT_FALSE(texture.expired());
    EXPECT_TRUE(layer.textureLoaded);
}

// What a render is told its textures hold before it starts (WorkingMemory, which its work is
// judged by) is what reading them holds: the decoded picture and the copy made of it, the
// decoder's memory while it reads, and the texture kept once read. A texture whose file the
// fixed bounds on texture files refuse is left out by the render and counts nothing. Counted
// at four bytes a pixel of the size the header declares, a colour JPEG read with more than
// it was counted for, and a 9000 x 9000 pixel bomb the render never decodes was counted at
// 324 MB, which refused its photo for memory instead of naming the file.
TEST(ColorFilmRenderPipeline, TheNeedCountsWhatReadingTheTexturesHolds)
{
    TempFolder folder;
    const auto jpeg = [&folder](const char* name, int components, bool progressive) {
        TestJpegOptions options;
        options.width = 600;
        options.height = 400;
        options.components = components;
        options.progressive = progressive;
        WriteTestJpeg(folder.filePath(name), options);
    };
    jpeg("colour.jpg", 3, false);
    jpeg("grey.jpg", 1, false);
    jpeg("progressive.jpg", 3, true);
    QImage alpha(300, 200, QImage::Format_ARGB32);
    alpha.fill(qRgba(200, 40, 90, 128));
    ASSERT_TRUE(alpha.save(folder.filePath("alpha.png")));
    WritePixelBombJpeg(folder.filePath("bomb.jpg"), 9000, 9000);
    for (const char* file : {"colour.jpg", "grey.jpg", "progressive.jpg", "alpha.png", "bomb.jpg"}) {
        SCOPED_TRACE(file);
        ParameterMap parameters = BusySettingWithDoubleExposure(folder.filePath(file));
        parameters.insert(TextureAndFrameLayers, QStringLiteral("0"));
        parameters.insert(LightLeaksLayers, QStringLiteral("0"));
        ColorFilmRenderPipeline<unsigned char> pipeline;
        const StepMemory told = pipeline.WorkingMemory(parameters);
        const LedgerCapacity capacity(1'000'000'000);
        RenderContext<unsigned char> context;
        context.parameters = &parameters;
        for (const auto& task : pipeline.GetStages()[0]->CreateTasks(1, &context))
            task->Run();
        const bool read = pipeline.multipleExposureLayers.LeftOut().isEmpty();
        EXPECT_EQ(read, std::string(file) != "bomb.jpg")
            << pipeline.multipleExposureLayers.LeftOut().join("; ").toStdString();
        EXPECT_EQ(told.fixedBytes, LedgerCapacity::Ledger().MostHeld());
        EXPECT_LE(LedgerCapacity::Ledger().Held(), told.fixedBytes);
        if (!read) {
            EXPECT_EQ(told.fixedBytes, 0u);
        }
    }
}

// Setting files are outside input: whatever numbers they hold, a render finishes.
TEST(ColorFilmRenderPipeline, AbsurdValuesStillRender)
{
    SettingsSandbox settings;
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    const Image<unsigned char> photo = Photo<unsigned char>(64, 48, 255);
    const std::pair<int, QVariant> values[] = {
        {BlurRadius, 1e30}, {SharpenRadius, 1e12}, {HalationSpread, -1e12}, {ImageResize, 1e-30}, {ImageResize, 1e30},
        {AbsoluteGrainSize, -1.0}, {RelativeGrainSize, 1e20}, {OutputIntensity, 1e9}, {VignetteSize, 1000000000},
        {VignetteSquareness, -1000000000}, {DustSize, -5}, {ScratchLength, 1 << 30}, {FilmFormat, 7},
        {GrainRoughness, -400}, {BlurOpacity, QStringLiteral("lots")},
        {CurveRgb, QStringLiteral("RGBCurve: 99999 1 2")}, {TextureAndFrameLayers, QStringLiteral("5*^*9*^*")},
        {PushProcessing, std::numeric_limits<double>::quiet_NaN()},
        {GrainStrength, std::numeric_limits<double>::infinity()},
    };
    for (const auto& value : values) {
        SCOPED_TRACE(FourCharCodeText(value.first));
        ParameterMap parameters = BusySetting();
        parameters.insert(value.first, value.second);
        Image<unsigned char> result(Rgb, photo.Bounds());
        EXPECT_EQ(RenderWithPipeline(*filter->PipelineUChar(), photo, result, parameters, 4), BVResult::Success);
    }
}

TEST(ColorFilmRenderPipeline, BusySettingIsTheSameWhateverTheTilingAndThreads)
{
    const int tasks = std::max(WorkerPool::Shared().Threads(), 4);
    const Image<unsigned char> photo = Photo<unsigned char>(2300, 1100, 255);
    const ParameterMap parameters = BusySetting();
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    SettingsSandbox settings;
    settings.Set(PreferenceKeys::FavorSpeedFactor, 100);
    const Image<unsigned char> reference = Render(*filter->PipelineUChar(), photo, parameters, 1);
    EXPECT_GT(CountDifferentSamples(reference, photo), 0);
    struct Case {
        int speedFactor;
        int taskCount;
    };
    // Each case changes the render tiles and the task count against the reference.
    for (const Case c : {Case{0, tasks}, Case{50, 5}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speedFactor << ", " << c.taskCount << " tasks");
        settings.Set(PreferenceKeys::FavorSpeedFactor, c.speedFactor);
        EXPECT_EQ(CountDifferentSamples(Render(*filter->PipelineUChar(), photo, parameters, c.taskCount), reference), 0);
    }
    // At a preview's scale (a photo ten times larger), where the margin is taken at that scale.
    const Image<unsigned char> preview = Photo<unsigned char>(600, 400, 255);
    SingleChannelImage<unsigned char>* const noMask = nullptr;
    const Image<unsigned char> previewOneTask = Render(*filter->PipelineUChar(), preview, parameters, 1, noMask, 10.0);
    EXPECT_GT(CountDifferentSamples(previewOneTask, preview), 0);
    EXPECT_EQ(
        CountDifferentSamples(Render(*filter->PipelineUChar(), preview, parameters, tasks, noMask, 10.0), previewOneTask),
        0);
    // 16 bits, across a render tile join.
    settings.Set(PreferenceKeys::FavorSpeedFactor, 0);
    const Image<unsigned short> deep = Photo<unsigned short>(1100, 200, 32768);
    const Image<unsigned short> oneTask = Render(*filter->PipelineUShort(), deep, parameters, 1);
    EXPECT_GT(CountDifferentSamples(oneTask, deep), 0);
    EXPECT_EQ(CountDifferentSamples(Render(*filter->PipelineUShort(), deep, parameters, tasks), oneTask), 0);
}

} // namespace
