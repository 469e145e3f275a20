/*
 * Loads the texture files of the source tree through the same LayerComposition path a layer uses,
 * and checks that each has the pixel properties its kind relies on. The fixture points the shared
 * data folder query at the source data; the parameterised test then loads one file into a single
 * layer and inspects its layout, alpha or mean level.
 */
#include "render/layers/LayerComposition.h"
#include "render/layers/TexturesFolder.h"

#include <gtest/gtest.h>

#include "imaging/color/ColorModel.h"

namespace {

// The repository's shared data folder, found from this file's place in the tree.
QString RepositoryDataFolder()
{
    return QStringLiteral(OMBREL_SOURCE_DATA_DIR);
}

enum class Kind
{
    // Alpha opaque at the image's edge, transparent in its middle (a neutral frame loads
    // as grey with alpha).
    Frame,
    // Grey without alpha, averaging mid-grey, so an Overlay keeps the photo's tones.
    Paper,
    // RGB without alpha, dark over much of it, so a Screen leaves most of the photo.
    LightLeak,
};

struct ShippedCase
{
    const char* file;
    Kind kind;
};

class ShippedTexturesTest : public ::testing::TestWithParam<ShippedCase>
{
protected:
    // The query is set outside the fixture object, so TearDown has to clear it or later tests in
    // the process would inherit this folder.
    void SetUp() override { SetSharedDataFolderQuery(&RepositoryDataFolder); }
    void TearDown() override { SetSharedDataFolderQuery(nullptr); }
};

// Averages sample 0, which is the grey value or, in RGB, red alone. The texture must not be empty,
// as the sum is divided by its area.
double MeanOfFirstSample(const Image<unsigned char>& texture)
{
    const IntRect& r = texture.Bounds();
    double sum = 0.0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += texture.PixelAddress(x, y)[0];
    return sum / (static_cast<double>(r.Width()) * r.Height());
}

TEST_P(ShippedTexturesTest, LoadsAsTheKindOfLayerItIsMadeFor)
{
    const ShippedCase& c = GetParam();
    LayerComposition composition;
    composition.AddLayer();
    SingleLayer& layer = *composition.layers.front();
    layer.SetTextureFile(QString::fromUtf8(c.file));
    // LoadTextures passes over invisible layers, so this must be set before the call.
    layer.visible = true;
    composition.LoadTextures();
    // A failed load still leaves a transparent substitute in the layer; stopping here keeps the
    // checks below from judging that instead of the file.
    ASSERT_TRUE(layer.textureLoaded) << c.file;
    const Image<unsigned char>& texture = *layer.texture;
    const IntRect& r = texture.Bounds();
    EXPECT_GT(r.Width(), r.Height()) << c.file << ": drawn landscape, turned for portrait photos";
    switch (c.kind) {
    case Kind::Frame:
        // Stops the test when there is no alpha, because the next lines index the alpha sample.
        ASSERT_TRUE(texture.layout.hasAlpha) << c.file;
        EXPECT_EQ(texture.PixelAddress(0, 0)[texture.layout.AlphaIndex()], 255) << c.file;
        EXPECT_EQ(texture.PixelAddress(r.Width() / 2, r.Height() / 2)[texture.layout.AlphaIndex()], 0) << c.file;
        break;
    case Kind::Paper:
        ASSERT_EQ(texture.layout.colourModel, GrayModel) << c.file;
        EXPECT_FALSE(texture.layout.hasAlpha) << c.file;
        // Accepts means from 119.5 to 135.5, around the level at which an Overlay changes nothing.
        EXPECT_NEAR(MeanOfFirstSample(texture), 127.5, 8.0) << c.file;
        break;
    case Kind::LightLeak:
        ASSERT_EQ(texture.layout.colourModel, RgbModel) << c.file;
        EXPECT_FALSE(texture.layout.hasAlpha) << c.file;
        // Screening with black leaves the photo unchanged, so a low mean keeps the effect local;
        // here it is red that is measured.
        EXPECT_LT(MeanOfFirstSample(texture), 100.0) << c.file;
        break;
    }
}

// Names are relative to the textures folder. A texture is checked once it has a row here.
INSTANTIATE_TEST_SUITE_P(Data, ShippedTexturesTest,
                         ::testing::Values(ShippedCase{"Frames/Black Border.png", Kind::Frame},
                                           ShippedCase{"Frames/White Print.png", Kind::Frame},
                                           ShippedCase{"Frames/Film Strip.png", Kind::Frame},
                                           ShippedCase{"Papers/Fine Paper.jpg", Kind::Paper},
                                           ShippedCase{"Papers/Scratched Film.jpg", Kind::Paper},
                                           ShippedCase{"Light Leaks/Red Edge.jpg", Kind::LightLeak},
                                           ShippedCase{"Light Leaks/Amber Corner.jpg", Kind::LightLeak},
                                           ShippedCase{"Light Leaks/Pink Streak.jpg", Kind::LightLeak}));

} // namespace
