#pragma once

#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"

// The product's effect comes in three parts, film, mood and frame, each chosen from presets
// that store the name of the preset for the part, and each switched on or off as a whole: a
// switched-off part renders as if it had no parameters.
struct EffectPart
{
    // As the user reads it, untranslated.
    const char* name;
    int switchCode;
    // The name of the preset chosen for the part.
    int presetNameCode;
};

// The parts in the camera's order, as its carousels show them.
inline constexpr EffectPart EffectParts[] = {
    {"Film", ParameterCodes::FilmControlEnabled, ParameterCodes::FilmPartialSettingName},
    {"Mood", ParameterCodes::LensControlEnabled, ParameterCodes::LensPartialSettingName},
    {"Frame", ParameterCodes::FrameControlEnabled, ParameterCodes::FramePartialSettingName},
};

// A preset of a part is chosen to be seen: a setting that names the preset of a part but
// leaves its switch alone turns that part on. Settings that store the switch (the neutral
// setting, a whole effect saved by the user) keep theirs.
void SwitchOnThePartsItChooses(ParameterMap& setting);
