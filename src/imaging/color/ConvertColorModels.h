#pragma once

#include <QtGlobal>

// The program's conversions of a colour's four 16-bit values between colour models:
// equal models copy; RGB to Gray gives (r + g + b + 1) / 3 in all four values; CMYK to
// RGB inverts the ink values (v to (255 - v) / 255), mixes them and gives 0..255 with 255
// as fourth value. Every other pair leaves toValues as it was. The stand-alone host
// answers its colour conversions with this.
void ConvertColorModels(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4]);
