/*
 * Builds the factory presets in memory from values written out below as code. FactoryPresetTable
 * sets one TableBuilder over the caller's defaults, adds the neutral preset, then lets AddFilms,
 * AddMoods and AddFrames append theirs, so the order of those calls is the order of the result. A
 * Film, Mood or Frame preset starts as the defaults of its part's codes, takes its listed changes
 * on top and then gets its name, category and description as language maps. Curves, colours and
 * layer stacks go through small helpers that turn them into the strings the parameters hold.
 */
#include "presets/FactoryPresetTable.h"

#include <QVariantMap>
#include <initializer_list>
#include <utility>

#include "imaging/color/BVColor.h"
#include "parameters/ParameterCodes.h"
#include "render/curves/ToneCurveData.h"
#include "render/layers/LayerComposition.h"

namespace {

using namespace ParameterCodes;
using Changes = std::initializer_list<std::pair<int, QVariant>>;

// The single key of the language maps that Named makes, so the names, categories and descriptions
// below are stored as English texts.
const QString Locale = QStringLiteral("en_US");

// The parameters of each part of the effect, as the render's three switches divide them.
const std::vector<int> FilmCodes = {
    WarmingColor, CoolingColor, FilterColor, FilterDensity, CoolingWarming, PreserveBrightness, MasterSaturation,
    RedSaturation, GreenSaturation, BlueSaturation, ColorSystem, EnableStrip1, EnableStrip2, EnableStrip3, DyeColor1,
    DyeColor2, DyeColor3, RedFilter1, RedFilter2, RedFilter3, YellowFilter1, YellowFilter2, YellowFilter3,
    GreenFilter1, GreenFilter2, GreenFilter3, CyanFilter1, CyanFilter2, CyanFilter3, BlueFilter1, BlueFilter2,
    BlueFilter3, MagentaFilter1, MagentaFilter2, MagentaFilter3, CurveRgb, CurveRed, CurveGreen, CurveBlue};
// Add copies the default of each code in the list into each Mood preset, so a preset fixes its
// whole part and not just what it changes. A new mood parameter has to be listed here too, or only
// the presets that change it would store it.
const std::vector<int> MoodCodes = {
    PushProcessing, BlurOpacity, BlurRadius, BlurLens, SharpenAmount, SharpenRadius, SharpenThreshold,
    SharpenBrightnessOnly, HalationOpacity, HalationSpread, GrainStrength, GrainShadow, GrainMidtone, GrainHighlight,
    GrainRoughness, AutomaticGrainSize, FilmFormat, RelativeGrainSize, AbsoluteGrainSize, GrainColorVariation,
    LightLeaksLayers};
// No code stands in two of the three lists, so a Film, a Mood and a Frame preset do not overwrite
// one another's effect parameters. Keep it so when a code is added or moved.
const std::vector<int> FrameCodes = {VignetteAmount,   VignetteSize,   VignetteSquareness,    VignetteFeather,
                                     VignetteDistortionAmount, VignetteDistortionSize, TextureAndFrameLayers,
                                     DustAmount,       DustSize,       ScratchAmount,         ScratchLength,
                                     ImageResize};

// A tone curve through the given points (inputs ascending, 0..1), without adjustments.
QString Curve(int channel, std::initializer_list<std::pair<float, float>> points)
{
    // Only the row of the asked channel is filled and turned into text. The presets use channel 0
    // with CurveRgb, 1 with CurveRed, 2 with CurveGreen and 3 with CurveBlue; the number and the
    // code must be changed together.
    ToneCurveData data;
    int i = 0;
    for (const auto& point : points) {
        data.points[channel][i][0] = point.first;
        data.points[channel][i][1] = point.second;
        ++i;
    }
    // The count tells how many rows of points are in use. Yellowed's blue curve {0, 0}, {0.5,
    // 0.38}, {1, 0.78} fills rows 0 to 2 of channel 3 and leaves a count of 3.
    data.count[channel] = i;
    return data.ChannelToString(channel);
}

// Takes components from 0 to 255, unlike the curve points and opacities, which run from 0 to 1.
QString Colour(int red, int green, int blue)
{
    return BVColor(red, green, blue).ToString();
}

// One line of a preset's layer stack, as written in the tables; Layers turns it into a
// SingleLayer.
struct Layer
{
    // Must match a name under which tools/MakeTextures.cpp saves a texture, folder and extension
    // included, so a texture is renamed in both places.
    const char* file;
    int blendMode;
    float opacity;
};

// Visible texture layers, bottom first, named relative to the textures folder.
QString Layers(std::initializer_list<Layer> layers)
{
    LayerComposition composition;
    for (const Layer& layer : layers) {
        composition.AddLayer();
        // AddLayer appends, so the layer just made is the last one; the reference is used only
        // until the next pass adds another.
        SingleLayer& added = *composition.layers.back();
        added.SetTextureFile(QString::fromUtf8(layer.file));
        added.blendMode = layer.blendMode;
        added.opacity = layer.opacity;
        added.visible = true;
    }
    // An index into the layers: the bottom one if there is one, or -1 for an empty stack, where 0
    // would point at nothing.
    composition.currentLayer = composition.layers.empty() ? -1 : 0;
    return composition.ToString();
}

// Collects presets in the order they are added. It holds only a reference to the defaults, so the
// map given to the constructor must outlive the builder.
class TableBuilder
{
public:
    explicit TableBuilder(const ParameterMap& defaults) : defaults(defaults) {}

