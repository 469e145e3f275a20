/*
 * Builds the tables that give the film filters' parameters their code, type, default value,
 * display name and, for many numbers, an allowed range. Small typed helpers make the rows, so that
 * a default has the type its row declares. A filter's DeclareParameters passes its own table to
 * the registry, and Filter::DeclareSettingParameters does so with the table of setting parameters.
 * From then on the defaults also steer reading, because Filter::ReadSetting converts text by the
 * type of the default. The functions keep no state and build a new table on each call.
 */
#include "filters/ParameterDeclarations.h"

#include <QStringList>
#include <QVariantMap>

#include "filters/ProductTexts.h"
#include "filters/UnitToByte.h"
#include "imaging/color/BVColor.h"
#include "imaging/color/HsvToRgb.h"
#include "parameters/ParameterCodes.h"
#include "render/curves/IdentityToneCurveTexts.h"
#include "render/layers/LayerComposition.h"
#include "render/steps/EffectSizes.h"

namespace {

using Range = std::optional<ParameterRange>;

// The shared base of the typed helpers. It does not check that type and value agree, so new rows
// should go through a helper rather than call it directly.
ParameterDeclaration Row(int code, QMetaType::Type type, const QVariant& value, const char* name, Range range)
{
    return {code, {type, value, QString::fromLatin1(name), range}};
}

ParameterDeclaration Bool(int code, bool value, const char* name)
{
    return Row(code, QMetaType::Bool, value, name, std::nullopt);
}

// Without a range argument the number carries no limits, as for Random Seed. A caller's double
// braces build the range inside the optional: {{0, 100}} means 0 to 100.
ParameterDeclaration Int(int code, int value, const char* name, Range range = std::nullopt)
{
    return Row(code, QMetaType::Int, value, name, range);
}

// The double parameter settles the type: a default written as 5 becomes 5.0 and is stored as a
// Double, while a plain QVariant(5) would hold an Int.
ParameterDeclaration Double(int code, double value, const char* name, Range range = std::nullopt)
{
    return Row(code, QMetaType::Double, value, name, range);
}

ParameterDeclaration Text(int code, const QString& value, const char* name)
{
    return Row(code, QMetaType::QString, value, name, std::nullopt);
}

ParameterDeclaration LanguageMap(int code, const char* name)
{
    // The empty QVariantMap is a real value of the declared type; texts are added under their
    // locale while a setting is read.
    return Row(code, QMetaType::QVariantMap, QVariantMap(), name, std::nullopt);
}

QString ColorText(int red, int green, int blue)
{
    // Default colours are written by BVColor itself, so they cannot drift from its text form.
    return BVColor(red, green, blue).ToString();
}

// The warming and cooling filters are light tints of an orange and a cyan hue.
QString TintText(double hue)
{
    // Saturation 0.25 at full value puts the strongest channel at 1.0 and the weakest at 0.75, so
    // a tint stays pale whatever the hue. Hue runs from 0 to 1: 0.097 is about 35 degrees, an
    // orange, and 0.531 about 191 degrees, a cyan.
    const double hsv[3] = {hue, 0.25, 1.0};
    double rgb[3] = {0.0, 0.0, 0.0};
    HsvToRgb(hsv, rgb);
    return ColorText(UnitToByte(rgb[0]), UnitToByte(rgb[1]), UnitToByte(rgb[2]));
}

} // namespace

