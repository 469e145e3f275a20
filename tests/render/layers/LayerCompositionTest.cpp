/*
 * Pins down how a LayerComposition is read from and written to text, and what survives a second
 * read. A refused text shows up as "0", the text of an empty composition. Otherwise the text holds
 * the layer count and the current index, then eight fields per layer: kind, file, blend mode,
 * resize mode, opacity, visibility and two reserved numbers, separated by "*^*". The textures
 * folder depends on a shared query, which one test installs and removes.
 */
#include "render/layers/LayerComposition.h"
#include "render/layers/TexturesFolder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Count 1 and current index 0, then the defaults: kind 0, empty file name, both modes 0, opacity
// 1, invisible, both reserved numbers 0.
const QString OneNewLayerText = QStringLiteral("1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0");

// A plain function, since its address is what the query setter takes. The path has no slash at its
// end: the composition adds "/Textures/" itself.
QString SharedDataFolderForTests()
{
    return QStringLiteral("/opt/shared/Ombrel");
}

// Installs a shared data folder for one test and removes it again.
class InstalledSharedDataFolder
{
public:
    InstalledSharedDataFolder() { SetSharedDataFolderQuery(&SharedDataFolderForTests); }
    // Puts null back, not whatever query was set before, so two of these must not overlap: the
    // inner one's end would take the outer one's folder away.
    ~InstalledSharedDataFolder() { SetSharedDataFolderQuery(nullptr); }
};

struct ParseCase
{
    const char* what;
    const char* text;
    const char* textAfterParse;
};

class LayerCompositionParseTest : public ::testing::TestWithParam<ParseCase> {};

// Parsing into a new composition and writing back shows every field the parse produced.
TEST_P(LayerCompositionParseTest, ParsesIntoAValidComposition)
{
    const ParseCase& c = GetParam();
    LayerComposition composition;
    composition.FromString(QString::fromUtf8(c.text));
    EXPECT_EQ(composition.ToString(), QString::fromUtf8(c.textAfterParse)) << c.what;
    // No layers must go with index -1, otherwise the index must name a layer. ToString writes no
    // index for an empty composition, so a wrong one would not show in the text.
    const bool valid = composition.layers.empty()
                           ? composition.currentLayer == -1
                           : composition.currentLayer >= 0
                                 && composition.currentLayer < static_cast<int>(composition.layers.size());
    EXPECT_TRUE(valid) << c.what;
}

// Bad numbers and bad structure end differently. An unreadable or non-finite number becomes 0 and
// the layer stays; 1e39 is one of these because a float ends near 3.4e38. A bad count, index or
// kind empties the composition: with one layer the valid index is 0, so 5 and -1 are refused. A
// record that stops early keeps none of its fields, not even the file name.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayerCompositionParseTest,
    ::testing::Values(
        ParseCase{"empty composition", "0", "0"}, ParseCase{"empty text", "", "0"},
        ParseCase{"not a composition", "frame.png", "0"}, ParseCase{"negative count", "-2*^*0", "0"},
        ParseCase{"one new layer", "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0", "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0"},
        ParseCase{"double exposure",
                  "2*^*1*^*0*^*/p/a b.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0*^*0*^*/p/\xc3\xa9t\xc3\xa9.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0",
                  "2*^*1*^*0*^*/p/a b.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0*^*0*^*/p/\xc3\xa9t\xc3\xa9.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0"},
        ParseCase{"reserved numbers carried", "1*^*0*^*0*^*x.png*^*3*^*1*^*0.7*^*1*^*1.5*^*-2e-05",
                  "1*^*0*^*0*^*x.png*^*3*^*1*^*0.7*^*1*^*1.5*^*-2e-05"},
        ParseCase{"current index past the end", "1*^*5*^*0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0", "0"},
        ParseCase{"no current index while layers exist", "1*^*-1*^*0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0", "0"},
        ParseCase{"text ends after the count", "1", "0"},
        ParseCase{"unreadable numbers read as 0", "1*^*0*^*0*^*x.png*^*b*^*r*^*abc*^*v*^*q*^*z",
                  "1*^*0*^*0*^*x.png*^*0*^*0*^*0*^*0*^*0*^*0"},
        ParseCase{"non-finite numbers read as 0", "1*^*0*^*0*^*x.png*^*0*^*0*^*nan*^*1*^*inf*^*1e39",
                  "1*^*0*^*0*^*x.png*^*0*^*0*^*0*^*1*^*0*^*0"},
        ParseCase{"any visible value but 0 is visible", "1*^*0*^*0*^*x.png*^*0*^*0*^*1*^*2*^*0*^*0",
                  "1*^*0*^*0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0"},
        ParseCase{"empty visible field is invisible", "1*^*0*^*0*^*x.png*^*0*^*0*^*1*^**^*0*^*0",
                  "1*^*0*^*0*^*x.png*^*0*^*0*^*1*^*0*^*0*^*0"},
        ParseCase{"short record leaves a new layer at its defaults", "1*^*0*^*0*^*x.png*^*1",
                  "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0"},
        ParseCase{"unknown layer kind ends the parse", "1*^*0*^*3*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0", "0"},
        ParseCase{"records beyond the count are ignored",
                  "1*^*0*^*0*^*a.png*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*b.png*^*0*^*0*^*1*^*1*^*0*^*0",
                  "1*^*0*^*0*^*a.png*^*0*^*0*^*1*^*1*^*0*^*0"}));