    // Makes a preset that stores one part of the effect. Defaults go in first and changes second,
    // so that a change replaces the default under the same code. Vignette, for example, starts
    // with the twelve frame codes at their defaults, then gets VignetteAmount 70, VignetteSize 10
    // and VignetteFeather 60, and the other nine stay as they were.
    void Add(const char* name, const char* category, const std::vector<int>& codes, int nameCode,
             const char* description, Changes changes)
    {
        ParameterMap parameters;
        for (int code : codes)
            parameters.insert(code, defaults.value(code));
        for (const auto& change : changes)
            parameters.insert(change.first, change.second);
        // Each part has its own code for the preset's name, beside the language map that Named
        // adds; it comes from the caller because it is not in the list of codes.
        parameters.insert(nameCode, QString::fromUtf8(name));
        presets.push_back(Named(name, category, description, std::move(parameters)));
    }

    // Stores the whole defaults map rather than one part, and no partial setting name. The empty
    // category matters: PresetRenderer finds this preset by an empty category together with the
    // name "Neutral".
    void AddNeutral(const char* name)
    {
        presets.push_back(Named(name, "", "No effect at all: the photo as it is.", defaults));
    }

    std::vector<FactoryPreset> presets;

private:
    // Adds the three language maps that both kinds of preset carry. The map is taken by value, so
    // the defaults passed by AddNeutral are copied and stay unchanged.
    static FactoryPreset Named(const char* name, const char* category, const char* description, ParameterMap parameters)
    {
        const auto languageMap = [](const char* text) { return QVariantMap{{Locale, QString::fromUtf8(text)}}; };
        parameters.insert(SettingNames, languageMap(name));
        parameters.insert(SettingCategories, languageMap(category));
        parameters.insert(SettingDescriptions, languageMap(description));
        return {QString::fromUtf8(name), QString::fromUtf8(category), std::move(parameters)};
    }

