/*
 * Draws small textures onto float tiles and checks the pixels: blend formulas, joins between
 * tiles, quarter turns, grey expansion and layer order. Textures are made in memory and put
 * straight into a layer, which FitToImage scales to the whole output image while writing just the
 * tile it was given. Texture samples run from 0 to 255 and tile samples from 0 to 1, so texel 51
 * stands for 0.2. Tiles start from a known colour because blending works in place.
 */
#include "render/layers/BlendLayerPiece.h"
#include "render/layers/ExpandGrayToRgb.h"
#include "render/layers/LayerComposition.h"

#include <gtest/gtest.h>

#include "render/layers/LayerTestImages.h"

using namespace LayerTestImages;

namespace {

// Lies outside the 0 to 1 range of the expected colours, so it cannot be mistaken for one.
constexpr float Unchanged = -1.0f;

struct BlendCase
{
    const char* what;
    int blendMode;
    unsigned char texel;
    int alpha; // -1: the texture has no alpha channel
    float opacity;
    float tileValue;
    float expected; // Unchanged: the tile keeps tileValue exactly
};

class BlendModeTest : public ::testing::TestWithParam<BlendCase> {};

// Constant textures resample to themselves, so every tile sample shows the blend formula.
TEST_P(BlendModeTest, BlendsEveryColourSampleByModeOpacityAndAlpha)
{
    const BlendCase& c = GetParam();
    const bool hasAlpha = c.alpha >= 0;
    SingleLayer layer;
    layer.visible = true;
    layer.blendMode = c.blendMode;
    layer.opacity = c.opacity;
    layer.texture = MakeTexture(8, 6, false, hasAlpha, [&](int, int, int s) {
        return s == 3 ? static_cast<unsigned char>(c.alpha) : c.texel;
    });
    // The tile lies inside a 16 by 12 image and is addressed in image coordinates. Right and
    // bottom are exclusive, so x runs from 2 to 5 and y from 1 to 3.
    Image<float> tile = MakeTile({2, 1, 6, 4}, c.tileValue);
    layer.FitToImage({0, 0, 16, 12}, tile);
    const float expected = c.expected == Unchanged ? c.tileValue : c.expected;
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_NEAR(tile.PixelAddress(x, y)[s], expected, 1e-6f) << c.what << " at " << x << "," << y;
}

// The result is tile * (1 - w) + blended * w, with w from opacity and alpha. Half opacity gives
// 0.8 * 0.5 + 0.2 * 0.5 = 0.5. Screen with 102, which is 0.4, gives 1 - 0.6 * 0.5 = 0.7. Overlay
// gives 2 * 0.4 * 0.25 = 0.2 on the dark side and 1 - 2 * 0.6 * 0.25 = 0.7 on the light side.
// Multiplying by black with alpha 51 has w = 0.2, so 0.5 falls to 0.4.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendModeTest,
    ::testing::Values(BlendCase{"normal replaces", SingleLayer::Normal, 51, -1, 1.0f, 0.8f, 0.2f},
                      BlendCase{"normal at half opacity", SingleLayer::Normal, 51, -1, 0.5f, 0.8f, 0.5f},
                      BlendCase{"multiply", SingleLayer::Multiply, 102, -1, 1.0f, 0.5f, 0.2f},
                      BlendCase{"screen", SingleLayer::Screen, 102, -1, 1.0f, 0.5f, 0.7f},
                      BlendCase{"overlay on the dark side", SingleLayer::Overlay, 102, -1, 1.0f, 0.25f, 0.2f},
                      BlendCase{"overlay at exactly one half uses 2tg", SingleLayer::Overlay, 204, -1, 1.0f, 0.5f,
                                0.8f},
                      BlendCase{"overlay on the light side", SingleLayer::Overlay, 102, -1, 1.0f, 0.75f, 0.7f},
                      BlendCase{"opaque alpha at full opacity replaces", SingleLayer::Normal, 51, 255, 1.0f, 0.8f,
                                0.2f},
                      BlendCase{"alpha weighs the blend", SingleLayer::Multiply, 0, 51, 1.0f, 0.5f, 0.4f},
                      BlendCase{"alpha 0 leaves the tile", SingleLayer::Screen, 255, 0, 1.0f, 0.3f, Unchanged},
                      BlendCase{"opacity 0 leaves the tile", SingleLayer::Normal, 255, -1, 0.0f, 0.3f, Unchanged},
                      BlendCase{"unknown mode draws nothing", 4, 255, -1, 1.0f, 0.3f, Unchanged},
                      BlendCase{"negative mode draws nothing", -1, 255, 255, 1.0f, 0.3f, Unchanged}));

