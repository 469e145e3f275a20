#pragma once

#include "imaging/color/ColorConverter.h"

// Installs a converter for the lifetime of the object, the way the filter bridge does at
// start, and puts the previous one back afterwards. The default is the stand-alone host's
// set of conversions: equal models copy, RGB to Gray gives (r + g + b + 1) / 3 in every
// channel, CMYK to RGB goes through the ink formula, and every other pair writes nothing.
class ScopedColorConverter
{
public:
    explicit ScopedColorConverter(ColorConverter converter = &HostLikeConvert);
    ~ScopedColorConverter();
    ScopedColorConverter(const ScopedColorConverter&) = delete;
    ScopedColorConverter& operator=(const ScopedColorConverter&) = delete;

    static void HostLikeConvert(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4]);

private:
    ColorConverter previous;
};