    const ParameterMap& defaults;
};

// Adds the Film presets, which set colour and tone only. Curve points are input then output: in
// Desaturated 0.25 goes to 0.22 and 0.75 to 0.79, which darkens the shadows and lifts the lights,
// while Faded raises black to 0.16 and lowers white to 0.9. In 2 Strip the dyes (255, 95, 40) and
// (0, 160, 215) add up to 255 in each component, so changing one means changing the other.
void AddFilms(TableBuilder& table)
{
    // An initializer list does not own its values; they live until the end of the call that wrote
    // them. That is long enough, since Add copies them into the preset before it returns.
    const auto film = [&](const char* name, const char* description, Changes changes) {
        table.Add(name, "Film", FilmCodes, FilmPartialSettingName, description, changes);
    };
    // With no changes the preset still stores each film code at its default, so choosing it resets
    // the film part.
    film("Bypass", "The photo's own colours.", {});
    film("Desaturated", "Muted colours with a touch more contrast.",
         {{MasterSaturation, -65}, {CurveRgb, Curve(0, {{0, 0}, {0.25f, 0.22f}, {0.75f, 0.79f}, {1, 1}})}});
    film("Faded", "Washed-out blacks and soft colours of an old print.",
         {{MasterSaturation, -35}, {CoolingWarming, 15}, {CurveRgb, Curve(0, {{0, 0.16f}, {0.5f, 0.55f}, {1, 0.9f}})},
          {CurveBlue, Curve(3, {{0, 0.08f}, {1, 0.95f}})}});
    film("Yellowed", "A print yellowed by years in the sun.",
         {{MasterSaturation, -30}, {FilterColor, Colour(255, 214, 110)}, {FilterDensity, 45},
          {CurveBlue, Curve(3, {{0, 0}, {0.5f, 0.38f}, {1, 0.78f}})},
          {CurveRgb, Curve(0, {{0, 0.06f}, {1, 0.96f}})}});
    // The blue curve makes the split: black rises to 0.14 and white falls to 0.84 around a fixed
    // middle, which puts blue into the shadows and takes it out of the lights.
    film("Teal", "Teal shadows and warm skin tones.",
         {{MasterSaturation, 10},
          {CurveRed, Curve(1, {{0, 0}, {0.35f, 0.27f}, {0.75f, 0.8f}, {1, 1}})},
          {CurveGreen, Curve(2, {{0, 0.05f}, {0.5f, 0.52f}, {1, 0.98f}})},
          {CurveBlue, Curve(3, {{0, 0.14f}, {0.5f, 0.5f}, {1, 0.84f}})}});
    film("Velvet", "Deep, saturated colours with rich contrast.",
         {{MasterSaturation, 55},
          {CurveRgb, Curve(0, {{0, 0}, {0.25f, 0.19f}, {0.75f, 0.82f}, {1, 1}})}});
    film("Oldachrome", "Warm reds and deep blues of an old slide film.",
         {{RedSaturation, 40}, {BlueSaturation, 25}, {GreenSaturation, -20}, {CoolingWarming, 30},
          {CurveRgb, Curve(0, {{0, 0}, {0.3f, 0.24f}, {0.7f, 0.76f}, {1, 0.97f}})},
          {CurveGreen, Curve(2, {{0, 0}, {0.5f, 0.46f}, {1, 0.96f}})}});
    film("Flash SX-70", "Soft instant-film colours with creamy highlights.",
         {{MasterSaturation, -15},
          {CurveRgb, Curve(0, {{0, 0.12f}, {0.5f, 0.58f}, {1, 0.93f}})},
          {CurveGreen, Curve(2, {{0, 0}, {0.5f, 0.45f}, {1, 0.95f}})},
          {CurveBlue, Curve(3, {{0, 0.1f}, {0.6f, 0.56f}, {1, 0.86f}})}});
    // Two records printed in complementary dyes that add up to white; the third strip's
    // dye is black, so it adds nothing.
    film("2 Strip", "Early colour film from two records: red-orange and blue-green.",
         {{EnableStrip1, true}, {DyeColor1, Colour(255, 95, 40)}, {DyeColor2, Colour(0, 160, 215)},
          {DyeColor3, Colour(0, 0, 0)}, {RedFilter2, 0}, {YellowFilter2, 30}, {GreenFilter2, 100},
          {CyanFilter2, 100}, {BlueFilter2, 100}, {MagentaFilter2, 30}, {MasterSaturation, 10}});
    // The point at 0.5 holds mid-grey in place while 0.2 drops to 0.08 and 0.8 climbs to 0.93.
    film("Ultra Contrast", "Hard contrast: deep blacks and bright whites.",
         {{MasterSaturation, 20},
          {CurveRgb, Curve(0, {{0, 0}, {0.2f, 0.08f}, {0.5f, 0.5f}, {0.8f, 0.93f}, {1, 1}})}});
    film("Emerald", "A green cast, as an expired film gives.",
         {{MasterSaturation, -10}, {FilterColor, Colour(120, 230, 150)}, {FilterDensity, 40},
          {CurveRed, Curve(1, {{0, 0}, {0.5f, 0.42f}, {1, 0.92f}})},
          {CurveGreen, Curve(2, {{0, 0.06f}, {0.5f, 0.56f}, {1, 1}})}});
    film("Overexposed", "Too much light: bright, pale and airy.",
         {{MasterSaturation, -25}, {CurveRgb, Curve(0, {{0, 0.1f}, {0.4f, 0.68f}, {1, 1}})}});
    film("Flash Blue", "The cold, hard light of a flash at night.",
         {{CoolingWarming, -70}, {MasterSaturation, -10},
          {CurveRgb, Curve(0, {{0, 0}, {0.25f, 0.17f}, {0.75f, 0.86f}, {1, 1}})},
          {CurveBlue, Curve(3, {{0, 0.1f}, {0.5f, 0.6f}, {1, 1}})}});
    film("Inflamed", "Burning reds and oranges.",
         {{MasterSaturation, 30}, {RedSaturation, 30}, {CoolingWarming, 45},
          {CurveRed, Curve(1, {{0, 0.04f}, {0.5f, 0.66f}, {1, 1}})},
          {CurveBlue, Curve(3, {{0, 0}, {0.5f, 0.38f}, {1, 0.85f}})}});
}

// Adds the Mood presets. A number's spelling sets the type kept in its QVariant: 12.0 is stored as
// a double and 45 as an int, so keep the decimal point when changing a value.
void AddMoods(TableBuilder& table)
{
    const auto mood = [&](const char* name, const char* description, Changes changes) {
        table.Add(name, "Mood", MoodCodes, LensPartialSettingName, description, changes);
    };
    mood("Crisp", "Sharp detail, a little more snap and a whisper of grain.",
         {{SharpenAmount, 100.0}, {SharpenRadius, 6.0}, {PushProcessing, 0.4}, {GrainStrength, 12.0},
          {RelativeGrainSize, 0.6}});
    mood("Crunchy", "Over-sharpened, pushed and grainy.",
         {{SharpenAmount, 100.0}, {SharpenRadius, 30.0}, {PushProcessing, 1.2}, {GrainStrength, 70.0},
          {GrainRoughness, 80}, {GrainColorVariation, 60}});
    mood("Fine Grain", "The fine, even grain of a slow film.",
         {{GrainStrength, 55.0}, {RelativeGrainSize, 0.5}, {GrainRoughness, 30}});
    mood("Gritty", "Coarse, rough grain of a fast film.",
         {{GrainStrength, 110.0}, {RelativeGrainSize, 1.8}, {GrainRoughness, 90}, {GrainShadow, 45.0},
          {PushProcessing, 0.4}});
    mood("Pushed", "Film pushed two stops: contrast and grain.",
         {{PushProcessing, 2.6}, {GrainStrength, 60.0}, {RelativeGrainSize, 1.2}});
    mood("Glamour", "A soft glow over the highlights.",
         {{BlurOpacity, 45}, {BlurRadius, 14.0}, {HalationOpacity, 45}, {HalationSpread, 30.0},
          {GrainStrength, 10.0}});
    // The light leak textures are glows on black, drawn for the Screen blend, where black changes
    // nothing. Each leak layer in these moods uses blend mode 2.
    mood("Dreamy", "Hazy, glowing and soft, as in a dream.",
         {{BlurOpacity, 65}, {BlurRadius, 28.0}, {HalationOpacity, 80}, {HalationSpread, 45.0},
          {LightLeaksLayers, Layers({{"Light Leaks/Pink Streak.jpg", 2, 0.35f}})}});
    mood("Cheap Lens", "Blurry corners and a bit of grain.",
         {{BlurOpacity, 80}, {BlurLens, 90}, {BlurRadius, 25.0}, {HalationOpacity, 25}, {GrainStrength, 30.0}});
    mood("Plastic Lens", "A plastic lens: soft edges, glow and a leaky back.",
         {{BlurLens, 55}, {BlurOpacity, 25}, {BlurRadius, 10.0}, {HalationOpacity, 55},
          {LightLeaksLayers, Layers({{"Light Leaks/Amber Corner.jpg", 2, 0.55f}})}, {GrainStrength, 25.0}});
    mood("Light Leak", "Red light leaking in at the film's edge.",
         {{LightLeaksLayers, Layers({{"Light Leaks/Red Edge.jpg", 2, 0.9f}})}, {GrainStrength, 20.0}});
    mood("Sunburn", "Strong sunlight flooding the film.",
         {{HalationOpacity, 60}, {HalationSpread, 35.0},
          {LightLeaksLayers,
           Layers({{"Light Leaks/Amber Corner.jpg", 2, 0.9f}, {"Light Leaks/Pink Streak.jpg", 2, 0.6f}})}});
    // The one mood that switches AutomaticGrainSize off and gives an AbsoluteGrainSize; others
    // that size the grain set RelativeGrainSize and leave the switch at its default.
    mood("Enlargement", "A big enlargement: large, soft grain.",
         {{AutomaticGrainSize, false}, {AbsoluteGrainSize, 4.0}, {GrainStrength, 70.0}, {GrainRoughness, 40},
          {BlurOpacity, 20}, {BlurRadius, 4.0}});
}

// Adds the Frame presets: vignette, dust, scratches and texture layers.
void AddFrames(TableBuilder& table)
{
    const auto frame = [&](const char* name, const char* description, Changes changes) {
        table.Add(name, "Frame", FrameCodes, FramePartialSettingName, description, changes);
    };
    // The numbers go into blendMode as they are. Normal serves the PNG frames, whose own
    // transparency lets the photo through; Overlay serves the paper JPEGs, which have no
    // transparency and rely on mid-grey leaving the tone alone.
    const int Normal = 0, Multiply = 1, Overlay = 3;
    frame("Vignette", "Darkened corners.", {{VignetteAmount, 70}, {VignetteSize, 10}, {VignetteFeather, 60}});
    frame("Coffee", "Coffee rings on an old print.",
         {{TextureAndFrameLayers, Layers({{"Papers/Fine Paper.jpg", Overlay, 0.5f},
                                          {"Stains/Coffee Rings.jpg", Multiply, 0.9f}})},
          {VignetteAmount, 25}});
    frame("Peeled", "An instant print with its corner peeled away.",
         {{TextureAndFrameLayers, Layers({{"Frames/Peeled Print.png", Normal, 1.0f}})}});
    frame("Viewfinder", "Seen through the camera's finder.",
         {{TextureAndFrameLayers, Layers({{"Frames/Viewfinder.png", Normal, 1.0f}})}, {VignetteAmount, 30}});
    frame("Dirty", "Dust and scratches on the film.",
         {{DustAmount, 100}, {DustSize, 60}, {ScratchAmount, 90}, {ScratchLength, 80}, {VignetteAmount, 15},
          {TextureAndFrameLayers, Layers({{"Papers/Scratched Film.jpg", Overlay, 1.0f}})}});
    frame("Film Code", "The printed edges of a negative.",
         {{TextureAndFrameLayers, Layers({{"Frames/Film Code.png", Normal, 1.0f}})}});
    // Order counts here: the film texture lies at the bottom and the frame above it, so the
    // overlay works on the photo and not on the frame's edges.
    frame("Grunge", "Smudged, blotchy edges and dirt.",
         {{TextureAndFrameLayers,
           Layers({{"Papers/Scratched Film.jpg", Overlay, 0.6f}, {"Frames/Grunge.png", Normal, 1.0f}})},
          {DustAmount, 40}, {VignetteAmount, 35}});
    frame("Telescope", "A round view, as through a telescope.",
         {{TextureAndFrameLayers, Layers({{"Frames/Telescope.png", Normal, 1.0f}})}, {VignetteAmount, 40},
          {VignetteSquareness, -60}});
    frame("Portrait", "An oval portrait mount.",
         {{TextureAndFrameLayers, Layers({{"Frames/Portrait Oval.png", Normal, 1.0f}})}});
    frame("Negative", "The sprocket holes of a strip of film.",
         {{TextureAndFrameLayers, Layers({{"Frames/Film Strip.png", Normal, 1.0f}})}, {VignetteAmount, 20}});
    frame("Crumpled", "A print that was crumpled and smoothed out.",
         {{TextureAndFrameLayers, Layers({{"Papers/Crumpled Paper.jpg", Overlay, 1.0f}})}});
    frame("Scallop", "A print with a scalloped white border.",
         {{TextureAndFrameLayers, Layers({{"Frames/Scalloped Print.png", Normal, 1.0f}})}});
    frame("Burn", "A print whose edges were caught by a flame.",
         {{TextureAndFrameLayers, Layers({{"Frames/Burnt Edges.png", Normal, 1.0f}})}, {VignetteAmount, 30}});
}

} // namespace

// The builder lives only for this call, and so does its reference to defaults; the returned
// presets hold their own values.
std::vector<FactoryPreset> FactoryPresetTable(const ParameterMap& defaults)
{
    TableBuilder table(defaults);
    table.AddNeutral("Neutral");
    AddFilms(table);
    AddMoods(table);
    AddFrames(table);
    return table.presets;
}
