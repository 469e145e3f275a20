/*
 * Folds four-character texts into the integers that key ParameterMap and ParameterRegistry.
 * FourCharCode takes only an array of five chars, the text and its terminator, so a literal of
 * another length does not compile. The constants are keys, except the last two groups, which are
 * values stored under ColorSystem and FilmFormat. Two keys with the same text would share one map
 * entry and one definition without a compile error, so a new key needs a text that no other key
 * has.
 */
#pragma once

#include "parameters/FourCharCode.h"

// Every parameter code, named once. The declaration tables, the render steps, the
// controls and the tests all use these names; the four characters themselves are
// what setting files store, so they never change.
namespace ParameterCodes {

// Colour film.
constexpr int WarmingColor = FourCharCode("CFwc");
// ASCII keeps the codes positive and makes them sort as their texts do: "CFco" (0x4346636F) comes
// before "CFwc" (0x43467763) in a ParameterMap, whatever the order of declaration here.
constexpr int CoolingColor = FourCharCode("CFco");
constexpr int FilterColor = FourCharCode("CFfc");
constexpr int FilterDensity = FourCharCode("CFfd");
// One letter away from WarmingColor's "CFwc": a slip in the last character still compiles and
// reads another parameter.
constexpr int CoolingWarming = FourCharCode("CFwa");
constexpr int PreserveBrightness = FourCharCode("CFpb");
constexpr int MasterSaturation = FourCharCode("CFsb");
constexpr int RedSaturation = FourCharCode("CSbr");
constexpr int GreenSaturation = FourCharCode("CSbg");
constexpr int BlueSaturation = FourCharCode("CSbb");
constexpr int GrainColorVariation = FourCharCode("CGgc");
constexpr int ColorSystem = FourCharCode("CGcs");
// The number is the last character, so the three codes are consecutive integers: "CFs1" is
// 0x43467331 and "CFs2" is 0x43467332.
constexpr int EnableStrip1 = FourCharCode("CFs1");
constexpr int EnableStrip2 = FourCharCode("CFs2");
constexpr int EnableStrip3 = FourCharCode("CFs3");
constexpr int DyeColor1 = FourCharCode("CFd1");
constexpr int DyeColor2 = FourCharCode("CFd2");
constexpr int DyeColor3 = FourCharCode("CFd3");
// The third character stands for the colour and the fourth for the number, so a walk through a map
// in code order meets "CFr1", "CFr2" and "CFr3" together, not the six colours of one number.
constexpr int RedFilter1 = FourCharCode("CFr1");
constexpr int RedFilter2 = FourCharCode("CFr2");
constexpr int RedFilter3 = FourCharCode("CFr3");
constexpr int YellowFilter1 = FourCharCode("CFy1");
constexpr int YellowFilter2 = FourCharCode("CFy2");
constexpr int YellowFilter3 = FourCharCode("CFy3");
constexpr int GreenFilter1 = FourCharCode("CFg1");
constexpr int GreenFilter2 = FourCharCode("CFg2");
constexpr int GreenFilter3 = FourCharCode("CFg3");
constexpr int CyanFilter1 = FourCharCode("CFc1");
constexpr int CyanFilter2 = FourCharCode("CFc2");
constexpr int CyanFilter3 = FourCharCode("CFc3");
constexpr int BlueFilter1 = FourCharCode("CFb1");
constexpr int BlueFilter2 = FourCharCode("CFb2");
constexpr int BlueFilter3 = FourCharCode("CFb3");
constexpr int MagentaFilter1 = FourCharCode("CFm1");
constexpr int MagentaFilter2 = FourCharCode("CFm2");
constexpr int MagentaFilter3 = FourCharCode("CFm3");
constexpr int LightLeaksLayers = FourCharCode("LLly");
constexpr int TextureAndFrameLayers = FourCharCode("TFly");
constexpr int MultipleExposureLayers = FourCharCode("MEly");
// EffectParts pairs each of these three names with a switch below: "PSfi" with "CBfi", "PSln" with
// "CBln", "PSfr" with "CBfr". SwitchOnThePartsItChooses tests only that the name's code is
// present, so an entry with an empty text also turns its part on.
constexpr int FilmPartialSettingName = FourCharCode("PSfi");
constexpr int LensPartialSettingName = FourCharCode("PSln");
constexpr int FramePartialSettingName = FourCharCode("PSfr");
constexpr int FilmControlEnabled = FourCharCode("CBfi");
// EffectParts shows the part of this switch to the user as "Mood".
constexpr int LensControlEnabled = FourCharCode("CBln");
constexpr int FrameControlEnabled = FourCharCode("CBfr");
constexpr int ImageResize = FourCharCode("IMrs");

// Black-and-white film.
constexpr int ColorContrast = FourCharCode("IRco");
constexpr int ChannelMixer = FourCharCode("BWcm");
constexpr int Ink1Color = FourCharCode("BW1c");
constexpr int Ink1Strength = FourCharCode("BW1s");
constexpr int Ink1Position = FourCharCode("BW1p");
constexpr int Ink2Color = FourCharCode("BW2c");
constexpr int Ink2Strength = FourCharCode("BW2s");
constexpr int Ink2Position = FourCharCode("BW2p");

// Both film filters.
constexpr int PushProcessing = FourCharCode("BWpu");
// The first two characters do not tell the group: "BWpu", "CFbo" and "IRho" belong to both
// filters, while "IRco" is listed for black-and-white alone.
constexpr int BlurOpacity = FourCharCode("CFbo");
constexpr int BlurRadius = FourCharCode("CFbr");
constexpr int BlurLens = FourCharCode("CFlb");
constexpr int SharpenAmount = FourCharCode("CFsa");
constexpr int SharpenRadius = FourCharCode("CFsr");
constexpr int SharpenThreshold = FourCharCode("CFst");
constexpr int SharpenBrightnessOnly = FourCharCode("CFsl");
constexpr int HalationOpacity = FourCharCode("IRho");
constexpr int HalationSpread = FourCharCode("IRhg");
constexpr int GrainStrength = FourCharCode("CGst");
constexpr int GrainShadow = FourCharCode("CGsh");
constexpr int GrainMidtone = FourCharCode("CGmi");
constexpr int GrainHighlight = FourCharCode("CGhi");
constexpr int GrainRoughness = FourCharCode("CGgo");
constexpr int AutomaticGrainSize = FourCharCode("CGau");
constexpr int FilmFormat = FourCharCode("CGff");
constexpr int RelativeGrainSize = FourCharCode("CGsr");
constexpr int AbsoluteGrainSize = FourCharCode("CGsa");
constexpr int CurveRgb = FourCharCode("CErg");
constexpr int CurveRed = FourCharCode("CEre");
constexpr int CurveGreen = FourCharCode("CEgr");
constexpr int CurveBlue = FourCharCode("CEbl");
constexpr int VignetteAmount = FourCharCode("QJva");
constexpr int VignetteSize = FourCharCode("QJvs");
constexpr int VignetteSquareness = FourCharCode("QJrn");
constexpr int VignetteFeather = FourCharCode("QJvf");
constexpr int VignetteDistortionAmount = FourCharCode("QJda");
constexpr int VignetteDistortionSize = FourCharCode("QJds");
constexpr int DustAmount = FourCharCode("DSst");
constexpr int DustSize = FourCharCode("DSsi");
constexpr int ScratchAmount = FourCharCode("DSss");
constexpr int ScratchLength = FourCharCode("DSsl");
constexpr int RandomSeed = FourCharCode("RndS");

// Setting bookkeeping: written into every setting file, never rendered.
constexpr int CreateNewLayer = FourCharCode("NLnl");
constexpr int OutputIntensity = FourCharCode("Intn");
constexpr int SettingName = FourCharCode("SEna");
constexpr int SettingCategory = FourCharCode("SEca");
constexpr int IsUserSetting = FourCharCode("SEus");
constexpr int SettingModified = FourCharCode("SEmo");
// A default-constructed ParameterMap already holds this code and the next two with empty maps, so
// finding them does not show that a setting supplied them.
constexpr int SettingNames = FourCharCode("SEls");
constexpr int SettingCategories = FourCharCode("SElc");
constexpr int SettingDescriptions = FourCharCode("SEld");

// Values of ColorSystem.
constexpr int ColorSystemAdditive = FourCharCode("CGad");
// A value, not a key, though its text looks like the grain keys such as "CGsr".
constexpr int ColorSystemSubtractive = FourCharCode("CGsu");

// Values of FilmFormat.
constexpr int FilmFormat35mm = FourCharCode("fiF1");
// Packed texts, not indices: "fiF2" is 0x66694632, so it cannot index a table directly.
constexpr int FilmFormatMedium = FourCharCode("fiF2");
constexpr int FilmFormatLarge = FourCharCode("fiF3");
} // namespace ParameterCodes
