#pragma once

#include <QString>

#include "parameters/ParameterCodes.h"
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
        {ParameterCodes::GrainStrength, 80.0}, {ParameterCodes::HalationOpacity, 50.0},
        {ParameterCodes::HalationSpread, 30.0}, {ParameterCodes::BlurOpacity, 40.0}, {ParameterCodes::BlurLens, 60.0},
        {ParameterCodes::SharpenAmount, 40.0}, {ParameterCodes::VignetteAmount, 45.0},
        {ParameterCodes::VignetteDistortionAmount, 30.0}, {ParameterCodes::DustAmount, 60.0},
        {ParameterCodes::ScratchAmount, 60.0}, {ParameterCodes::RandomSeed, 1234.0},
    };
    for (const auto& v : values) {
        const int code = v.code;
        // Keep each parameter's declared type: the steps read ints as ints.
        const bool isInt = map.value(code).userType() == QMetaType::Int;
        map.insert(code, isInt ? QVariant(static_cast<int>(v.value)) : QVariant(v.value));
    }
    return map;
}

// The product's filter with its film and lens parts busy as above, its frame part and every
// texture layer off: the busy look without texture files to read.
inline ParameterMap BusyProductParameters(ParameterMap map)
{
    map.insert(ParameterCodes::FilmControlEnabled, true);
    map.insert(ParameterCodes::LensControlEnabled, true);
    map.insert(ParameterCodes::FrameControlEnabled, false);
    for (const int layers : {ParameterCodes::TextureAndFrameLayers, ParameterCodes::MultipleExposureLayers,
                             ParameterCodes::LightLeaksLayers})
        map.insert(layers, QStringLiteral("0"));
    return BusyFilmParameters(map);
}

// The busy setting for the black-and-white film: BusyFilmParameters' steps, push
// processing, an uneven channel mix with colour contrast, and two inks that overlap.
inline ParameterMap BusyBlackAndWhiteParameters(ParameterMap map)
{
    map = BusyFilmParameters(map);
    map.insert(ParameterCodes::PushProcessing, 1.0);
    map.insert(ParameterCodes::ChannelMixer, QStringLiteral("45 40 15 1"));
    map.insert(ParameterCodes::ColorContrast, 60);
    map.insert(ParameterCodes::Ink1Strength, 70);
    map.insert(ParameterCodes::Ink1Position, 30);
    map.insert(ParameterCodes::Ink2Strength, 50);
    map.insert(ParameterCodes::Ink2Position, 75);
    return map;
}
