/*
 * A default-constructed map is never empty: it starts with three entries, which conversion from a
 * QMap does not add.
 */
#include "parameters/ParameterMap.h"

#include "parameters/ParameterCodes.h"

ParameterMap::ParameterMap()
{
    const QVariant emptyLanguageMap = QVariantMap();
    insert(ParameterCodes::SettingNames, emptyLanguageMap);
    insert(ParameterCodes::SettingCategories, emptyLanguageMap);
    insert(ParameterCodes::SettingDescriptions, emptyLanguageMap);
}