ParameterDeclarationTable ColorFilmParameterDeclarations()
{
    LayerComposition layers;
    // Taken before AddLayer; moved below it, Light Leaks would start with a layer instead of none.
    const QString noLayers = layers.ToString();
    layers.AddLayer();
    // Texture And Frame and Multiple Exposure both start from this text, which describes a single
    // layer as AddLayer creates it.
    const QString oneNewLayer = layers.ToString();
    const ParameterRange saturation{-100, 100};
    // Wider than the saturation range and symmetric, so negative values are valid and the default
    // of 100 is not the upper end.
    const ParameterRange stripFilter{-200, 200};
    // The default strip filters mirror the default dye colours red, green and blue: each named
    // colour has 100 on the dyes that make it up and 0 on the rest. Yellow is 100, 100, 0, that is
    // red plus green; magenta is 100, 0, 100, red plus blue. Changing one default dye colour would
    // break this match.
    return {
        Text(ParameterCodes::WarmingColor, TintText(0.097), "Warming Color"),
        Text(ParameterCodes::CoolingColor, TintText(0.531), "Cooling Color"),
        Text(ParameterCodes::FilterColor, ColorText(255, 230, 160), "Filter Color"),
        Int(ParameterCodes::FilterDensity, 0, "Filter Density", {{0, 100}}),
        Int(ParameterCodes::CoolingWarming, 0, "Cooling/Warming", {{-100, 100}}),
        Bool(ParameterCodes::PreserveBrightness, true, "Preserve Brightness"),
        Int(ParameterCodes::MasterSaturation, 0, "Master Saturation", saturation),
        Int(ParameterCodes::RedSaturation, 0, "Red Saturation", saturation),
        Int(ParameterCodes::GreenSaturation, 0, "Green Saturation", saturation),
        Int(ParameterCodes::BlueSaturation, 0, "Blue Saturation", saturation),
        Int(ParameterCodes::GrainColorVariation, 20, "Color Variation", {{0, 100}}),
        Int(ParameterCodes::ColorSystem, ParameterCodes::ColorSystemAdditive, "Color System"),
        Bool(ParameterCodes::EnableStrip1, false, "Enable Strip 1"),
        Bool(ParameterCodes::EnableStrip2, false, "Enable Strip 2"),
        Bool(ParameterCodes::EnableStrip3, false, "Enable Strip 3"),
        Text(ParameterCodes::DyeColor1, ColorText(255, 0, 0), "Dye Color 1"),
        Text(ParameterCodes::DyeColor2, ColorText(0, 255, 0), "Dye Color 2"),
        Text(ParameterCodes::DyeColor3, ColorText(0, 0, 255), "Dye Color 3"),
        Int(ParameterCodes::RedFilter1, 100, "Red Filter 1", stripFilter),
        Int(ParameterCodes::RedFilter2, 0, "Red Filter 2", stripFilter),
        Int(ParameterCodes::RedFilter3, 0, "Red Filter 3", stripFilter),
        Int(ParameterCodes::YellowFilter1, 100, "Yellow Filter 1", stripFilter),
        Int(ParameterCodes::YellowFilter2, 100, "Yellow Filter 2", stripFilter),
        Int(ParameterCodes::YellowFilter3, 0, "Yellow Filter 3", stripFilter),
        Int(ParameterCodes::GreenFilter1, 0, "Green Filter 1", stripFilter),
        Int(ParameterCodes::GreenFilter2, 100, "Green Filter 2", stripFilter),
        Int(ParameterCodes::GreenFilter3, 0, "Green Filter 3", stripFilter),
        Int(ParameterCodes::CyanFilter1, 0, "Cyan Filter 1", stripFilter),
        Int(ParameterCodes::CyanFilter2, 100, "Cyan Filter 2", stripFilter),
        Int(ParameterCodes::CyanFilter3, 100, "Cyan Filter 3", stripFilter),
        Int(ParameterCodes::BlueFilter1, 0, "Blue Filter 1", stripFilter),
        Int(ParameterCodes::BlueFilter2, 0, "Blue Filter 2", stripFilter),
        Int(ParameterCodes::BlueFilter3, 100, "Blue Filter 3", stripFilter),
        Int(ParameterCodes::MagentaFilter1, 100, "Magenta Filter 1", stripFilter),
        Int(ParameterCodes::MagentaFilter2, 0, "Magenta Filter 2", stripFilter),
        Int(ParameterCodes::MagentaFilter3, 100, "Magenta Filter 3", stripFilter),
        Text(ParameterCodes::LightLeaksLayers, noLayers, "Light Leaks Layers"),
        Text(ParameterCodes::TextureAndFrameLayers, oneNewLayer, "Texture And Frame Layers"),
        Text(ParameterCodes::MultipleExposureLayers, oneNewLayer, "Multiple Exposure Layers"),
        Text(ParameterCodes::FilmPartialSettingName, NeutralSettingNameText(), "Film Partial Setting Name"),
        Text(ParameterCodes::LensPartialSettingName, NeutralSettingNameText(), "Lens Partial Setting Name"),
        Text(ParameterCodes::FramePartialSettingName, NeutralSettingNameText(), "Frame Partial Setting Name"),
        Bool(ParameterCodes::FilmControlEnabled, true, "Film Control Enabled"),
        Bool(ParameterCodes::LensControlEnabled, true, "Lens Control Enabled"),
        Bool(ParameterCodes::FrameControlEnabled, true, "Frame Control Enabled"),
        Double(ParameterCodes::ImageResize, ImageResizeDefault, "Image Resize",
               {{ImageResizeMinimum, ImageResizeMaximum}}),
    };
}

