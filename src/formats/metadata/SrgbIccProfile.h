#pragma once

#include <QByteArray>

// The bytes of an sRGB ICC profile, made once by the colour engine and shared. Stands
// for "no profile" wherever a photo or the display has none.
QByteArray SrgbIccProfile();
