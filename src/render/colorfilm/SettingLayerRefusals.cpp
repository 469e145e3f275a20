/*
 * Collects the refusals of the three layer texts in a fixed order, working from the parameters
 * alone without a pipeline or a render.
 */
#include "render/colorfilm/SettingLayerRefusals.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/layers/LayerComposition.h"

QStringList SettingLayerRefusals(const ParameterMap& parameters)
{
    // As the render's setup reads them: only multiple exposures name files by absolute path.
    const struct
    {
        int code;
        LayerAbsolutePaths absolutePaths;
    } compositions[] = {
        {ParameterCodes::TextureAndFrameLayers, LayerAbsolutePaths::Refused},
        {ParameterCodes::MultipleExposureLayers, LayerAbsolutePaths::Allowed},
        {ParameterCodes::LightLeaksLayers, LayerAbsolutePaths::Refused},
    };
    QStringList refusals;
    try {
        for (const auto& composition : compositions) {
            // An absent text is skipped before it is asked for, so it adds no refusal.
            if (parameters.contains(composition.code))
                refusals << LayerComposition::Refusals(GetStringParameter(parameters, composition.code),
                                                       composition.absolutePaths);
        }
    } catch (...) {
        // Refusals already gathered are dropped too: the caller gets the complete list or an empty
        // one.
        return QStringList();
    }
    return refusals;
}