ParameterDeclarationTable BlackAndWhiteParameterDeclarations()
{
    const ParameterRange percent{0, 100};
    // Both inks start at strength 0, so their colours and middle positions of 50 are only starting
    // points for when a strength is raised.
    return {
        Int(ParameterCodes::ColorContrast, 0, "Color Contrast", percent),
        Text(ParameterCodes::ChannelMixer, "33.33 33.33 33.33 1", "Channel Mixer"),
        Text(ParameterCodes::Ink1Color, ColorText(60, 30, 0), "Ink 1 Color"),
        Int(ParameterCodes::Ink1Strength, 0, "Ink 1 Strength", percent),
        Int(ParameterCodes::Ink1Position, 50, "Ink 1 Position", percent),
        Text(ParameterCodes::Ink2Color, ColorText(0, 0, 60), "Ink 2 Color"),
        Int(ParameterCodes::Ink2Strength, 0, "Ink 2 Strength", percent),
        Int(ParameterCodes::Ink2Position, 50, "Ink 2 Position", percent),
    };
}

ParameterDeclarationTable CommonParameterDeclarations()
{
    // The rows below take entries 0 to 3 as RGB, red, green and blue, so the list must hold at
    // least four texts in this order.
    const QStringList curves = IdentityToneCurveTexts();
    const ParameterRange percent{0, 100};
    const ParameterRange fromOne{1, 100};
    const ParameterRange symmetric{-100, 100};
    // The amounts and opacities default to 0 while their companions hold working values, for
    // example Blur Opacity 0 beside Blur Radius 5.0, so raising one number does not also require
    // choosing the others.
    return {
        Double(ParameterCodes::PushProcessing, 0.0, "Push Processing", {{0, 3}}),
        Int(ParameterCodes::BlurOpacity, 0, "Blur Opacity", percent),
        Double(ParameterCodes::BlurRadius, 5.0, "Blur Radius", fromOne),
        Int(ParameterCodes::BlurLens, 0, "Blur Lens", percent),
        Double(ParameterCodes::SharpenAmount, 0.0, "Sharpen Amount", percent),
        Double(ParameterCodes::SharpenRadius, 25.0, "Sharpen Radius", fromOne),
        Double(ParameterCodes::SharpenThreshold, 0.0, "Sharpen Threshold", percent),
        Bool(ParameterCodes::SharpenBrightnessOnly, true, "Sharpen Brightness Only"),
        Int(ParameterCodes::HalationOpacity, 0, "Halation Opacity", percent),
        Double(ParameterCodes::HalationSpread, 20.0, "Halation Spread", fromOne),
        Double(ParameterCodes::GrainStrength, 0.0, "Grain Strength", {{0, 200}}),
        Double(ParameterCodes::GrainShadow, 25.0, "Shadow", percent),
        Double(ParameterCodes::GrainMidtone, 35.0, "Midtone", percent),
        Double(ParameterCodes::GrainHighlight, 10.0, "Highlight", percent),
        Int(ParameterCodes::GrainRoughness, 50, "Roughness", percent),
        Bool(ParameterCodes::AutomaticGrainSize, true, "Automatic Grain Size"),
        Int(ParameterCodes::FilmFormat, ParameterCodes::FilmFormat35mm, "Film Format"),
        Double(ParameterCodes::RelativeGrainSize, 1.0, "Relative Grain Size", {{0.2, 5}}),
        Double(ParameterCodes::AbsoluteGrainSize, 1.5, "Absolute Grain Size", {{1, 15}}),
        Text(ParameterCodes::CurveRgb, curves.at(0), "RGB"),
        Text(ParameterCodes::CurveRed, curves.at(1), "Red"),
        Text(ParameterCodes::CurveGreen, curves.at(2), "Green"),
        Text(ParameterCodes::CurveBlue, curves.at(3), "Blue"),
        Int(ParameterCodes::VignetteAmount, 0, "Vignette Amount", symmetric),
        Int(ParameterCodes::VignetteSize, -5, "Vignette Size", symmetric),
        Int(ParameterCodes::VignetteSquareness, 35, "Vignette Squareness", symmetric),
        Int(ParameterCodes::VignetteFeather, 20, "Vignette Feather", percent),
        Int(ParameterCodes::VignetteDistortionAmount, 0, "Vignette Distortion Amount", percent),
        Int(ParameterCodes::VignetteDistortionSize, 8, "Vignette Distortion Size", fromOne),
        Int(ParameterCodes::DustAmount, 0, "Dust Amount", percent),
        Int(ParameterCodes::DustSize, 33, "Dust Size", fromOne),
        Int(ParameterCodes::ScratchAmount, 0, "Scratch Amount", percent),
        Int(ParameterCodes::ScratchLength, 59, "Scratch Length", percent),
        Int(ParameterCodes::RandomSeed, 0, "Random Seed"),
    };
}

