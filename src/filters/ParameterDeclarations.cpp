#include "filters/ParameterDeclarations.h"

#include <QStringList>
#include <QVariantMap>

#include "filters/ProductTexts.h"
#include "filters/UnitToByte.h"
#include "imaging/BVColor.h"
#include "imaging/HsvToRgb.h"
#include "parameters/FourCharCode.h"
#include "render/curves/IdentityToneCurveTexts.h"
#include "render/layers/LayerComposition.h"

namespace {

using Range = std::optional<ParameterRange>;

ParameterDeclaration Row(int code, QMetaType::Type type, const QVariant& value, const char* name, Range range)
{
    return {code, {type, value, QString::fromLatin1(name), range}};
}

ParameterDeclaration Bool(const char (&code)[5], bool value, const char* name)
{
    return Row(FourCharCode(code), QMetaType::Bool, value, name, std::nullopt);
}

ParameterDeclaration Int(const char (&code)[5], int value, const char* name, Range range = std::nullopt)
{
    return Row(FourCharCode(code), QMetaType::Int, value, name, range);
}

ParameterDeclaration Double(const char (&code)[5], double value, const char* name, Range range = std::nullopt)
{
    return Row(FourCharCode(code), QMetaType::Double, value, name, range);
}

ParameterDeclaration Text(const char (&code)[5], const QString& value, const char* name)
{
    return Row(FourCharCode(code), QMetaType::QString, value, name, std::nullopt);
}

ParameterDeclaration LanguageMap(const char (&code)[5], const char* name)
{
    return Row(FourCharCode(code), QMetaType::QVariantMap, QVariantMap(), name, std::nullopt);
}

QString ColorText(int red, int green, int blue)
{
    return BVColor(red, green, blue).ToString();
}

// The warming and cooling filters are light tints of an orange and a cyan hue.
QString TintText(double hue)
{
    const double hsv[3] = {hue, 0.25, 1.0};
    double rgb[3] = {0.0, 0.0, 0.0};
    HsvToRgb(hsv, rgb);
    return ColorText(UnitToByte(rgb[0]), UnitToByte(rgb[1]), UnitToByte(rgb[2]));
}

} // namespace

ParameterDeclarationTable ColorFilmParameterDeclarations()
{
    LayerComposition layers;
    const QString noLayers = layers.ToString();
    layers.AddLayer();
    const QString oneNewLayer = layers.ToString();
    const ParameterRange saturation{-100, 100};
    const ParameterRange stripFilter{-200, 200};
    return {
        Text("CFwc", TintText(0.097), "Warming Color"),
        Text("CFco", TintText(0.531), "Cooling Color"),
        Text("CFfc", ColorText(255, 230, 160), "Filter Color"),
        Int("CFfd", 0, "Filter Density", {{0, 100}}),
        Int("CFwa", 0, "Cooling/Warming", {{-100, 100}}),
        Bool("CFpb", true, "Preserve Brightness"),
        Int("CFsb", 0, "Master Saturation", saturation),
        Int("CSbr", 0, "Red Saturation", saturation),
        Int("CSbg", 0, "Green Saturation", saturation),
        Int("CSbb", 0, "Blue Saturation", saturation),
        Int("CGgc", 20, "Color Variation", {{0, 100}}),
        Int("CGcs", FourCharCode("CGad"), "Color System"),
        Bool("CFs1", false, "Enable Strip 1"),
        Bool("CFs2", false, "Enable Strip 2"),
        Bool("CFs3", false, "Enable Strip 3"),
        Text("CFd1", ColorText(255, 0, 0), "Dye Color 1"),
        Text("CFd2", ColorText(0, 255, 0), "Dye Color 2"),
        Text("CFd3", ColorText(0, 0, 255), "Dye Color 3"),
        Int("CFr1", 100, "Red Filter 1", stripFilter),
        Int("CFr2", 0, "Red Filter 2", stripFilter),
        Int("CFr3", 0, "Red Filter 3", stripFilter),
        Int("CFy1", 100, "Yellow Filter 1", stripFilter),
        Int("CFy2", 100, "Yellow Filter 2", stripFilter),
        Int("CFy3", 0, "Yellow Filter 3", stripFilter),
        Int("CFg1", 0, "Green Filter 1", stripFilter),
        Int("CFg2", 100, "Green Filter 2", stripFilter),
        Int("CFg3", 0, "Green Filter 3", stripFilter),
        Int("CFc1", 0, "Cyan Filter 1", stripFilter),
        Int("CFc2", 100, "Cyan Filter 2", stripFilter),
        Int("CFc3", 100, "Cyan Filter 3", stripFilter),
        Int("CFb1", 0, "Blue Filter 1", stripFilter),
        Int("CFb2", 0, "Blue Filter 2", stripFilter),
        Int("CFb3", 100, "Blue Filter 3", stripFilter),
        Int("CFm1", 100, "Magenta Filter 1", stripFilter),
        Int("CFm2", 0, "Magenta Filter 2", stripFilter),
        Int("CFm3", 100, "Magenta Filter 3", stripFilter),
        Text("LLly", noLayers, "Light Leaks Layers"),
        Text("TFly", oneNewLayer, "Texture And Frame Layers"),
        Text("MEly", oneNewLayer, "Multiple Exposure Layers"),
        Text("PSfi", NeutralSettingNameText(), "Film Partial Setting Name"),
        Text("PSln", NeutralSettingNameText(), "Lens Partial Setting Name"),
        Text("PSfr", NeutralSettingNameText(), "Frame Partial Setting Name"),
        Bool("CBfi", true, "Film Control Enabled"),
        Bool("CBln", true, "Lens Control Enabled"),
        Bool("CBfr", true, "Frame Control Enabled"),
        Double("IMrs", 1.0, "Image Resize", {{0.5, 1.5}}),
    };
}

