#include "imaging/resample/FilterTable.h"
#include "imaging/resample/FilterTapWeights.h"
#include "imaging/resample/ResizeMethod.h"
#include "threads/WorkerPool.h"

#include <gtest/gtest.h>


#include <cmath>
#include <vector>

namespace {

// The width that halving a 1000-pixel side gives: 0.9 * 999 / 499 in single precision.
const float HalvingWidth = 0.9f * (999.0f / 499.0f);

TEST(FilterTableTest, EndsOfEachShape)
{
    struct Case
    {
        int method;
        float width;
        int entry;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {ResizeMethod::Tent, 1.0f, 0, 1.0f, 0.0f},
        {ResizeMethod::Tent, HalvingWidth, 0, 1.0f / HalvingWidth, 0.0f},
        {ResizeMethod::Tent, HalvingWidth, 9999, 0.0f, 0.0f},
        {ResizeMethod::Tent, 1.0f, 4999, 1.0f - 9998.0f / 9999.0f, 1e-6f}, // distance 0.9998: a sliver stays
        {ResizeMethod::Cubic, 1.0f, 0, 1.0f, 0.0f},
        {ResizeMethod::Cubic, 1.0f, 9999, 0.0f, 1e-6f},
        {ResizeMethod::Cubic, 1.0f, 7500, -0.0625f, 1e-3f}, // x = 1.5: the negative lobe
        {ResizeMethod::LanczosLobe, 1.0f, 0, 1.0f, 0.0f},
        {ResizeMethod::LanczosLobe, 2.0f, 0, 0.5f, 0.0f},
        {ResizeMethod::LanczosLobe, 1.0f, 2499, 2e-4f, 1e-4f}, // x = 0.9997, close to the lobe's end
        {ResizeMethod::LanczosLobe, 1.0f, 9999, 0.0f, 1e-9f},  // beyond the width: L(1), zero up to rounding
    };
    for (const Case& c : cases) {
        const auto table = FilterTable(c.method, c.width);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->size(), 10000u);
        EXPECT_NEAR((*table)[c.entry], c.expected, c.tolerance) << "method " << c.method << " entry " << c.entry;
    }
}

TEST(FilterTableTest, LobeHasNoNegativeSideLobe)
{
    for (float width : {1.0f, 1.5f, 2.0f}) {
        const auto table = FilterTable(ResizeMethod::LanczosLobe, width);
        for (float v : *table)
            ASSERT_GT(v, -1e-9f) << "width " << width;
    }
}

TEST(FilterTableTest, SharedPerShapeAndWidth)
{
    // Method 4 is method 3 at width 1 whatever the scale; the cubic ignores the width.
    EXPECT_EQ(FilterTable(ResizeMethod::LanczosLobeNarrow, 1.8f), FilterTable(ResizeMethod::LanczosLobe, 1.0f));
    EXPECT_EQ(FilterTable(ResizeMethod::Cubic, 1.0f), FilterTable(ResizeMethod::Cubic, 2.0f));
    EXPECT_EQ(FilterTable(ResizeMethod::Tent, 1.25f), FilterTable(ResizeMethod::Tent, 1.25f));
    EXPECT_NE(FilterTable(ResizeMethod::Tent, 1.25f), FilterTable(ResizeMethod::Tent, 1.5f));
    EXPECT_NE(*FilterTable(ResizeMethod::Tent, 1.25f), *FilterTable(ResizeMethod::LanczosLobe, 1.25f));
    for (int method : {-1, ResizeMethod::Nearest, ResizeMethod::Direct, 6})
        EXPECT_FALSE(FilterTable(method, 1.0f)) << method;
}

TEST(FilterTableTest, ConcurrentRequestsShareOneTable)
{
    // Many workers asking at once for a width nobody asked for before get one table.
    std::vector<const std::vector<float>*> tables(64);
    WorkerPool::Shared().Run(static_cast<int>(tables.size()), [&tables](int index) {
        tables[static_cast<std::size_t>(index)] = FilterTable(ResizeMethod::LanczosLobe, 1.375f).get();
    });
    for (const std::vector<float>* table : tables)
        EXPECT_EQ(table, tables.front());
}

TEST(FilterTapWeightsTest, NormalisedWeightsOfKnownPositions)
{
    struct Case
    {
        int method;
        float width;
        float position;
        int firstTap;
        float weights[4];
    };
    const Case cases[] = {
        {ResizeMethod::Tent, HalvingWidth, 10.5f, 9, {0.0941f, 0.4059f, 0.4059f, 0.0941f}},
        {ResizeMethod::Cubic, 1.0f, 10.5f, 9, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}},
        {ResizeMethod::Tent, 1.0f, 3.25f, 2, {0.0f, 0.75f, 0.25f, 0.0f}},
        // A whole-numbered position: the outer taps at distance 1 read entry 4999 and keep
        // about 1e-4 of the weight each, not nothing.
        {ResizeMethod::Tent, 1.0f, 7.0f, 6, {1.0e-4f, 0.9998f, 1.0e-4f, 0.0f}},
    };
    for (const Case& c : cases) {
        const auto table = FilterTable(c.method, c.width);
        float weights[4];
        EXPECT_EQ(FilterTapWeights<4>(c.position, table->data(), 9999, 2.0f, weights), c.firstTap);
        for (int m = 0; m < 4; ++m)
            EXPECT_NEAR(weights[m], c.weights[m], 1e-4f) << "method " << c.method << " tap " << m;
    }
}

TEST(FilterTapWeightsTest, WideLobeAtWholePositionsKeepsSamples)
{
    // Method 3 without scaling: the neighbours at distance 1 read entry 2499 and keep
    // about 2e-4 each, too little to move an 8-bit sample.
    const auto table = FilterTable(ResizeMethod::LanczosLobe, 1.0f);
    float weights[8];
    EXPECT_EQ(FilterTapWeights<8>(5.0f, table->data(), 9999, 4.0f, weights), 2);
    EXPECT_NEAR(weights[3], 1.0f, 1e-3f);
    EXPECT_NEAR(weights[2], 2e-4f, 1e-4f);
    EXPECT_NEAR(weights[4], 2e-4f, 1e-4f);
    EXPECT_LT(std::fabs(weights[2] * 255.0f), 0.5f);
    for (int m : {0, 1, 5, 6, 7})
        EXPECT_NEAR(weights[m], 0.0f, 1e-6f) << m;
}

} // namespace