// Fields past the last layer are ignored, so padding makes a text of any length.
TEST(LayerCompositionTest, TextsLongerThanReadLeaveTheCompositionEmpty)
{
    const QString text = QStringLiteral("1*^*0*^*0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0");
    LayerComposition atTheLimit;
    // The separator closes the last reserved number, so the padding falls into a field of its own.
    // A text of exactly the maximum length is still accepted.
    atTheLimit.FromString((text + "*^*").leftJustified(LayerComposition::MaxTextLength, 'p'));
    EXPECT_EQ(atTheLimit.ToString(), text);

    LayerComposition beyond;
    // Starting with a layer shows that a refused text also clears what was there before.
    beyond.AddLayer();
    beyond.FromString((text + "*^*").leftJustified(LayerComposition::MaxTextLength + 1, 'p'));
    EXPECT_EQ(beyond.ToString(), "0");
    EXPECT_EQ(beyond.currentLayer, -1);
}

// Each layer is resampled over the whole picture in every tile: a short text must not be
// able to ask for thousands of them.
TEST(LayerCompositionTest, TextsCountingMoreLayersThanAllowedLeaveTheCompositionEmpty)
{
    // Builds a well-formed text, so the count alone decides the outcome. For 2 it gives "2", "0"
    // and two records of eight fields, joined by the same separator.
    const auto layers = [](int count) {
        QStringList fields{QString::number(count), QStringLiteral("0")};
        for (int i = 0; i < count; ++i)
            fields << QStringLiteral("0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0");
        return fields.join(QStringLiteral("*^*"));
    };
    LayerComposition atTheLimit;
    atTheLimit.FromString(layers(LayerComposition::MaxLayerCount));
    EXPECT_EQ(atTheLimit.layers.size(), std::size_t(LayerComposition::MaxLayerCount));
    EXPECT_FALSE(atTheLimit.HasRoomForLayer());

    LayerComposition beyond;
    beyond.AddLayer();
    EXPECT_TRUE(beyond.HasRoomForLayer());
    beyond.FromString(layers(LayerComposition::MaxLayerCount + 1));
    EXPECT_EQ(beyond.ToString(), "0");
    // A huge count with one record behind it must give an empty composition, not the single layer
    // that could be read.
    beyond.FromString(QStringLiteral("100000*^*0*^*0*^*x.png*^*0*^*0*^*1*^*1*^*0*^*0"));
    EXPECT_EQ(beyond.ToString(), "0");
}

TEST(LayerCompositionTest, NewCompositionIsEmptyAndAddLayerMakesTheDefaultLayerCurrent)
{
    LayerComposition composition;
    EXPECT_EQ(composition.ToString(), QStringLiteral("0"));
    EXPECT_EQ(composition.currentLayer, -1);
    composition.AddLayer();
    EXPECT_EQ(composition.ToString(), OneNewLayerText);
    EXPECT_EQ(composition.currentLayer, 0);
    composition.AddLayer();
    EXPECT_EQ(composition.currentLayer, 1);
}

TEST(LayerCompositionTest, EditedLayersSurviveTheTextForm)
{
    LayerComposition original;
    original.AddLayer();
    original.AddLayer();
    SingleLayer& bottom = *original.GetLayer(0);
    bottom.SetTextureFile(QStringLiteral("Frames/Torn Edge.png"));
    bottom.blendMode = SingleLayer::Overlay;
    bottom.resizeMode = SingleLayer::NoRotate;
    // A float keeps six significant digits through decimal text and back, so this value and 123456
    // can be compared without a tolerance.
    bottom.opacity = 0.333333f;
    bottom.visible = true;
    bottom.reserved1 = 123456.0f;
    original.GetLayer(1)->opacity = 0.25f;
    // AddLayer left the index at 1; moving it to 0 shows that the copy takes its index from the
    // text and not from the number of layers.
    original.currentLayer = 0;

    LayerComposition copy;
    copy.FromString(original.ToString());
    ASSERT_EQ(copy.layers.size(), 2u);
    EXPECT_EQ(copy.currentLayer, 0);
    const SingleLayer& read = *copy.GetLayer(0);
    EXPECT_EQ(read.textureFile, bottom.textureFile);
    EXPECT_EQ(read.blendMode, SingleLayer::Overlay);
    EXPECT_EQ(read.resizeMode, SingleLayer::NoRotate);
    EXPECT_EQ(read.opacity, 0.333333f);
    EXPECT_TRUE(read.visible);
    EXPECT_EQ(read.reserved1, 123456.0f);
    EXPECT_EQ(copy.GetLayer(1)->opacity, 0.25f);
    EXPECT_EQ(copy.ToString(), original.ToString());
}