// A texture whose samples differ everywhere, so any misplaced texel shows.
boost::shared_ptr<Image<unsigned char>> Busy(int width, int height, bool gray, bool alpha)
{
    // The x * y term keeps rows from being shifted copies of each other, and 53 sets the samples
    // of a texel apart.
    return MakeTexture(width, height, gray, alpha, [](int x, int y, int s) {
        return static_cast<unsigned char>((x * 37 + y * 91 + s * 53 + x * y * 7) % 256);
    });
}

struct TilingCase
{
    const char* what;
    int textureWidth, textureHeight;
    bool gray, alpha;
    int resizeMode;
    IntRect outputRect;
};

class LayerTilingTest : public ::testing::TestWithParam<TilingCase> {};

// Every tile computes its part of one whole-image mapping, so tiles of any size join
// without a seam: the pixels equal those of one call over the whole image.
TEST_P(LayerTilingTest, TilesGiveTheSamePixelsAsTheWholeImage)
{
    const TilingCase& c = GetParam();
    SingleLayer layer;
    layer.visible = true;
    // Overlay at part opacity makes the result depend on what the tile held, so a pixel drawn
    // twice, where tiles overlap, would differ from the whole image.
    layer.blendMode = SingleLayer::Overlay;
    layer.opacity = 0.8f;
    layer.resizeMode = c.resizeMode;
    layer.texture = Busy(c.textureWidth, c.textureHeight, c.gray, c.alpha);

    Image<float> whole = MakeTile(c.outputRect, 0.4f);
    layer.FitToImage(c.outputRect, whole);
    for (unsigned count : {2u, 5u, 9u}) {
        Image<float> tiled = MakeTile(c.outputRect, 0.4f);
        for (const IntRect& rect : c.outputRect.SplitIntoTiles(count)) {
            // The view writes into the pixels of tiled, limited to rect. FitToImage still gets the
            // full outputRect, because scale and turn must come from the image, not from the
            // tile's shape.
            Image<float> view(tiled, rect);
            layer.FitToImage(c.outputRect, view);
        }
        for (int y = c.outputRect.top; y < c.outputRect.bottom; ++y)
            for (int x = c.outputRect.left; x < c.outputRect.right; ++x)
                for (int s = 0; s < 3; ++s)
                    ASSERT_EQ(tiled.PixelAddress(x, y)[s], whole.PixelAddress(x, y)[s])
                        << c.what << ", " << count << " tiles, at " << x << "," << y;
    }
}

// The sizes give uneven scales, such as 90 / 31 and 50 / 17, so texels and tile edges do not line
// up. Which way a texture lies is held by LayerOrientationTest.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LayerTilingTest,
    ::testing::Values(TilingCase{"upright colour", 31, 17, false, false, SingleLayer::Unconstrained, {0, 0, 90, 50}},
                      TilingCase{"turned colour with alpha", 17, 31, false, true, SingleLayer::Unconstrained,
                                 {0, 0, 90, 50}},
                      TilingCase{"turned grey onto a portrait image", 40, 23, true, false,
                                 SingleLayer::Unconstrained, {0, 0, 37, 70}},
                      TilingCase{"never turned", 17, 31, true, true, SingleLayer::NoRotate, {0, 0, 90, 50}},
                      TilingCase{"unknown resize mode turns", 17, 31, false, false, 9, {0, 0, 90, 50}}));

struct CornerCase
{
    const char* what;
    int textureWidth, textureHeight;
    int resizeMode;
    IntRect outputRect;
    // The image corner that shows the texture's marked top-left corner: 0 top-left,
    // 1 top-right, 2 bottom-right, 3 bottom-left.
    int markedCorner;
};

class LayerOrientationTest : public ::testing::TestWithParam<CornerCase> {};

// The texture is black with a white top-left quarter. A texture turned a quarter turn
// clockwise brings that quarter to the image's top-right corner.
TEST_P(LayerOrientationTest, MarkedCornerLandsWhereTheTurnTakesIt)
{
    const CornerCase& c = GetParam();
    SingleLayer layer;
    layer.visible = true;
    layer.resizeMode = c.resizeMode;
    // For a 20 by 40 texture the white part is x below 10 and y below 20.
    layer.texture = MakeTexture(c.textureWidth, c.textureHeight, false, false, [&](int x, int y, int) {
        return x < c.textureWidth / 2 && y < c.textureHeight / 2 ? 255 : 0;
    });
    // Grey 0.5 is neither of the expected values, so a corner left undrawn fails.
    Image<float> tile = MakeTile(c.outputRect, 0.5f);
    layer.FitToImage(c.outputRect, tile);

    const IntRect& r = c.outputRect;
    // Keeps the probes off the outermost pixels, yet far from the middle, where resampling mixes
    // white and black.
    const int inset = 2;
    // Right and bottom are exclusive, hence the extra 1: an 80 by 40 image gives (2, 2), (77, 2),
    // (77, 37) and (2, 37), in the order of markedCorner.
    const IntPoint corners[4] = {{r.left + inset, r.top + inset},
                                 {r.right - 1 - inset, r.top + inset},
                                 {r.right - 1 - inset, r.bottom - 1 - inset},
                                 {r.left + inset, r.bottom - 1 - inset}};
    for (int corner = 0; corner < 4; ++corner) {
        const float value = tile.PixelAddress(corners[corner].x, corners[corner].y)[1];
        EXPECT_FLOAT_EQ(value, corner == c.markedCorner ? 1.0f : 0.0f) << c.what << ", corner " << corner;
    }
}

