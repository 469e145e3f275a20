/*
 * Builds one blank-separated tag string, starting with the product's name and adding a quoted tag
 * for each effect part whose switch is on.
 */
#include "sharing/flickr/FlickrPhotoTags.h"

#include "application/BaseGraphicsApplication.h"
#include "parameters/EffectParts.h"
#include "parameters/ParameterAccessors.h"

QString FlickrPhotoTags(const ParameterMap& parameters)
{
    QString tags = BaseGraphicsApplication::ProductName();
    for (const EffectPart& part : EffectParts)
        if (GetBoolParameter(parameters, part.switchCode))
            tags += QStringLiteral(" \"%1 %2\"").arg(GetStringParameter(parameters, part.presetNameCode),
                                                     QLatin1String(part.name));
    return tags;
}
