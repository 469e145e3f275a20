#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <map>

#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"
#include "presets/PresetRenderer.h"
#include "render/layers/LayerComposition.h"

namespace {

using namespace ParameterCodes;

const QString DataFolder = QStringLiteral(OMBREL_SOURCE_DATA_DIR);

struct PresetCase
{
    const char* category;
    const char* name;
    // FNV-1a of the pixels of the fixture photo rendered with the preset. A change to any
    // render step or preset that alters a preset's look changes it: look at the contact
    // sheet (tools/MakeContactSheet.cpp) and record the new value when the change is meant.
    const char* checksum;
};

const PresetCase Presets[] = {
    {"", "Neutral", "37c8d29b"},
    {"Film", "Bypass", "37c8d29b"},
    {"Film", "Desaturated", "98238f3f"},
    {"Film", "Faded", "f2e1b71f"},
    {"Film", "Yellowed", "ecd85776"},
    {"Film", "Teal", "142d23f3"},
    {"Film", "Velvet", "ceb9a298"},
    {"Film", "Oldachrome", "ebe47d0b"},
    {"Film", "Flash SX-70", "276f3947"},
    {"Film", "2 Strip", "1dadbcee"},
    {"Film", "Ultra Contrast", "375d41ee"},
    {"Film", "Emerald", "490f73f3"},
    {"Film", "Overexposed", "f0743bcd"},
    {"Film", "Flash Blue", "ac319db8"},
    {"Film", "Inflamed", "6bc6da69"},
    {"Mood", "Crisp", "b3d6eb87"},
    {"Mood", "Crunchy", "603adb0a"},
    {"Mood", "Fine Grain", "acfa4a91"},
    {"Mood", "Gritty", "9d059a2d"},
    {"Mood", "Pushed", "326849d"},
    {"Mood", "Glamour", "b7b2a16f"},
    {"Mood", "Dreamy", "6c4dd534"},
    {"Mood", "Cheap Lens", "881d727"},
    {"Mood", "Plastic Lens", "560b7725"},
    {"Mood", "Light Leak", "de58ffdc"},
    {"Mood", "Sunburn", "7a832bcd"},
    {"Mood", "Enlargement", "282e3765"},
    {"Frame", "Vignette", "f6049fec"},
    {"Frame", "Coffee", "41aedc1d"},
    {"Frame", "Peeled", "dd72c3"},
    {"Frame", "Viewfinder", "cfeee294"},
    {"Frame", "Dirty", "cba7f348"},
    {"Frame", "Film Code", "b2992d6b"},
    {"Frame", "Grunge", "c319dacf"},
    {"Frame", "Telescope", "9e8a78e9"},
    {"Frame", "Portrait", "e01692c"},
    {"Frame", "Negative", "16020971"},
    {"Frame", "Crumpled", "41369bd2"},
    {"Frame", "Scallop", "3156ee08"},
    {"Frame", "Burn", "a24dc431"},
};

// Each carousel's name parameter; a preset stores its own and never another carousel's,
// or choosing it would change what the other carousels show.
const std::map<QString, int> NameCodes = {
    {QStringLiteral("Film"), FilmPartialSettingName},
    {QStringLiteral("Mood"), LensPartialSettingName},
    {QStringLiteral("Frame"), FramePartialSettingName},
};

// A small landscape photo with every hue, a grey ramp and a bright spot, so colour, tone,
// blur, halation and frames all leave their mark.
QImage FixturePhoto()
{
    QImage photo(72, 48, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QColor colour = y < 32 ? QColor::fromHsv(x * 5 % 360, 80 + y * 5, 60 + y * 6)
                                         : QColor(x * 255 / 71, x * 255 / 71, x * 255 / 71);
            photo.setPixelColor(x, y, std::abs(x - 50) + std::abs(y - 12) < 5 ? QColor(Qt::white) : colour);
        }
    return photo;
}

QString Checksum(const QImage& image)
{
    std::uint32_t hash = 2166136261u;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < image.width() * 3; ++i)
            hash = (hash ^ row[i]) * 16777619u;
    }
    return QString::number(hash, 16);
}

QStringList TexturesNamedBy(const ParameterMap& parameters)
{
    QStringList files;
    for (const int code : {TextureAndFrameLayers, LightLeaksLayers}) {
        LayerComposition layers;
        layers.FromString(parameters.value(code).toString());
        for (const auto& layer : layers.layers)
            if (layer->visible)
                files << layer->textureFile;
    }
    return files;
}

class FactoryPresetsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { renderer = new PresetRenderer(DataFolder + QStringLiteral("/ColorFilm"), DataFolder); }
    static void TearDownTestSuite() { delete renderer; }

    static PresetFile Find(const PresetCase& c)
    {
        for (const PresetFile& preset : renderer->Presets())
            if (preset.category == QLatin1String(c.category) && preset.name == QLatin1String(c.name))
                return preset;
        return {};
    }

    static PresetRenderer* renderer;
};

PresetRenderer* FactoryPresetsTest::renderer = nullptr;

// The folder holds exactly the presets of the table: none missing, none unlisted.
TEST_F(FactoryPresetsTest, FolderHoldsExactlyTheTablesPresets)
{
    QSet<QString> listed;
    for (const PresetCase& c : Presets)
        listed << QLatin1String(c.category) + QLatin1Char('/') + QLatin1String(c.name);
    QSet<QString> found;
    for (const PresetFile& preset : renderer->Presets())
        found << preset.category + QLatin1Char('/') + preset.name;
    EXPECT_EQ(found, listed);
}

TEST_F(FactoryPresetsTest, EveryPresetLoadsNamesItsTexturesAndRendersAsRecorded)
{
    const QImage photo = FixturePhoto();
    for (const PresetCase& c : Presets) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.name);
        const PresetFile preset = Find(c);
        ASSERT_FALSE(preset.path.isEmpty());
        ParameterMap stored;
        ASSERT_TRUE(SettingXml::ReadFile(preset.path, stored));

        const auto own = NameCodes.find(preset.category);
        for (const auto& [category, code] : NameCodes) {
            if (own == NameCodes.end())
                break;
            if (code == own->second) {
                EXPECT_EQ(stored.value(code).toString(), preset.name);
            } else {
                EXPECT_FALSE(stored.contains(code)) << "stores the " << qPrintable(category) << " name";
            }
        }
        for (const QString& texture : TexturesNamedBy(stored))
            EXPECT_TRUE(QFileInfo(DataFolder + QStringLiteral("/Textures/") + texture).isFile()) << qPrintable(texture);

        ParameterMap parameters;
        ASSERT_TRUE(renderer->ParametersFor(preset, parameters));
        const QImage rendered = renderer->Render(parameters, photo, 99);
        ASSERT_FALSE(rendered.isNull());
        EXPECT_EQ(Checksum(rendered).toStdString(), c.checksum);
    }
}

// The presets are meant to look different: no two render the fixture alike.
TEST_F(FactoryPresetsTest, NoTwoPresetsLookAlike)
{
    std::map<QString, QString> seen;
    for (const PresetCase& c : Presets) {
        const QString checksum = QLatin1String(c.checksum);
        const QString name = QLatin1String(c.category) + QLatin1Char('/') + QLatin1String(c.name);
        if (checksum.isEmpty())
            continue;
        const auto [where, inserted] = seen.emplace(checksum, name);
        // "Bypass" leaves the film part neutral: it looks like "Neutral" on purpose.
        if (name != QLatin1String("Film/Bypass")) {
            EXPECT_TRUE(inserted) << qPrintable(name) << " looks like " << qPrintable(where->second);
        }
    }
}

} // namespace