ParameterDeclarationTable SettingParameterDeclarations(int supportsNewLayerOutput, bool supportsOutputIntensity)
{
    ParameterDeclarationTable table;
    // Output Intensity is nested here, so it needs both answers: (0, true) gives 7 rows, (1,
    // false) gives 8 and (1, true) gives 9. Any non-zero number counts as support.
    if (supportsNewLayerOutput != 0) {
        table.push_back(Bool(ParameterCodes::CreateNewLayer, true, "Create New Layer"));
        // The overall-intensity slider starts at 20, not 0.
        if (supportsOutputIntensity)
            table.push_back(Int(ParameterCodes::OutputIntensity, 100, "Output Intensity", {{20, 100}}));
    }
    // Empty but not null, so a written name is never confused with a missing one.
    const QString empty = QLatin1String("");
    table.push_back(Text(ParameterCodes::SettingName, empty, "Setting Name"));
    table.push_back(Text(ParameterCodes::SettingCategory, empty, "Setting Category"));
    // SettingXml leaves this flag and the next one out of setting files but keeps them in setting
    // strings.
    table.push_back(Bool(ParameterCodes::IsUserSetting, false, "Is a User Setting"));
    table.push_back(Bool(ParameterCodes::SettingModified, false, "Setting has been modified"));
    // These three maps are keyed by locale. SettingXml fills the plain name and category above
    // from them after reading.
    table.push_back(LanguageMap(ParameterCodes::SettingNames, "Multi-language Setting Name"));
    table.push_back(LanguageMap(ParameterCodes::SettingCategories, "Multi-language Category Name"));
    table.push_back(LanguageMap(ParameterCodes::SettingDescriptions, "Multi-language Description"));
    return table;
}
