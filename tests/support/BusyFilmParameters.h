#pragma once

#include "parameters/FourCharCode.h"
#include "parameters/ParameterMap.h"

// A setting that turns on every film step with a size or a random component (grain,
// halation, blur, sharpening, vignette with distortion, dust and scratches), on top of the
// filter's defaults: the render where tiling or threading faults would show.
inline ParameterMap BusyFilmParameters(ParameterMap map)
{
    const struct {
        int code;
        double value;
    } values[] = {
        {FourCharCode("CGst"), 80.0}, {FourCharCode("IRho"), 50.0}, {FourCharCode("IRhg"), 30.0},
        {FourCharCode("CFbo"), 40.0}, {FourCharCode("CFlb"), 60.0}, {FourCharCode("CFsa"), 40.0},
        {FourCharCode("QJva"), 45.0}, {FourCharCode("QJda"), 30.0}, {FourCharCode("DSst"), 60.0},
        {FourCharCode("DSss"), 60.0}, {FourCharCode("RndS"), 1234.0},
    };
    for (const auto& v : values) {
        const int code = v.code;
        // Keep each parameter's declared type: the steps read ints as ints.
        const bool isInt = map.value(code).userType() == QMetaType::Int;
        map.insert(code, isInt ? QVariant(static_cast<int>(v.value)) : QVariant(v.value));
    }
    return map;
}
