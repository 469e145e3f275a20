/*
 * Tests the text form of a double exposure: photo paths are turned into a layer string, which is
 * parsed back into a LayerComposition for inspection or asked directly whether it shows anything.
 * The parsed layers must keep the order of the paths, and the number of layers is capped.
 */
#include <gtest/gtest.h>

#include "product/effects/DoubleExposureLayers.h"
#include "render/layers/LayerComposition.h"
#include "support/QtPrinters.h"

namespace {

TEST(DoubleExposureLayers, OneVisibleQuarterOpacityLayerPerPhotoInTheOrderChosen)
{
    LayerComposition layers;
    layers.FromString(DoubleExposureLayers({"/photos/b.jpg", "/photos/sub/a.jpeg"}));
    // Stops the test here on a wrong count, since the loop below indexes two layers.
    ASSERT_EQ(layers.layers.size(), 2u);
    const QString files[] = {"/photos/b.jpg", "/photos/sub/a.jpeg"};
    for (int i = 0; i < 2; ++i) {
        const SingleLayer& layer = *layers.layers[size_t(i)];
        EXPECT_EQ(layer.textureFile, files[i]);
        EXPECT_FLOAT_EQ(layer.opacity, 0.25f);
        EXPECT_TRUE(layer.visible);
        EXPECT_EQ(layer.blendMode, int(SingleLayer::Normal));
        EXPECT_EQ(layer.resizeMode, int(SingleLayer::NoRotate));
    }
    EXPECT_TRUE(ShowsDoubleExposure(DoubleExposureLayers({"/photos/b.jpg"})));
}

TEST(DoubleExposureLayers, PhotosPastTheLayerLimitAreLeftOut)
{
    QStringList photos;
    // The bound is inclusive, so there is one photo more than the limit, numbered 0 to
    // MaxLayerCount.
    for (int i = 0; i <= LayerComposition::MaxLayerCount; ++i)
        photos << QStringLiteral("/photos/%1.jpg").arg(i);
    LayerComposition layers;
    layers.FromString(DoubleExposureLayers(photos));
    ASSERT_EQ(layers.layers.size(), std::size_t(LayerComposition::MaxLayerCount));
    // The surplus is cut from the end: the last layer kept holds the photo at index MaxLayerCount
    // - 1.
    EXPECT_EQ(layers.layers.back()->textureFile, photos.at(LayerComposition::MaxLayerCount - 1));
}

TEST(DoubleExposureLayers, WhatShowsADoubleExposure)
{
    LayerComposition hidden;
    hidden.FromString(DoubleExposureLayers({"/p/a.jpg", "/p/b.jpg"}));
    // The first layer decides: hiding it makes the whole double exposure count as not shown, while
    // hiding only the second does not.
    hidden.layers[0]->visible = false;
    LayerComposition secondHidden;
    secondHidden.FromString(DoubleExposureLayers({"/p/a.jpg", "/p/b.jpg"}));
    secondHidden.layers[1]->visible = false;
    const struct
    {
        const char* name;
        QString layers;
        bool shows;
    } cases[] = {
        {"none", NoDoubleExposure(), false},
        {"empty text", QString(), false},
        {"broken text", "3*^*x", false},
        {"first layer hidden", hidden.ToString(), false},
        {"only a later layer hidden", secondHidden.ToString(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowsDoubleExposure(c.layers), c.shows) << c.name;
    // Pins the exact text for no double exposure, not just how it is judged.
    EXPECT_EQ(NoDoubleExposure(), "0");
}

} // namespace