ParameterDeclarationTable BlackAndWhiteParameterDeclarations()
{
    const ParameterRange percent{0, 100};
    return {
        Int("IRco", 0, "Color Contrast", percent),
        Text("BWcm", "33.33 33.33 33.33 1", "Channel Mixer"),
        Text("BW1c", ColorText(60, 30, 0), "Ink 1 Color"),
        Int("BW1s", 0, "Ink 1 Strength", percent),
        Int("BW1p", 50, "Ink 1 Position", percent),
        Text("BW2c", ColorText(0, 0, 60), "Ink 2 Color"),
        Int("BW2s", 0, "Ink 2 Strength", percent),
        Int("BW2p", 50, "Ink 2 Position", percent),
    };
}

ParameterDeclarationTable CommonParameterDeclarations()
{
    const QStringList curves = IdentityToneCurveTexts();
    const ParameterRange percent{0, 100};
    const ParameterRange fromOne{1, 100};
    const ParameterRange symmetric{-100, 100};
    return {
        Double("BWpu", 0.0, "Push Processing", {{0, 3}}),
        Int("CFbo", 0, "Blur Opacity", percent),
        Double("CFbr", 5.0, "Blur Radius", fromOne),
        Int("CFlb", 0, "Blur Lens", percent),
        Double("CFsa", 0.0, "Sharpen Amount", percent),
        Double("CFsr", 25.0, "Sharpen Radius", fromOne),
        Double("CFst", 0.0, "Sharpen Threshold", percent),
        Bool("CFsl", true, "Sharpen Brightness Only"),
        Int("IRho", 0, "Halation Opacity", percent),
        Double("IRhg", 20.0, "Halation Spread", fromOne),
        Double("CGst", 0.0, "Grain Strength", {{0, 200}}),
        Double("CGsh", 25.0, "Shadow", percent),
        Double("CGmi", 35.0, "Midtone", percent),
        Double("CGhi", 10.0, "Highlight", percent),
        Int("CGgo", 50, "Roughness", percent),
        Bool("CGau", true, "Automatic Grain Size"),
        Int("CGff", FourCharCode("fiF1"), "Film Format"),
        Double("CGsr", 1.0, "Relative Grain Size", {{0.2, 5}}),
        Double("CGsa", 1.5, "Absolute Grain Size", {{1, 15}}),
        Text("CErg", curves.at(0), "RGB"),
        Text("CEre", curves.at(1), "Red"),
        Text("CEgr", curves.at(2), "Green"),
        Text("CEbl", curves.at(3), "Blue"),
        Int("QJva", 0, "Vignette Amount", symmetric),
        Int("QJvs", -5, "Vignette Size", symmetric),
        Int("QJrn", 35, "Vignette Squareness", symmetric),
        Int("QJvf", 20, "Vignette Feather", percent),
        Int("QJda", 0, "Vignette Distortion Amount", percent),
        Int("QJds", 8, "Vignette Distortion Size", fromOne),
        Int("DSst", 0, "Dust Amount", percent),
        Int("DSsi", 33, "Dust Size", fromOne),
        Int("DSss", 0, "Scratch Amount", percent),
        Int("DSsl", 59, "Scratch Length", percent),
        Int("RndS", 0, "Random Seed"),
    };
}

ParameterDeclarationTable SettingParameterDeclarations(int supportsNewLayerOutput, bool supportsOutputIntensity)
{
    ParameterDeclarationTable table;
    if (supportsNewLayerOutput != 0) {
        table.push_back(Bool("NLnl", true, "Create New Layer"));
        // The overall-intensity slider starts at 20, not 0.
        if (supportsOutputIntensity)
            table.push_back(Int("Intn", 100, "Output Intensity", {{20, 100}}));
    }
    // Empty but not null, so a written name is never confused with a missing one.
    const QString empty = QLatin1String("");
    table.push_back(Text("SEna", empty, "Setting Name"));
    table.push_back(Text("SEca", empty, "Setting Category"));
    table.push_back(Bool("SEus", false, "Is a User Setting"));
    table.push_back(Bool("SEmo", false, "Setting has been modified"));
    table.push_back(LanguageMap("SEls", "Multi-language Setting Name"));
    table.push_back(LanguageMap("SElc", "Multi-language Category Name"));
    table.push_back(LanguageMap("SEld", "Multi-language Description"));
    return table;
}
