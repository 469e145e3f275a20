/*
 * Reads a setting file into the parameters and, only if that succeeds, marks it as no user
 * setting.
 */
#include "product/carousels/LoadFactorySettingInto.h"

#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"

bool LoadFactorySettingInto(const QString& path, ParameterMap& parameters)
{
    if (!SettingXml::ReadFile(path, parameters))
        return false;
    parameters.insert(ParameterCodes::IsUserSetting, false);
    return true;
}