// A turn is expected when one shape is wider than high and the other higher than wide. Turned, the
// 20 by 40 texture is 40 by 20 and fills 80 by 40 at twice its size; under NoRotate it is
// stretched 4 times across and not at all down, so the mark stays at corner 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LayerOrientationTest,
    ::testing::Values(CornerCase{"portrait texture on a landscape image", 20, 40, SingleLayer::Unconstrained,
                                 {0, 0, 80, 40}, 1},
                      CornerCase{"landscape texture on a portrait image", 40, 20, SingleLayer::Unconstrained,
                                 {0, 0, 40, 80}, 1},
                      CornerCase{"no rotate squeezes upright", 20, 40, SingleLayer::NoRotate, {0, 0, 80, 40}, 0},
                      CornerCase{"same orientation stays upright", 40, 20, SingleLayer::Unconstrained,
                                 {0, 0, 80, 40}, 0},
                      CornerCase{"square texture never turns", 30, 30, SingleLayer::Unconstrained, {0, 0, 80, 40}, 0},
                      CornerCase{"square image never turns", 20, 40, SingleLayer::Unconstrained, {0, 0, 60, 60}, 0}));

TEST(LayerFittingTest, GrayTextureGivesEqualRedGreenAndBlue)
{
    SingleLayer layer;
    layer.visible = true;
    layer.blendMode = SingleLayer::Screen;
    layer.texture = Busy(23, 19, true, true);
    Image<float> tile(RgbTileLayout(), {0, 0, 46, 30});
    // All three colours must start equal, or a difference at the end could come from the tile and
    // not from the texture.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 46; ++x)
            for (int s = 0; s < 3; ++s)
                tile.PixelAddress(x, y)[s] = 0.5f;
    layer.FitToImage(tile.Bounds(), tile);
    // Equal samples would also be found if nothing had been drawn, so at least one changed pixel
    // is asked for as well.
    bool changed = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 46; ++x) {
            const float* p = tile.PixelAddress(x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[0], p[2]);
            changed = changed || p[0] != 0.5f;
        }
    }
    EXPECT_TRUE(changed);
}

TEST(LayerFittingTest, ExpandGrayToRgbCopiesGrayToEveryColourAndKeepsAlpha)
{
    // With grey and alpha, sample 1 is the alpha. The texel at (2, 1) is 21 with alpha 202 and
    // must come out as 21, 21, 21, 202.
    const auto gray = MakeTexture(3, 2, true, true, [](int x, int y, int s) {
        return static_cast<unsigned char>(s == 1 ? 200 + x : 10 * x + y);
    });
    Image<unsigned char> rgb(TextureLayout(false, true), gray->Bounds());
    ExpandGrayToRgb(*gray, rgb);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const unsigned char* p = rgb.PixelAddress(x, y);
            EXPECT_EQ(p[0], 10 * x + y);
            EXPECT_EQ(p[1], 10 * x + y);
            EXPECT_EQ(p[2], 10 * x + y);
            EXPECT_EQ(p[3], 200 + x);
        }
    }
}

// Only visible layers count, bottom first: the top opaque layer wins.
TEST(LayerFittingTest, VisibleLayersBlendBottomFirst)
{
    LayerComposition composition;
    const unsigned char values[3] = {51, 102, 153};
    for (unsigned char value : values) {
        composition.AddLayer();
        SingleLayer& layer = *composition.layers.back();
        layer.visible = true;
        layer.texture = MakeTexture(4, 4, false, false, [=](int, int, int) { return value; });
    }
    // Hiding the top layer leaves the middle one to win, so 102 / 255 = 0.4 is expected. Drawing
    // in the reverse order would give 0.2, and counting the hidden layer 0.6.
    composition.layers.back()->visible = false;
    Image<float> tile = MakeTile({0, 0, 8, 8}, 0.9f);
    composition.FitLayersToImage(tile.Bounds(), tile);
    EXPECT_FLOAT_EQ(tile.PixelAddress(3, 3)[0], 0.4f);

    LayerComposition empty;
    Image<float> untouched = MakeTile({0, 0, 8, 8}, 0.9f);
    empty.FitLayersToImage(untouched.Bounds(), untouched);
    EXPECT_EQ(untouched.PixelAddress(3, 3)[0], 0.9f);
}

} // namespace
