#include "parameters/EffectParts.h"

#include "parameters/ParameterCodes.h"

namespace {

// Each part's switch and the name of the preset chosen for it.
struct EffectPart
{
    int switchCode;
    int presetNameCode;
};

constexpr EffectPart Parts[] = {
    {ParameterCodes::FilmControlEnabled, ParameterCodes::FilmPartialSettingName},
    {ParameterCodes::LensControlEnabled, ParameterCodes::LensPartialSettingName},
    {ParameterCodes::FrameControlEnabled, ParameterCodes::FramePartialSettingName},
};

} // namespace

void SwitchOnThePartsItChooses(ParameterMap& setting)
{
    for (const EffectPart& part : Parts) {
        if (setting.contains(part.presetNameCode) && !setting.contains(part.switchCode))
            setting.insert(part.switchCode, true);
    }
}
