/*
 * Looks only at whether codes are present, so a stored false switch stays off.
 */
#include "parameters/EffectParts.h"

void SwitchOnThePartsItChooses(ParameterMap& setting)
{
    for (const EffectPart& part : EffectParts) {
        if (setting.contains(part.presetNameCode) && !setting.contains(part.switchCode))
            setting.insert(part.switchCode, true);
    }
}
