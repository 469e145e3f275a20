#pragma once

#include <QtGlobal>

// The process-wide conversion between colour models behind every BVColor conversion.
// The host decides how colours convert; its filter bridge installs the function once,
// on the GUI thread, before any render starts. A converter leaves the output alone for
// model pairs it does not handle.
using ColorConverter = void (*)(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4]);

void SetColorConverter(ColorConverter converter);

// Null until a converter is installed.
ColorConverter GetColorConverter();
