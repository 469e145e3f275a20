#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>

#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "parameters/PreferenceKeys.h"
#include "render/blackandwhite/BlackAndWhiteRenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/TileRenderStageTask.h"
#include "support/ImagingPrinters.h"
#include "support/SettingsSandbox.h"

namespace {

using namespace ParameterCodes;

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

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

    context.outputImage = boost::make_shared<Image<unsigned char>>(Rgb, IntRect(0, 0, 40, 30));
    const auto tasks = stage.CreateTasks(4, &context);
    EXPECT_EQ(tasks.size(), 4u);
    for (const auto& task : tasks)
        EXPECT_NE(dynamic_cast<TileRenderStageTask<unsigned char>&>(*task).tile, nullptr);
}

} // namespace
