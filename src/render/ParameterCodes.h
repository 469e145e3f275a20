/*
 * Four-character tags turned into integer constants at compile time, so code can name a parameter
 * by a plain int. Parameter keys and the values FilmFormat can hold share one namespace and one
 * type, so the compiler will not notice if one is passed for the other.
 */
#pragma once

#include "filters/FourCharCode.h"

// Codes of the parameters the effect-size helpers read.
namespace ParameterCodes {
constexpr int BlurOpacity = FourCharCode("CFbo");
constexpr int BlurRadius = FourCharCode("CFbr");
constexpr int PushProcessing = FourCharCode("BWpu");
constexpr int SharpenAmount = FourCharCode("CFsa");
constexpr int SharpenRadius = FourCharCode("CFsr");
constexpr int HalationOpacity = FourCharCode("IRho");
constexpr int HalationSpread = FourCharCode("IRhg");
constexpr int ImageResize = FourCharCode("IMrs");
constexpr int AutomaticGrainSize = FourCharCode("CGau");
constexpr int FilmFormat = FourCharCode("CGff");
constexpr int RelativeGrainSize = FourCharCode("CGsr");
constexpr int AbsoluteGrainSize = FourCharCode("CGsa");

// Values of FilmFormat.
constexpr int FilmFormat35mm = FourCharCode("fiF1");
constexpr int FilmFormatMedium = FourCharCode("fiF2");
constexpr int FilmFormatLarge = FourCharCode("fiF3");
}