TEST(LayerCompositionTest, ReparsingKeepsLayerObjectsAndOnlyRenamedLayersForgetTheirTexture)
{
    const QString text = QStringLiteral("2*^*0*^*0*^*a.png*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*b.png*^*0*^*0*^*1*^*1*^*0*^*0");
    LayerComposition composition;
    composition.FromString(text);
    ASSERT_EQ(composition.layers.size(), 2u);
    // Raw pointers serve as identities: the same address after the next parse means the layer
    // object was reused, along with state the text does not carry.
    const SingleLayer* first = composition.layers[0].get();
    const SingleLayer* second = composition.layers[1].get();
    composition.layers[0]->textureLoaded = true;
    composition.layers[1]->textureLoaded = true;

    composition.FromString(text);
    EXPECT_EQ(composition.layers[0].get(), first);
    EXPECT_EQ(composition.layers[1].get(), second);
    EXPECT_TRUE(first->textureLoaded);
    EXPECT_TRUE(second->textureLoaded);

    // The copy is needed because replace changes the string it is called on. Just the second name
    // differs, so the first layer must keep its texture.
    composition.FromString(QString(text).replace(QStringLiteral("b.png"), QStringLiteral("c.png")));
    EXPECT_EQ(composition.layers[1].get(), second);
    EXPECT_TRUE(first->textureLoaded);
    EXPECT_FALSE(second->textureLoaded);
    EXPECT_EQ(second->textureFile, QStringLiteral("c.png"));
}

TEST(LayerCompositionTest, FewerLayersInTheTextKeepTheFirstLayerObjects)
{
    LayerComposition composition;
    for (int i = 0; i < 3; ++i)
        composition.AddLayer();
    // Going from three layers to one must drop layers from the end; the survivor takes over the
    // text's fields, blend mode 2 being Screen.
    const SingleLayer* first = composition.layers[0].get();
    composition.FromString(QStringLiteral("1*^*0*^*0*^*new.png*^*2*^*0*^*0.5*^*1*^*0*^*0"));
    ASSERT_EQ(composition.layers.size(), 1u);
    EXPECT_EQ(composition.layers[0].get(), first);
    EXPECT_EQ(first->textureFile, QStringLiteral("new.png"));
    EXPECT_EQ(first->blendMode, SingleLayer::Screen);
    EXPECT_EQ(first->opacity, 0.5f);
}

TEST(LayerCompositionTest, SettingTheSameFileNameKeepsTheLoadedTexture)
{
    SingleLayer layer;
    layer.SetTextureFile(QStringLiteral("paper.png"));
    layer.textureLoaded = true;
    layer.SetTextureFile(QStringLiteral("paper.png"));
    EXPECT_TRUE(layer.textureLoaded);
    // Names are compared with case, so a capital P makes it another file.
    layer.SetTextureFile(QStringLiteral("Paper.png"));
    EXPECT_FALSE(layer.textureLoaded);
}

TEST(LayerCompositionTest, GetLayerRefusesAnIndexOutsideTheList)
{
    LayerComposition composition;
    composition.AddLayer();
    EXPECT_NO_THROW(composition.GetLayer(0));
    EXPECT_THROW(composition.GetLayer(1), std::out_of_range);
    // An empty composition has currentLayer -1, so that index has to be refused like one past the
    // end.
    EXPECT_THROW(composition.GetLayer(-1), std::out_of_range);
}

TEST(LayerCompositionTest, TexturesFolderFollowsTheSharedDataFolderAtEveryClear)
{
    LayerComposition before;
    EXPECT_EQ(before.texturesFolder, QStringLiteral("/Textures/"));
    {
        InstalledSharedDataFolder installed;
        LayerComposition composition;
        EXPECT_EQ(composition.texturesFolder, QStringLiteral("/opt/shared/Ombrel/Textures/"));
        before.FromString(QStringLiteral("0"));
        EXPECT_EQ(before.texturesFolder, QStringLiteral("/opt/shared/Ombrel/Textures/"));
    }
    // The query was removed at the end of the block; Clear has to ask again for the folder to lose
    // its shared part.
    before.Clear();
    EXPECT_EQ(before.texturesFolder, QStringLiteral("/Textures/"));
}

} // namespace
